// The Win32 host window: a top-level window with the menu bar whose client area holds the SDL
// window as a child.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "hosts/win32/notices_win32.h"
#include "platform/utf16_text.h"
#include "ui/menus/menu_state.h"

class SdlHost;
struct Settings;

// The menu bar's Win32 state (MenuState::view on Windows).
struct Win32MenuView : MenuView {
  HMENU bar = nullptr;    // the menu bar built from the menu tree; survives window re-creation
  HWND host = nullptr;    // the host window, null in fullscreen or before the first window
  HWND child = nullptr;   // the SDL window embedded in the host
  MenuChecks applied;     // the check marks as last set with CheckMenuItem
  std::map<int, std::string> labels;  // item labels (UTF-8) as the Win32 menu holds them, by id
  bool checks_valid = false;
  std::wstring title;     // the host window's title as last set
  NoticeCache notices;    // the on-screen notices' drawn texts and OpenGL texture
  int64_t readback_seen = 0;  // test builds: the screenshot the OpenGL frame was last read back for
  uint32_t open_event = 0;    // the SDL event type that carries open requests to the main loop
  std::filesystem::path dropped;  // the file of the last drop, until the main loop opens it
  HWND strip = nullptr;       // fullscreen: the menu strip along the top of the screen
  bool strip_menu_open = false;  // its menu is open (it stays shown until the menu closes)
  bool alt_alone = false;     // Alt is down and no other key came since (its release opens the menu bar)
};

// The Win32 state of the host's menus (null before the menu bar is built).
Win32MenuView* win32_view(const SdlHost& host);
// The window that owns modal boxes and windows: the host window, else the SDL window, else null.
HWND dialog_owner(const SdlHost& host);
// Creates the host window (menu bar attached) sized for the SDL window, shows the SDL window in
// its client area and gives it the keyboard; false (nothing changed) when that fails.
bool embed_in_host_window(SdlHost& host, Win32MenuView& view);
// The largest window scale up to wanted whose window fits the work area of the monitor the kept
// window position is on (the primary monitor without one); at least 1.
int largest_fitting_scale(const Settings& settings, int wanted);
// Takes the SDL window out of the host window and destroys the host window (the menu bar stays).
void release_host_window(Win32MenuView& view);
// Sets the host window's title from the SDL window's title when it differs.
void sync_host_title(SdlHost& host, Win32MenuView& view);
// Sets the menu's check marks that differ from the last refresh (all of them after a rebuild).
// Gives the Win32 items whose labels the menu tree has changed since (save-state slots) their new text.
void sync_menu_labels(SdlHost& host, Win32MenuView& view);
void sync_menu_checks(SdlHost& host, Win32MenuView& view);
// Gives the keyboard back to the game (the SDL child) after a modal box or window.
void focus_game_window(const SdlHost& host);
