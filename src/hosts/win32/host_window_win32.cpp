// The Win32 host window around the SDL window: registration, creation at the client size the
// picture needs, embedding of the SDL window as a child, and its window procedure, which only
// hands menu commands and the close box to the main loop through the pending-command slot.
#include "hosts/win32/host_window_win32.h"

#include "platform/diagnostics.h"
#include "hosts/win32/dpi_win32.h"
#include "hosts/win32/menu_window_win32.h"
#include "hosts/win32/open_set_win32.h"
#include "hosts/win32/window_class_win32.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "hosts/sdl/sdl_host.h"
#include "ui/menus/command_table.h"
#include "ui/menus/menu_ids.h"

#ifdef VTRN_GL_READBACK
// The test build's file drop, asked for by another process with this message
// (tests/hosts/win32/test_drop_win32.cpp).
constexpr UINT kTestDropMessage = WM_APP + 0x44;
bool send_test_drop(HWND host, int n);
#endif

namespace {

constexpr const wchar_t* kHostClass = L"VtrnHostWindow";
constexpr DWORD kHostStyle = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kHostExStyle = WS_EX_APPWINDOW;

// The monitor a window at the kept position would show its title bar on; null when none does.
HMONITOR monitor_of_kept_position(const Settings& settings, int window_width) {
  if (!settings.window_placed) return nullptr;
  const POINT title{settings.window_x + window_width / 2, settings.window_y + 8};
  return MonitorFromPoint(title, MONITOR_DEFAULTTONULL);
}

// The work area of a monitor, or of the primary monitor when there is none.
RECT work_area_of_monitor(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info) != FALSE) return info.rcWork;
  return work_area_of(nullptr);
}

