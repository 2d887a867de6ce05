// Modal error boxes of the front end.
#pragma once

#include <cstdint>
#include <string>

struct App;
struct SDL_Window;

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
// The platform's modal error box owned by window (null: no owner): the standalone box without
// an owner, SDL's message box as the last resort; returns when closed or at once on failure.
void platform_error_box(SDL_Window* window, const std::string& caption, const std::string& text);
// Shows an error dialog for the running front end: App::error_dialog when set, else the platform box.
void show_error_dialog(App& app, const std::string& caption, const std::string& text);
