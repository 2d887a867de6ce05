// The actions shared by the hot keys and the menu commands, and the per-frame step of the
// interactive programs. They work on the platform-free record of the run and reach the window,
// the sound and the boxes through its host.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/settings/display_modes.h"
#include "ui/run/host.h"

struct App;
struct SetFailure;
enum class FrameMode : uint8_t;

// Where a notice is shown.
enum class NoticeKind : uint8_t {
  brief,    // over the picture for a moment
  status,   // over the picture and in the title's brackets for two seconds
  failure,  // as status, and on standard error
};

// The title for the current loop state (set name, pause, screenshot notice, playback words).
std::string current_window_title(const App& app);
// Sets the window title from the loop state.
void update_window_title(App& app);
// The same, only when the title's text changed since it was last set this way.
void refresh_window_title(App& app);
// Shows a notice (UTF-8; Korean texts fall back to English without a Korean font): the one way
// every notice of the program is posted.
void show_notice(App& app, std::string_view text, NoticeKind kind = NoticeKind::brief);
// Shows a modal error box over the game window.
void show_error(App& app, const std::string& caption, const std::string& text);
// The report of a ROM set that could not be opened: its line on standard error and its box.
void show_set_failure(App& app, const SetFailure& failure);
// Pauses or resumes emulation.
void toggle_pause(App& app);
// The game waits (or goes on) because another window has (or gave back) the focus: the pause
// notice and the title say so.
void set_focus_hold(App& app, bool held);
// Esc in a window: quits, but while recording only when a second Esc follows within a second
// (the first one says so), so a stray press never ends a recording.
void quit_by_escape(App& app);
// Turns sound on or off (dropping queued sound) and saves.
void toggle_sound(App& app);
// Switches between window and fullscreen, reverting when the new output cannot be created; saves.
void toggle_fullscreen(App& app);
// Esc in fullscreen: back to the window (reverting on failure); saves.
void leave_fullscreen(App& app);
// Switches to the software or OpenGL renderer, restoring the old one when that fails; saves.
void switch_renderer(App& app, Renderer renderer);
// The reset button: board reset, dropped sound, DIP switches and cheats again.
void front_end_reset(App& app);
// One frame through the session with the player's inputs and the cheats; a normal frame's sound is
// queued when enabled. The end of a replay is reported as a notice.
void emulate_frame(App& app, FrameMode mode);
// Saves the picture as a PNG file in the screenshots folder ("screenshots" beside the program,
// or the user's pictures folder for an installed program).
void save_screenshot(App& app);
