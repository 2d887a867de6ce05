// The fullscreen menu strip: a borderless top-most popup window whose whole height is the menu bar.
#include "hosts/win32/menu_strip_win32.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <optional>

#include "hosts/win32/dpi_win32.h"
#include "hosts/win32/host_window_win32.h"
#include "hosts/win32/menu_window_win32.h"
#include "hosts/win32/window_class_win32.h"
#include "hosts/sdl/sdl_host.h"

namespace {

constexpr const wchar_t* kStripClass = L"VtrnMenuStrip";
constexpr DWORD kStripStyle = WS_POPUP;
constexpr DWORD kStripExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;

HWND sdl_window_handle(const SdlHost& host) {
  if (host.video.window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(host.video.window, &info) == SDL_FALSE) return nullptr;
  return info.info.win.window;
}

LRESULT CALLBACK strip_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The same menu commands, menu refresh and close box as the host window's.
  const MenuWindowOwner owner = menu_window_owner(hwnd);
  if (const std::optional<LRESULT> handled = handle_menu_window_message(hwnd, msg, wp, lp, owner)) return *handled;
  Win32MenuView* view = owner.view;
  switch (msg) {
    case WM_EXITMENULOOP:
      // The menu closed: the strip goes and the game has the keyboard again.
      if (view != nullptr) view->strip_menu_open = false;
      ShowWindow(hwnd, SW_HIDE);
      if (owner.host != nullptr) {
        if (HWND game = sdl_window_handle(*owner.host); game != nullptr) {
          SetForegroundWindow(game);
          SetFocus(game);
        }
      }
      return 0;
    case WM_ENTERMENULOOP:
      if (view != nullptr) view->strip_menu_open = true;
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

bool register_strip_class() {
  return register_window_class({kStripClass, strip_proc, reinterpret_cast<HBRUSH>(COLOR_MENU + 1)});
}

}  // namespace

void show_menu_strip(SdlHost& host, Win32MenuView& view, bool keyboard) {
  if (view.bar == nullptr || view.host != nullptr) return;
  HWND game = sdl_window_handle(host);
  const RECT area = work_area_of(game);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  RECT screen = area;
  if (GetMonitorInfoW(MonitorFromWindow(game, MONITOR_DEFAULTTONEAREST), &info) != FALSE) screen = info.rcMonitor;
  // A window whose client area has no height: its whole height is the menu bar.
  RECT r{0, 0, screen.right - screen.left, 0};
  adjust_window_rect_for_dpi(r, kStripStyle, true, kStripExStyle, window_dpi(game));
  if (view.strip == nullptr) {
    if (!register_strip_class()) return;
    view.strip = CreateWindowExW(kStripExStyle, kStripClass, L"", kStripStyle, screen.left, screen.top,
                                 screen.right - screen.left, r.bottom - r.top, game, view.bar,
                                 GetModuleHandleW(nullptr), &host);
    if (view.strip == nullptr) return;
  }
  SetWindowPos(view.strip, HWND_TOPMOST, screen.left, screen.top, screen.right - screen.left, r.bottom - r.top,
               SWP_SHOWWINDOW);
  DrawMenuBar(view.strip);
  if (keyboard) {
    SetForegroundWindow(view.strip);
    PostMessageW(view.strip, WM_SYSCOMMAND, SC_KEYMENU, 0);
  }
}

void hide_menu_strip(Win32MenuView& view) {
  if (view.strip == nullptr || view.strip_menu_open) return;
  ShowWindow(view.strip, SW_HIDE);
}

void destroy_menu_strip(Win32MenuView& view) {
  if (view.strip == nullptr) return;
  SetMenu(view.strip, nullptr);  // the menu bar belongs to the program, not to the strip
  SetWindowLongPtrW(view.strip, GWLP_USERDATA, 0);
  DestroyWindow(view.strip);
  view.strip = nullptr;
  view.strip_menu_open = false;
}

bool menu_strip_shown(const Win32MenuView& view) { return view.strip != nullptr && IsWindowVisible(view.strip) != FALSE; }
