// What the two windows that carry the menu bar (the host window and the fullscreen menu strip)
// do alike in their window procedures: keep the program they belong to, hand menu commands and
// the close box to the main loop, and bring the menu's items up to date when a menu opens.
#pragma once

#include <windows.h>

#include <optional>

class SdlHost;
struct Play;
struct Win32MenuView;

// The program a window with the menu bar belongs to, as its window procedure sees it; all null
// before the window keeps its owner (WM_NCCREATE) and after the owner let go of it.
struct MenuWindowOwner {
  SdlHost* host = nullptr;
  Play* play = nullptr;
  Win32MenuView* view = nullptr;  // null while the program has no Win32 menu bar
};

// The owner the window was created for (the creation parameter it kept).
MenuWindowOwner menu_window_owner(HWND hwnd);
// Handles the messages both windows with the menu bar treat alike (creation, menu commands, a
// menu about to open, the close box); the result for Windows when it did, else nothing.
std::optional<LRESULT> handle_menu_window_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                                                  const MenuWindowOwner& owner);
