// Modal error boxes of the front end.
#pragma once

#include <cstdint>
#include <string>

#include "ui/front_end.h"  // show_error_dialog(App&, ...)

struct App;
struct SDL_Window;

// SDL's own message box (flags as SDL_ShowSimpleMessageBox takes them), in English when no
// Korean font is installed; returns when closed or at once on failure.
void system_message_box(uint32_t flags, SDL_Window* window, const std::string& caption,
                        const std::string& text);
// The platform's modal error box owned by window (null: no owner); returns when closed or at once on failure.
void platform_error_box(SDL_Window* window, const std::string& caption, const std::string& text);
