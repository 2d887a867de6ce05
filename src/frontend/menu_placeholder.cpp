// Inert menu hooks used until the menu bar code is built in; delete this file when it lands.
#include "frontend/app_state.h"
#include "frontend/menu_hooks.h"

bool build_menu_bar(App&) { return true; }
void destroy_menu_bar(App&) {}
void refresh_menu_checks(App&) {}
void dispatch_command(App&, int32_t) {}
bool menu_process_event(App&, const SDL_Event&) { return false; }
void menu_video_created(App&) {}
void menu_video_releasing(App&) {}
void draw_menu(App&) {}
