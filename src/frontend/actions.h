// Actions shared by the hot keys and the menu commands, and the per-frame emulation step.
#pragma once

#include <string>
#include <string_view>

struct App;

// The title for the current loop state (set name, pause, screenshot notice).
std::string current_window_title(const App& app);
// Shows a short notice over the picture for a moment (UTF-8; Korean texts fall back to English).
void post_notice(App& app, std::string_view text);
// Sets the window title from the loop state.
void update_window_title(App& app);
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
// One emulated frame: cheats, the frame, cheats again, and its sound queued when enabled.
void emulate_frame(App& app);
// Saves the picture as a PNG file in "screenshots" beside the program.
void save_screenshot(App& app);
