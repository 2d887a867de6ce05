// The menu bar as a real Win32 menu (HMENU) built from the same menu tree as every platform's
// menu, attached to the host window that embeds the SDL window; and the main loop's menu hooks.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "frontend/host_window_win32.h"
#ifdef VTRN_GL_READBACK
#include "frontend/gl_readback_win32.h"
#endif
#include "frontend/menu_hooks.h"
#include "ui/app_state.h"
#include "ui/menu_state.h"

namespace {

// Appends the entries of one level and records the item labels; popups recurse. Item labels keep
// their "\t" accelerator text, which Win32 shows right-aligned.
void append_entries(HMENU menu, const std::vector<MenuEntry>& entries, MenuView& view) {
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        break;
      case MenuEntryKind::Popup: {
        HMENU popup = CreatePopupMenu();
        append_entries(popup, entry.children, view);
        AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(popup),
                    utf8_to_utf16(entry.label).c_str());
        break;
      }
      case MenuEntryKind::Item:
        AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(entry.id), utf8_to_utf16(entry.label).c_str());
        view.labels[entry.id] = entry.label;
        break;
    }
  }
}

// The top-level texts as the Win32 menu holds them (standard error, for tests and bug reports).
void print_menu_bar(HMENU bar) {
  std::string line = "[menu] bar=";
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    wchar_t text[128];
    const int n = GetMenuStringW(bar, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
    line += (i == 0 ? "" : "|") + utf16_to_utf8(std::wstring_view(text, static_cast<size_t>(n > 0 ? n : 0)));
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

bool build_menu_bar(App& app) {
  if (app.menu != nullptr) return true;
  app.menu = new MenuState;
  auto* view = new MenuView;
  view->bar = CreateMenu();
  if (view->bar == nullptr) {
    std::fprintf(stderr, "Win32 menu bar creation failed: %lu\n", GetLastError());
  } else {
    append_entries(view->bar, app.menu->tree, *view);
  }
  app.menu->view = view;
  if (view->bar != nullptr) print_menu_bar(view->bar);
  app.menu_bar_height = 0;  // the Win32 menu bar lies outside the client area
  refresh_menu_checks(app);
  return view->bar != nullptr;
}

void destroy_menu_bar(App& app) {
  if (app.menu == nullptr) return;
  if (MenuView* view = app.menu->view; view != nullptr) {
    release_host_window(*view);
    if (view->bar != nullptr) DestroyMenu(view->bar);
    delete view;
  }
  delete app.menu;
  app.menu = nullptr;
}

uint32_t menu_window_flags(const App& app) {
  if (app.settings.fullscreen || app.menu == nullptr || app.menu->view == nullptr ||
      app.menu->view->bar == nullptr) {
    return 0;
  }
  // Shown only once it sits inside the host window.
  return SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
}

void menu_video_created(App& app) {
  if (app.menu == nullptr || app.menu->view == nullptr || app.sdl_window == nullptr) return;
  if ((SDL_GetWindowFlags(app.sdl_window) & SDL_WINDOW_HIDDEN) == 0) return;  // fullscreen: no host
  if (!embed_in_host_window(app, *app.menu->view)) {
    // Without the host the game still runs, in a plain window without the menu bar.
    SDL_SetWindowBordered(app.sdl_window, SDL_TRUE);
    SDL_ShowWindow(app.sdl_window);
  }
}

void menu_video_releasing(App& app) {
  if (app.menu == nullptr || app.menu->view == nullptr) return;
  forget_notice_texture(app.menu->view->notices);  // the OpenGL context goes with the window
  release_host_window(*app.menu->view);
}

bool menu_has_keyboard(const App&) {
  return false;  // a Win32 menu runs its own modal loop: no game frame runs while it is open
}

bool menu_process_event(App&, const SDL_Event&) { return false; }

bool menu_is_open(const App&) { return false; }  // the menu loop holds the game by itself

void draw_menu(App& app) {
  if (app.menu == nullptr || app.menu->view == nullptr) return;
  // The title and the check marks follow the loop state (the menu itself is drawn by Windows);
  // the notices go over the picture.
  sync_host_title(app, *app.menu->view);
  sync_menu_checks(app, *app.menu->view);
  draw_notices_win32(app, app.menu->view->notices);
#ifdef VTRN_GL_READBACK
  gl_readback_before_swap(app, app.menu->view->readback_seen);
#endif
}
