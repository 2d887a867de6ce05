// What the main loop and the video code ask of the menu bar and its command dispatcher.
#pragma once

#include <cstdint>

#include "ui/menus/commands.h"  // refresh_menu_checks, dispatch_command

class SdlHost;
union SDL_Event;

// Builds the menu bar once at start-up (App::menu); false when it cannot be built.
bool build_menu_bar(SdlHost& host);
// Destroys the menu bar at shutdown when it still exists.
void destroy_menu_bar(SdlHost& host);
// Whether an open menu of the bar has the keyboard (game keys then do not reach the board).
bool menu_has_keyboard(const SdlHost& host);
// Whether a menu of the bar is open (the game waits meanwhile).
bool menu_is_open(const SdlHost& host);
// Whether the menu layer's own window tells when the game has the focus (the Win32 host window,
// whose SDL child sees its focus come and go within the program too); else the SDL window does.
bool menu_window_tells_focus(const SdlHost& host);
// Sees every SDL event first; true when the menu consumed it (the loop then ignores it).
bool menu_process_event(SdlHost& host, const SDL_Event& event);
// Extra SDL window flags for a new window (the Win32 menu layer embeds a hidden, borderless one).
uint32_t menu_window_flags(const SdlHost& host);
// Called after init_video has created a window and one presentation path (GL context current when gl_active).
void menu_video_created(SdlHost& host);
// Called by teardown_video before the renderer objects and the window are released.
void menu_video_releasing(SdlHost& host);
// Draws the menu bar and any open dialog over the presented picture, before the buffer is shown.
void draw_menu(SdlHost& host);
