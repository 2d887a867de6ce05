// Modal windows drawn with Dear ImGui: each is its own SDL window over the game window, with
// its own ImGui context sharing the Korean font, drawn in software, and a loop of its own that
// runs until it closes (no frames are emulated meanwhile). Message boxes and the key
// configuration window use it.
#pragma once

#include <string>

struct App;
struct SDL_KeyboardEvent;

// What a modal window shows and how it reacts.
class ModalWindowClient {
 public:
  virtual ~ModalWindowClient() = default;
  // Draws the content for one frame (inside an ImGui window that fills the SDL window).
  virtual void draw(App& app) = 0;
  // A key press for the window before ImGui sees it; true when it was taken.
  virtual bool key_down(App& app, const SDL_KeyboardEvent& key) = 0;
  // Runs once per pass of the loop (for example pad polling).
  virtual void idle(App& app) = 0;
  // Whether idle must run about every frame (pad polling); otherwise the loop sleeps until an event.
  virtual bool polls(const App&) const { return false; }
  // Whether the window stays open.
  virtual bool is_open(const App& app) const = 0;
  // The close box was clicked or the program is quitting.
  virtual void close(App& app) = 0;
};

// Opens a window of the given client size, centred over the game window, and runs it modally
// until the client closes; false when no window could be created (nothing was shown).
bool run_modal_window(App& app, const std::string& title, int width, int height,
                      ModalWindowClient& client);
// The front end's error dialog while the menu bar exists (App::error_dialog).
void show_error_in_window(App& app, const std::string& caption, const std::string& text);
