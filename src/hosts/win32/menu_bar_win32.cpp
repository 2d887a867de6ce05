// The menu bar as a real Win32 menu (HMENU) built from the same menu tree as every platform's
// menu, attached to the host window that embeds the SDL window; and the main loop's menu hooks.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/diagnostics.h"
#include "hosts/win32/host_window_win32.h"
#include "hosts/sdl/shell.h"
#include "hosts/win32/menu_strip_win32.h"
#include "hosts/win32/open_set_win32.h"
#include "hosts/sdl/sdl_host.h"
#include "ui/keys/hot_keys.h"
#include "ui/menus/menu_state.h"

#ifdef VTRN_GL_READBACK
// The test build's read-back of the OpenGL frame after a screenshot
// (tests/hosts/win32/gl_readback_win32.cpp).
void gl_readback_before_swap(SdlHost& host, int64_t& last_screenshot);
#endif

namespace {

// Appends the entries of one level and records the item labels; popups recurse. Item labels keep
// their "\t" accelerator text, which Win32 shows right-aligned.
void append_entries(HMENU menu, const std::vector<MenuEntry>& entries, Win32MenuView& view) {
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
  if (!diagnostics_enabled()) return;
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

bool build_menu_bar(SdlHost& host) {
  if (host.play.menu != nullptr) return true;
  host.play.menu = new MenuState;
  auto* view = new Win32MenuView;
  view->bar = CreateMenu();
  if (view->bar == nullptr) {
    std::fprintf(stderr, "Win32 menu bar creation failed: %lu\n", GetLastError());
  } else {
    append_entries(view->bar, host.play.menu->tree, *view);
    add_open_items(*view);
    sync_recent_items(host, *view);
  }
  host.play.menu->view = view;
  if (view->bar != nullptr) print_menu_bar(view->bar);
  host.video.menu_bar_height = 0;  // the Win32 menu bar lies outside the client area
  refresh_menu_checks(host.play);
  return view->bar != nullptr;
}

void destroy_menu_bar(SdlHost& host) {
  if (host.play.menu == nullptr) return;
  if (Win32MenuView* view = win32_view(host); view != nullptr) {
    destroy_menu_strip(*view);
    release_host_window(*view);
    if (view->bar != nullptr) DestroyMenu(view->bar);
    delete view;
  }
  delete host.play.menu;
  host.play.menu = nullptr;
}

uint32_t menu_window_flags(const SdlHost& host) {
  if (host.play.settings.fullscreen || host.play.menu == nullptr || win32_view(host) == nullptr ||
      win32_view(host)->bar == nullptr) {
    return 0;
  }
  // Shown only once it sits inside the host window.
  return SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
}

void menu_video_created(SdlHost& host) {
  if (host.play.menu == nullptr || win32_view(host) == nullptr || host.video.window == nullptr) return;
  if ((SDL_GetWindowFlags(host.video.window) & SDL_WINDOW_HIDDEN) == 0) return;  // fullscreen: no host
  if (!embed_in_host_window(host, *win32_view(host))) {
    // Without the host the game still runs, in a plain window without the menu bar.
    SDL_SetWindowBordered(host.video.window, SDL_TRUE);
    SDL_ShowWindow(host.video.window);
  }
}

void menu_video_releasing(SdlHost& host) {
  if (host.play.menu == nullptr || win32_view(host) == nullptr) return;
  forget_notice_texture(win32_view(host)->notices);  // the OpenGL context goes with the window
  destroy_menu_strip(*win32_view(host));
  release_host_window(*win32_view(host));
}

bool menu_has_keyboard(const SdlHost&) {
  return false;  // a Win32 menu runs its own modal loop: no game frame runs while it is open
}

bool menu_process_event(SdlHost& host, const SDL_Event& event) {
  if (run_open_request(host, event)) return true;
  if (host.play.menu == nullptr || win32_view(host) == nullptr) return false;
  Win32MenuView& view = *win32_view(host);
  // A hot key with Ctrl (Ctrl+O, as the item says) acts before the game's keys.
  if (event.type == SDL_KEYDOWN && event.key.repeat == 0 && (event.key.keysym.mod & KMOD_CTRL) != 0) {
    const HotKey* hot = hot_key_for_press(event.key.keysym.sym, false, true);
    if (hot != nullptr && hot->modifier == HotKeyModifier::ctrl) {
      post_open_request(view, hot->command);  // carried out as the menu item's request is
      return true;
    }
  }
  // Fullscreen: the pointer at the top edge shows the menu strip, moving away hides it.
  if (view.host == nullptr && host.play.settings.fullscreen && event.type == SDL_MOUSEMOTION) {
    if (event.motion.y <= 1) {
      show_menu_strip(host, view, false);
    } else if (menu_strip_shown(view)) {
      RECT strip;
      GetWindowRect(view.strip, &strip);
      if (event.motion.y > strip.bottom - strip.top + 8) hide_menu_strip(view);
    }
  }
  if (view.host == nullptr && !host.play.settings.fullscreen) return false;
  // SDL takes Alt and F10 for the game window; as in every Windows program they give the
  // keyboard to the menu bar: Alt pressed and released alone, or F10.
  const bool alt = event.type == SDL_KEYDOWN || event.type == SDL_KEYUP
                       ? event.key.keysym.sym == SDLK_LALT || event.key.keysym.sym == SDLK_RALT
                       : false;
  bool open = false;
  if (event.type == SDL_KEYDOWN) {
    if (alt) {
      if (event.key.repeat == 0) view.alt_alone = true;
      return false;
    }
    view.alt_alone = false;
    open = event.key.keysym.sym == SDLK_F10 && (event.key.keysym.mod & (KMOD_CTRL | KMOD_SHIFT | KMOD_ALT)) == 0;
  } else if (event.type == SDL_KEYUP && alt) {
    open = view.alt_alone;
    view.alt_alone = false;
  } else if (event.type == SDL_MOUSEBUTTONDOWN ||
             (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
    view.alt_alone = false;
  }
  if (!open) return false;
  if (view.host != nullptr) {
    PostMessageW(view.host, WM_SYSCOMMAND, SC_KEYMENU, 0);
  } else {
    show_menu_strip(host, view, true);
  }
  return true;
}

bool menu_is_open(const SdlHost&) { return false; }  // the menu loop holds the game by itself

bool menu_window_tells_focus(const SdlHost& host) {
  return host.play.menu != nullptr && win32_view(host) != nullptr && win32_view(host)->host != nullptr;
}

void draw_menu(SdlHost& host) {
  if (host.play.menu == nullptr || win32_view(host) == nullptr) return;
  // The title and the check marks follow the loop state (the menu itself is drawn by Windows);
  // the notices go over the picture.
  sync_host_title(host, *win32_view(host));
  sync_menu_checks(host, *win32_view(host));
  draw_notices_win32(host, win32_view(host)->notices);
#ifdef VTRN_GL_READBACK
  gl_readback_before_swap(host, win32_view(host)->readback_seen);
#endif
}
