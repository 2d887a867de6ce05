// Inert front-end actions so that the menu commands link until the interactive driver, the
// window and the presentation code define them; delete this file when they land.
#include "frontend/app_state.h"
#include "frontend/front_actions.h"

void toggle_pause(App& app) { app.paused = !app.paused; }
void toggle_sound(App& app) { app.settings.sound_enabled = !app.settings.sound_enabled; }
void toggle_fullscreen(App& app) { app.settings.fullscreen = !app.settings.fullscreen; }
void front_end_reset(App&) {}
bool init_video(App&) { return false; }
void switch_renderer(App& app, int renderer) { app.settings.renderer = renderer; }
void save_screenshot(App&) {}
void update_window_title(App&) {}
void present_frame(App&) {}
