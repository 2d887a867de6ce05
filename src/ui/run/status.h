// What the run tells the player outside the picture's own pixels: the window title (set name,
// pause, screenshot notice and the playback words), the notices over the picture, error boxes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Play;
struct SetFailure;

// Where a notice is shown.
enum class NoticeKind : uint8_t {
  brief,    // over the picture for a moment
  status,   // over the picture and in the title's brackets for two seconds
  failure,  // as status, and on standard error
};

// The title for the current loop state (set name, pause, screenshot notice, playback words).
std::string current_window_title(const Play& play);
// Sets the window title from the loop state.
void update_window_title(Play& play);
// The same, only when the title's text changed since it was last set this way.
void refresh_window_title(Play& play);
// Shows a notice (UTF-8; Korean texts fall back to English without a Korean font): the one way
// every notice of the program is posted.
void show_notice(Play& play, std::string_view text, NoticeKind kind = NoticeKind::brief);
// Shows a modal error box over the game window.
void show_error(Play& play, const std::string& caption, const std::string& text);
// The report of a ROM set that could not be opened: its line on standard error and its box.
void show_set_failure(Play& play, const SetFailure& failure);
