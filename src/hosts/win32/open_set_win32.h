// The Windows host's ways to open a ROM set: "열기..." with the system's file dialog, the recent
// sets in the file menu, and files dropped onto the host window. Requests made in the window
// procedure reach the main loop as an SDL event and are carried out there.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <SDL.h>

#include "ui/romsets/open_set.h"

class SdlHost;
struct Win32MenuView;

// Not a menu item: a file dropped onto the window.
inline constexpr int kDroppedSetId = cmd::kDroppedSet;

// Puts "열기..." and a separator at the head of the menu bar's first popup (the file menu).
void add_open_items(Win32MenuView& view);
// Lists the recent sets below "열기..." as they are now.
void sync_recent_items(const SdlHost& host, Win32MenuView& view);
// Whether id is one of the open requests above.
bool is_open_request(int id);
// Hands an open request of the window procedure to the main loop.
void post_open_request(Win32MenuView& view, int id);
// Takes the first file of a drop (WM_DROPFILES) and posts it as an open request.
void take_dropped_file(Win32MenuView& view, HDROP drop);
// Carries out an open request the main loop received; false when event is none.
bool run_open_request(SdlHost& host, const SDL_Event& event);
