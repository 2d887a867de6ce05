// Modal error boxes of the front end.
#pragma once

#include <cstdint>
#include <string>


class SdlHost;
struct SDL_Window;

// Picks SDL's video driver where the platform has a choice: on Linux without a Wayland display,
// X11 only (SDL would try Wayland next, whose client library prints a complaint of its own on
// standard error), unless the user named a driver. Call before SDL starts its video. True when
// X11 was chosen and no X display is named either: there is no display to open.
bool choose_video_driver();
// SDL's own message box (flags as SDL_ShowSimpleMessageBox takes them), in English when no
// Korean font is installed; returns when closed or at once on failure.
void system_message_box(uint32_t flags, SDL_Window* window, const std::string& caption,
                        const std::string& text);
// The error box for when no front end is running (before the game window exists or after it
// is gone): a window of its own with the text, an icon and an OK button, which the user reads
// and closes; Korean text needs a Korean font and is shown in English without one. Returns
// after the user closed it; false (nothing shown) when no visible window can be opened. This
// build draws it with SDL and Dear ImGui; the Win32 build puts MessageBoxW behind it.
bool show_standalone_error_box(const std::string& caption, const std::string& text);
