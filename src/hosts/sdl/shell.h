// The seam between the SDL host (src/hosts/sdl) and the shell it is built with: the Dear ImGui
// shell of Linux (src/hosts/linux) or the Win32 shell (src/hosts/win32), chosen by the build. The
// SDL host calls only what this header declares, and each shell defines all of it: the menu bar,
// the message boxes and the start-up steps of one operating system.
#pragma once

#include <cstdint>
#include <string>

#include "ui/menus/commands.h"  // refresh_menu_checks, dispatch_command

class SdlHost;
struct Settings;
struct SDL_Window;
struct UserFileLocations;
union SDL_Event;

// ---- the menu bar ----

// Builds the menu bar once at start-up (Play::menu); false when it cannot be built.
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
// Called after init_video has created a window and one presentation path (GL context current when
// gl_active).
void menu_video_created(SdlHost& host);
// Called by teardown_video before the renderer objects and the window are released.
void menu_video_releasing(SdlHost& host);
// Draws the menu bar and any open dialog over the presented picture, before the buffer is shown.
void draw_menu(SdlHost& host);

// ---- message boxes ----

// Picks SDL's video driver where the platform has a choice: on Linux without a Wayland display,
// X11 only (SDL would try Wayland next, whose client library prints a complaint of its own on
// standard error), unless the user named a driver. Call before SDL starts its video. True when
// X11 was chosen and no X display is named either: there is no display to open.
bool choose_video_driver();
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

// ---- start-up (main_loop_win32.cpp on Windows, main_loop_posix.cpp elsewhere) ----

// What the start-up saw of the user's files before it prepared the configuration folder.
struct StartUpNotes {
  bool first_per_user_start = false;  // the per-user folders are in use and hold no settings yet
};

// Looks at the user's files; called before the configuration folder is prepared.
StartUpNotes note_user_files(const UserFileLocations& files);
// Fits the loaded settings to this screen's work area (a kept window scale that no longer fits
// starts at the largest that does); called once SDL's video is up.
void fit_settings_to_screen(Settings& settings);
// The largest window scale whose window fits this screen's work area (the Linux shell, which
// greys the larger ones in its menu).
int largest_scale_on_screen();
// Tells the player, once the window and the sound are up, what the start-up found (where the files
// go when the per-user folders are first used).
void announce_start_up(SdlHost& host, const UserFileLocations& files, const StartUpNotes& notes);
