// Fullscreen on Windows: the menu bar in a thin top-most window along the top of the screen,
// shown while the pointer is at the top edge or when Alt or F10 give the keyboard to the menu.
#pragma once

#include <windows.h>

class SdlHost;
struct Win32MenuView;

// Shows the strip with the menu bar over the top of the fullscreen window's monitor (created on
// first use); with keyboard the menu bar takes the keys at once, as after Alt.
void show_menu_strip(SdlHost& host, Win32MenuView& view, bool keyboard);
// Hides the strip unless its menu is open (the menu bar stays attached to it).
void hide_menu_strip(Win32MenuView& view);
// Destroys the strip and takes the menu bar back (before the host window gets it again).
void destroy_menu_strip(Win32MenuView& view);
// Whether the strip is shown.
bool menu_strip_shown(const Win32MenuView& view);
