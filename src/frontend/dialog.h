// Modal error boxes of the front end.
#pragma once

#include <string>

struct App;
struct SDL_Window;

// The platform's modal error box owned by window (null: no owner); returns when closed or at once on failure.
void platform_error_box(SDL_Window* window, const std::string& caption, const std::string& text);
// Shows an error dialog for the running front end: App::error_dialog when set, else the platform box.
void show_error_dialog(App& app, const std::string& caption, const std::string& text);
