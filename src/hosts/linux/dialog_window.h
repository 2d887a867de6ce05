// Modal windows drawn with Dear ImGui: each is its own SDL window over the game window, with
// its own ImGui context sharing the Korean font, drawn in software, and a loop of its own that
// runs until it closes (no frames are emulated meanwhile). Message boxes and the key
// configuration window use it.
#pragma once

#include <string>

class SdlHost;
struct SDL_KeyboardEvent;

// What a modal window shows and how it reacts.
class ModalWindowClient {
 public:
  virtual ~ModalWindowClient() = default;
  // Draws the content for one frame (inside an ImGui window that fills the SDL window).
  virtual void draw(SdlHost& host) = 0;
  // A key press for the window before ImGui sees it; true when it was taken.
  virtual bool key_down(SdlHost& host, const SDL_KeyboardEvent& key) = 0;
  // Runs once per pass of the loop (for example pad polling).
  virtual void idle(SdlHost& host) = 0;
  // Whether idle must run about every frame (pad polling); otherwise the loop sleeps until an event.
  virtual bool polls(const SdlHost&) const { return false; }
  // Whether the window stays open.
  virtual bool is_open(const SdlHost& host) const = 0;
  // The close box was clicked or the program is quitting.
  virtual void close(SdlHost& host) = 0;
};

// Opens a window of the given client size, centred over the game window, and runs it modally
// until the client closes; false when no window could be created (nothing was shown).
bool run_modal_window(SdlHost& host, const std::string& title, int width, int height,
                      ModalWindowClient& client);
