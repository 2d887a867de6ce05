// The operations of the front end that the platform-free code calls: the actions shared by the
// hot keys and the menu commands, the per-frame emulation step, the video output and error
// dialogs. The front end (src/frontend) defines them; nothing here depends on it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/display_modes.h"

struct App;
enum class FrameMode : uint8_t;

// The title for the current loop state (set name, pause, screenshot notice).
std::string current_window_title(const App& app);
// Shows a short notice over the picture for a moment (UTF-8; Korean texts fall back to English).
void post_notice(App& app, std::string_view text);
// Sets the window title from the loop state.
void update_window_title(App& app);
// Drops whatever sound is queued on the open device; the next frame primes the queue again.
void drop_queued_audio(App& app);
// Pauses or resumes emulation.
void toggle_pause(App& app);
// Turns sound on or off (dropping queued sound) and saves.
void toggle_sound(App& app);
// Switches between window and fullscreen, reverting when the new output cannot be created; saves.
void toggle_fullscreen(App& app);
// Esc in fullscreen: back to the window (reverting on failure); saves.
void leave_fullscreen(App& app);
// The reset button: board reset, mute, dropped sound, DIP switches and cheats again.
void front_end_reset(App& app);
// One frame through the session with the player's inputs and the cheats; a normal frame's sound is
// queued when enabled. The end of a replay is reported as a notice.
void emulate_frame(App& app, FrameMode mode);
// Saves the picture as a PNG file in the screenshots folder ("screenshots" beside the program,
// or the user's pictures folder for an installed program).
void save_screenshot(App& app);
// (Re)creates the window and one presentation path for the current settings; false when none works.
bool init_video(App& app);
// Switches to the software or OpenGL renderer, restoring the old one when that fails; saves.
void switch_renderer(App& app, Renderer renderer);
// Shows an error dialog for the running front end: App::error_dialog when set, else the platform box.
void show_error_dialog(App& app, const std::string& caption, const std::string& text);
// After the ROM set changed or was reloaded: new identity, empty rewind ring, recording ended and written.
void playback_rom_changed(App& app);
// The rewind ring size for the settings (called again when they change).
void configure_rewind(App& app);
// The save state slot commands: save to, load from, or choose slot `slot`.
void save_state_slot(App& app, int slot);
void load_state_slot(App& app, int slot);
void select_state_slot(App& app, int slot);