// The outer size of a host window whose client area is w x h at the system DPI.
SIZE host_outer_size(int w, int h) {
  RECT r{0, 0, w, h};
  adjust_window_rect_for_dpi(r, kHostStyle, true, kHostExStyle, window_dpi(nullptr));
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Whether the window of a scale fits the work area.
bool scale_fits(int scale, const RECT& area) {
  const SIZE outer = host_outer_size(kPictureWidth * scale, kPictureHeight * scale);
  return outer.cx <= area.right - area.left && outer.cy <= area.bottom - area.top;
}

// Greys the window scales whose window does not fit the work area of the host's monitor.
void sync_scale_items(HWND host, HMENU bar) {
  if (host == nullptr || bar == nullptr) return;
  const RECT area = work_area_of(host);
  std::string greyed;
  for (int scale = 1; scale <= 4; ++scale) {
    const int id = cmd::kScale1 + scale - 1;
    const bool fits = scale == 1 || scale_fits(scale, area);
    EnableMenuItem(bar, static_cast<UINT>(id), MF_BYCOMMAND | (fits ? MF_ENABLED : MF_GRAYED));
    if (!fits) greyed += (greyed.empty() ? "" : ",") + std::to_string(id);
  }
  if (diagnostics_enabled()) {
    std::fprintf(stderr, "[menu] greyed=%s\n", greyed.c_str());
    std::fflush(stderr);
  }
}

LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const MenuWindowOwner owner = menu_window_owner(hwnd);
  // Only the host window greys the window scales that do not fit its monitor.
  if (msg == WM_INITMENUPOPUP && owner.view != nullptr) sync_scale_items(hwnd, owner.view->bar);
  if (const std::optional<LRESULT> handled = handle_menu_window_message(hwnd, msg, wp, lp, owner)) return *handled;
  Play* play = owner.play;
  Win32MenuView* view = owner.view;
  switch (msg) {
    case WM_DROPFILES:
      // A file dropped onto the frame or the menu bar (the SDL child takes drops on the picture).
      if (view != nullptr) {
        take_dropped_file(*view, reinterpret_cast<HDROP>(wp));
      } else {
        DragFinish(reinterpret_cast<HDROP>(wp));
      }
      return 0;
    case WM_MOVE:
      // Kept for the next start (saved with the other settings).
      if (play != nullptr && IsIconic(hwnd) == FALSE && IsZoomed(hwnd) == FALSE) {
        RECT wr;
        GetWindowRect(hwnd, &wr);
        play->settings.window_placed = true;
        play->settings.window_x = wr.left;
        play->settings.window_y = wr.top;
      }
      return 0;
    case WM_SIZE:
      if (wp != SIZE_MINIMIZED && view != nullptr && view->child != nullptr) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        SetWindowPos(view->child, nullptr, 0, 0, rc.right > 1 ? rc.right : 1, rc.bottom > 1 ? rc.bottom : 1,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SETFOCUS:
      if (view != nullptr && view->child != nullptr) SetFocus(view->child);
      return 0;
    case WM_ACTIVATEAPP:
      // Another program's window became active, or this program's again: the game may wait meanwhile.
      if (owner.host != nullptr) owner.host->focus_away = wp == FALSE;
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the child covers the client area
    case WM_DPICHANGED: {
      // On a monitor of another DPI the picture keeps its size in physical pixels (whole pixels
      // per game pixel); only the frame and the menu bar follow the new DPI.
      const RECT* suggested = reinterpret_cast<const RECT*>(lp);
      RECT cr;
      GetClientRect(hwnd, &cr);
      RECT r{0, 0, cr.right, cr.bottom};
      adjust_window_rect_for_dpi(r, kHostStyle, true, kHostExStyle, HIWORD(wp));
      SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    default:
#ifdef VTRN_GL_READBACK
      if (msg == kTestDropMessage) return send_test_drop(hwnd, static_cast<int>(wp)) ? 1 : 0;
#endif
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

bool register_host_class() {
  return register_window_class({kHostClass, host_proc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)),
                                CS_HREDRAW | CS_VREDRAW, true});
}

// A window of client size w x h at the kept position when that is on a monitor (moved inside its
// work area), else centred in the work area (at its top-left when larger).
HWND create_host(SdlHost& host, HMENU bar, int w, int h, const std::wstring& title) {
  const SIZE outer = host_outer_size(w, h);
  const int ow = outer.cx;
  const int oh = outer.cy;
  const HMONITOR kept = monitor_of_kept_position(host.play.settings, ow);
  const RECT wa = work_area_of_monitor(kept);
  const int fx = (wa.right - wa.left) - ow;
  const int fy = (wa.bottom - wa.top) - oh;
  int x = wa.left + (fx >= 2 ? fx / 2 : 0);
  int y = wa.top + (fy >= 2 ? fy / 2 : 0);
  if (kept != nullptr) {
    x = std::max(static_cast<int>(wa.left), std::min(host.play.settings.window_x, static_cast<int>(wa.right) - ow));
    y = std::max(static_cast<int>(wa.top), std::min(host.play.settings.window_y, static_cast<int>(wa.bottom) - oh));
  }
  HWND frame = CreateWindowExW(kHostExStyle, kHostClass, title.c_str(), kHostStyle, x, y, ow, oh, nullptr, bar,
                               GetModuleHandleW(nullptr), &host);
  if (frame == nullptr) return nullptr;
  DragAcceptFiles(frame, TRUE);
  // A menu bar that wraps onto two lines takes client height: correct until the client fits.
  for (int round = 0; round < 4; ++round) {
    RECT cr;
    RECT wr;
    GetClientRect(frame, &cr);
    GetWindowRect(frame, &wr);
    if (cr.right - cr.left == w && cr.bottom - cr.top == h) break;
    SetWindowPos(frame, nullptr, 0, 0, w + (wr.right - wr.left) - (cr.right - cr.left),
                 h + (wr.bottom - wr.top) - (cr.bottom - cr.top), SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DrawMenuBar(frame);
  }
  return frame;
}

// Where the host and its menu bar items lie on the screen (standard error, for tests and bug reports).
void print_host_geometry(HWND host, HWND child, HMENU bar) {
  if (!diagnostics_enabled()) return;
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  RECT cr;
  RECT kr;
  GetClientRect(host, &cr);
  GetClientRect(child, &kr);
  std::fprintf(stderr, "[video] host-client=%ldx%ld at %ld,%ld child-client=%ldx%ld\n", cr.right, cr.bottom,
               origin.x, origin.y, kr.right, kr.bottom);
  const int count = GetMenuItemCount(bar);
  // Each top-level item's text measured in the menu font of the window's DPI against its item.
  const unsigned dpi = window_dpi(host);
  LOGFONTW menu_font{};
  HFONT font = system_font_for_dpi(dpi, true, menu_font) ? CreateFontIndirectW(&menu_font) : nullptr;
  HDC dc = GetDC(host);
  HGDIOBJ old = dc != nullptr && font != nullptr ? SelectObject(dc, font) : nullptr;
  int fitting = 0;
  for (int i = 0; i < count; ++i) {
    RECT ir;
    if (GetMenuItemRect(host, bar, static_cast<UINT>(i), &ir)) {
      std::fprintf(stderr, "[menu] item %d rect=%ld,%ld,%ld,%ld\n", i, ir.left, ir.top, ir.right, ir.bottom);
      wchar_t text[128];
      const int n = GetMenuStringW(bar, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
      SIZE extent{0, 0};
      if (dc != nullptr && n > 0 && GetTextExtentPoint32W(dc, text, n, &extent) != FALSE &&
          extent.cx <= ir.right - ir.left && extent.cy <= ir.bottom - ir.top) {
        ++fitting;
      }
    }
  }
  if (old != nullptr) SelectObject(dc, old);
  if (dc != nullptr) ReleaseDC(host, dc);
  if (font != nullptr) DeleteObject(font);
  std::fprintf(stderr, "[dpi] awareness=%s window-dpi=%u menu-texts-fitting=%d/%d\n", dpi_awareness_name().c_str(),
               dpi, fitting, count);
  std::fflush(stderr);
}

}  // namespace

Win32MenuView* win32_view(const SdlHost& host) {
  return host.play.menu != nullptr ? static_cast<Win32MenuView*>(host.play.menu->view) : nullptr;
}

HWND dialog_owner(const SdlHost& host) {
  if (host.play.menu != nullptr && win32_view(host) != nullptr && win32_view(host)->host != nullptr) {
    return win32_view(host)->host;
  }
  if (host.video.window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(host.video.window, &info) == SDL_FALSE) return nullptr;
  return info.info.win.window;
}

bool embed_in_host_window(SdlHost& host, Win32MenuView& view) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(host.video.window, &info) == SDL_FALSE || info.info.win.window == nullptr) {
    std::fprintf(stderr, "Win32 host window: no handle for the SDL window: %s\n", SDL_GetError());
    return false;
  }
  if (!register_host_class()) {
    std::fprintf(stderr, "Win32 host window class registration failed: %lu\n", GetLastError());
    return false;
  }
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(host.video.window, &w, &h);
  const char* title = SDL_GetWindowTitle(host.video.window);
  view.title = utf8_to_utf16(title != nullptr ? title : "");
  HWND frame = create_host(host, view.bar, w, h, view.title);
  if (frame == nullptr) {
    std::fprintf(stderr, "Win32 host window creation failed: %lu\n", GetLastError());
    return false;
  }
  HWND child = info.info.win.window;
  view.host = frame;
  view.child = child;
  SetParent(child, frame);
  SetWindowLongPtrW(child, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  SetWindowLongPtrW(child, GWL_EXSTYLE, 0);
  SetWindowPos(child, nullptr, 0, 0, w, h, SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
  SDL_ShowWindow(host.video.window);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  SetForegroundWindow(frame);
  SetFocus(child);
  view.checks_valid = false;
  sync_menu_checks(host, view);
  sync_scale_items(frame, view.bar);
  print_host_geometry(frame, child, view.bar);
  return true;
}

int largest_fitting_scale(const Settings& settings, int wanted) {
  const SIZE outer = host_outer_size(kPictureWidth * wanted, kPictureHeight * wanted);
  const RECT area = work_area_of_monitor(monitor_of_kept_position(settings, outer.cx));
  int scale = wanted;
  while (scale > 1 && !scale_fits(scale, area)) --scale;
  return scale;
}

void release_host_window(Win32MenuView& view) {
  if (view.host == nullptr) return;
  // The menu bar belongs to the program, not to the window: detach it so DestroyWindow keeps it.
  SetMenu(view.host, nullptr);
  if (view.child != nullptr && IsWindow(view.child)) {
    ShowWindow(view.child, SW_HIDE);
    SetParent(view.child, nullptr);
  }
  SetWindowLongPtrW(view.host, GWLP_USERDATA, 0);
  DestroyWindow(view.host);
  view.host = nullptr;
  view.child = nullptr;
}

void sync_host_title(SdlHost& host, Win32MenuView& view) {
  if (view.host == nullptr || host.video.window == nullptr) return;
  const char* title = SDL_GetWindowTitle(host.video.window);
  std::wstring wide = utf8_to_utf16(title != nullptr ? title : "");
  if (wide == view.title) return;
  view.title = std::move(wide);
  SetWindowTextW(view.host, view.title.c_str());
}

void sync_menu_checks(SdlHost& host, Win32MenuView& view) {
  if (host.play.menu == nullptr || view.bar == nullptr) return;
  const MenuChecks& now = host.play.menu->checks;
  bool changed = false;
  for (const Command& command : command_table()) {
    if (command.setting == Setting::None) continue;  // never checked
    const int id = command.id;
    const bool on = now.checked(id);
    if (view.checks_valid && view.applied.checked(id) == on) continue;
    CheckMenuItem(view.bar, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    view.applied.set(id, on);
    changed = true;
  }
  view.checks_valid = true;
  if (!changed) return;
  if (view.host != nullptr) DrawMenuBar(view.host);
  if (!diagnostics_enabled()) return;
  // The marks as the Win32 menu holds them now (standard error, for tests and bug reports).
  std::string line = "[menu] checked=";
  bool first = true;
  for (const Command& command : command_table()) {
    const UINT state = GetMenuState(view.bar, static_cast<UINT>(command.id), MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1) || (state & MF_CHECKED) == 0) continue;
    line += (first ? "" : ",") + std::to_string(command.id);
    first = false;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

namespace {

void sync_labels_of(const std::vector<MenuEntry>& entries, Win32MenuView& view) {
  for (const MenuEntry& entry : entries) {
    if (entry.kind == MenuEntryKind::Popup) sync_labels_of(entry.children, view);
    if (entry.kind != MenuEntryKind::Item) continue;
    auto applied = view.labels.find(entry.id);
    if (applied == view.labels.end() || applied->second == entry.label) continue;
    // Only the text changes: the item keeps its check mark and state.
    std::wstring text = utf8_to_utf16(entry.label);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STRING;
    info.dwTypeData = text.data();
    if (!SetMenuItemInfoW(view.bar, static_cast<UINT>(entry.id), FALSE, &info)) continue;
    applied->second = entry.label;
    if (!diagnostics_enabled()) continue;
    // The new text as the Win32 menu holds it (standard error, for tests and bug reports).
    wchar_t held[256];
    const int n = GetMenuStringW(view.bar, static_cast<UINT>(entry.id), held, 256, MF_BYCOMMAND);
    std::fprintf(stderr, "[menu] label %d=%s\n", entry.id,
                 utf16_to_utf8(std::wstring_view(held, static_cast<size_t>(n > 0 ? n : 0))).c_str());
  }
}

}  // namespace

void sync_menu_labels(SdlHost& host, Win32MenuView& view) {
  if (host.play.menu == nullptr || view.bar == nullptr) return;
  sync_labels_of(host.play.menu->tree, view);
  std::fflush(stderr);
}

void focus_game_window(const SdlHost& host) {
  if (host.play.menu == nullptr || win32_view(host) == nullptr) return;
  const Win32MenuView& view = *win32_view(host);
  if (view.host != nullptr) SetForegroundWindow(view.host);
  if (view.child != nullptr && IsWindow(view.child)) SetFocus(view.child);
}
