// The Win32 host window around the SDL window: registration, creation at the client size the
// picture needs, embedding of the SDL window as a child, and its window procedure, which only
// hands menu commands and the close box to the main loop through the pending-command slot.
#include "frontend/host_window_win32.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdio>
#include <string>

#include "frontend/sdl_host.h"
#include "ui/command_table.h"
#include "ui/menu_ids.h"

namespace {

// Puts the SDL window as a child inside a Win32 frame that carries the menu bar, and keeps the
// frame's caption, labels and check marks equal to the front end's state. embed_in_host_window
// creates the frame and records both handles in the MenuView; release_host_window undoes this and
// clears them. The window procedure finds its SdlHost through the window's user data and posts
// commands instead of running them. The sync functions compare with what the MenuView remembers as
// applied and change only what differs.
constexpr const wchar_t* kHostClass = L"VtrnHostWindow";
// There is no sizing border or maximize box, so the user cannot drag the frame to another size.
// WS_CLIPCHILDREN keeps the frame from painting over the SDL window.
constexpr DWORD kHostStyle = WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kHostExStyle = WS_EX_APPWINDOW;

// Null for messages that arrive before WM_NCCREATE has stored the pointer, and again once
// release_host_window has cleared it.
SdlHost* host_of(HWND hwnd) { return reinterpret_cast<SdlHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

LRESULT CALLBACK host_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // lpCreateParams is the SdlHost address that create_host passes to CreateWindowExW.
  // DefWindowProcW must still see this message, or the window is not created.
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  SdlHost* owner = host_of(hwnd);
  App* app = owner != nullptr ? &owner->app : nullptr;
  MenuView* view = app != nullptr && app->menu != nullptr ? app->menu->view : nullptr;
  switch (msg) {
    case WM_COMMAND:
      // Menu items (no control, no accelerator): carried out by the main loop between frames.
      if (app != nullptr && lp == 0 && HIWORD(wp) == 0) post_command(*app, LOWORD(wp));
      return 0;
    // Returning without DefWindowProcW keeps the frame alive; the default handling would destroy
    // it before the main loop had shut down.
    case WM_CLOSE:
      if (app != nullptr) post_command(*app, cmd::kQuit);
      return 0;
    // Sent just before a drop-down opens, so the player sees current labels and marks.
    case WM_INITMENUPOPUP:
      if (app != nullptr && view != nullptr) {
        sync_menu_labels(*owner, *view);
        sync_menu_checks(*owner, *view);
      }
      return 0;
    case WM_SIZE:
      // A minimized frame has an empty client area, so the child keeps its size then. Otherwise it
      // fills the client area, at least 1 x 1.
      if (wp != SIZE_MINIMIZED && view != nullptr && view->child != nullptr) {
        RECT rc;
        GetClientRect(hwnd, &rc);
        SetWindowPos(view->child, nullptr, 0, 0, rc.right > 1 ? rc.right : 1, rc.bottom > 1 ? rc.bottom : 1,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    case WM_SETFOCUS:
      // The SDL window is the one that takes key presses, so the frame hands on any focus it gets.
      if (view != nullptr && view->child != nullptr) SetFocus(view->child);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // the child covers the client area
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

bool register_host_class() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = host_proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(101));
  // Falls back to the stock icon when the program has no icon resource 101.
  if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kHostClass;
  // A class that already exists counts as success.
  if (RegisterClassW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  registered = true;
  return true;
}

// A window of client size w x h centred in the work area (at its top-left when larger).
HWND create_host(SdlHost& host, HMENU bar, int w, int h, const std::wstring& title) {
  RECT r{0, 0, w, h};
  // Turns the wanted client size into the outer size; TRUE allows for a menu bar, but only for a
  // single row.
  AdjustWindowRectEx(&r, kHostStyle, TRUE, kHostExStyle);
  const int ow = r.right - r.left;
  const int oh = r.bottom - r.top;
  RECT wa{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &wa, 0);
  const int fx = (wa.right - wa.left) - ow;
  const int fy = (wa.bottom - wa.top) - oh;
  // Half of the spare width, or none when there is too little: 1920 - 660 leaves 1260, so x is 630
  // from the left edge. An oversized window starts at the edge, which keeps its caption reachable.
  const int x = wa.left + (fx >= 2 ? fx / 2 : 0);
  const int y = wa.top + (fy >= 2 ? fy / 2 : 0);
  HWND frame = CreateWindowExW(kHostExStyle, kHostClass, title.c_str(), kHostStyle, x, y, ow, oh, nullptr, bar,
                               GetModuleHandleW(nullptr), &host);
  if (frame == nullptr) return nullptr;
  // A menu bar that wraps onto two lines takes client height: correct until the client fits.
  for (int round = 0; round < 4; ++round) {
    RECT cr;
    RECT wr;
    GetClientRect(frame, &cr);
    GetWindowRect(frame, &wr);
    if (cr.right - cr.left == w && cr.bottom - cr.top == h) break;
    // Outer minus client size is what frame and menu take up; adding the wanted client size gives
    // the new outer size. For a wanted height of 480, an outer height of 539 and a client height
    // of 460, that is 480 + 79 = 559. A new width can wrap the menu differently, hence the repeat,
    // limited to four rounds.
    SetWindowPos(frame, nullptr, 0, 0, w + (wr.right - wr.left) - (cr.right - cr.left),
                 h + (wr.bottom - wr.top) - (cr.bottom - cr.top), SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
    DrawMenuBar(frame);
  }
  return frame;
}

// Where the host and its menu bar items lie on the screen (standard error, for tests and bug reports).
void print_host_geometry(HWND host, HWND child, HMENU bar) {
  POINT origin{0, 0};
  ClientToScreen(host, &origin);
  RECT cr;
  RECT kr;
  GetClientRect(host, &cr);
  GetClientRect(child, &kr);
  std::fprintf(stderr, "[video] host-client=%ldx%ld at %ld,%ld child-client=%ldx%ld\n", cr.right, cr.bottom,
               origin.x, origin.y, kr.right, kr.bottom);
  const int count = GetMenuItemCount(bar);
  for (int i = 0; i < count; ++i) {
    RECT ir;
    // The rectangle is in screen coordinates, like the client origin printed above; items without
    // one are left out.
    if (GetMenuItemRect(host, bar, static_cast<UINT>(i), &ir)) {
      std::fprintf(stderr, "[menu] item %d rect=%ld,%ld,%ld,%ld\n", i, ir.left, ir.top, ir.right, ir.bottom);
    }
  }
  std::fflush(stderr);
}

}  // namespace

// Converts in two passes: the first call only measures, the second fills the string. The length is
// passed explicitly, so the input needs no terminator and none is counted. A failed conversion
// gives an empty string, and empty input returns early because the API rejects length 0.
std::wstring utf8_to_utf16(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The same two passes in the other direction; one UTF-16 unit can become several bytes, as é
// becomes two.
std::string utf16_to_utf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0, nullptr,
                                    nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) {
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), out.data(), n, nullptr, nullptr);
  }
  return out;
}

// Prefers the frame, since the embedded SDL window is only its child. Without a frame the SDL
// window itself is the owner, and null means there is none.
HWND dialog_owner(const SdlHost& host) {
  if (host.app.menu != nullptr && host.app.menu->view != nullptr && host.app.menu->view->host != nullptr) {
    return host.app.menu->view->host;
  }
  if (host.video.window == nullptr) return nullptr;
  SDL_SysWMinfo info;
  // SDL reads the version from the structure and refuses the query when it is not filled in.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(host.video.window, &info) == SDL_FALSE) return nullptr;
  return info.info.win.window;
}

// Each failure returns before SetParent, so the SDL window is then still a window of its own and
// view.host and view.child are unchanged.
bool embed_in_host_window(SdlHost& host, MenuView& view) {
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
  // Stored before the calls below, because they send size and focus messages to host_proc, which
  // looks up the child in the menu's view.
  view.host = frame;
  view.child = child;
  SetParent(child, frame);
  // SetParent does not touch the style bits, so the top-level style is replaced by a child style
  // here. SWP_FRAMECHANGED below makes Windows apply it.
  SetWindowLongPtrW(child, GWL_STYLE, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  SetWindowLongPtrW(child, GWL_EXSTYLE, 0);
  SetWindowPos(child, nullptr, 0, 0, w, h, SWP_SHOWWINDOW | SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER);
  SDL_ShowWindow(host.video.window);
  ShowWindow(frame, SW_SHOW);
  UpdateWindow(frame);
  SetForegroundWindow(frame);
  SetFocus(child);
  // Forces the sync to write every checkable item once, whatever view.applied remembers.
  view.checks_valid = false;
  sync_menu_checks(host, view);
  print_host_geometry(frame, child, view.bar);
  return true;
}

void release_host_window(MenuView& view) {
  // Makes a second call harmless.
  if (view.host == nullptr) return;
  // The menu bar belongs to the program, not to the window: detach it so DestroyWindow keeps it.
  SetMenu(view.host, nullptr);
  // The SDL window may already be gone, so its handle is tested first. It is hidden and detached
  // because DestroyWindow also destroys children, and this one belongs to SDL.
  if (view.child != nullptr && IsWindow(view.child)) {
    ShowWindow(view.child, SW_HIDE);
    SetParent(view.child, nullptr);
  }
  // Messages sent during DestroyWindow then find no owner, and host_proc does not reach into the
  // front end.
  SetWindowLongPtrW(view.host, GWLP_USERDATA, 0);
  DestroyWindow(view.host);
  view.host = nullptr;
  view.child = nullptr;
}

void sync_host_title(SdlHost& host, MenuView& view) {
  if (view.host == nullptr || host.video.window == nullptr) return;
  const char* title = SDL_GetWindowTitle(host.video.window);
  std::wstring wide = utf8_to_utf16(title != nullptr ? title : "");
  // SDL sets the title on the embedded child, where no caption shows; it is copied to the frame
  // only when it differs.
  if (wide == view.title) return;
  view.title = std::move(wide);
  SetWindowTextW(view.host, view.title.c_str());
}

void sync_menu_checks(SdlHost& host, MenuView& view) {
  if (host.app.menu == nullptr || view.bar == nullptr) return;
  const MenuChecks& now = host.app.menu->checks;
  bool changed = false;
  for (const Command& command : command_table()) {
    if (command.setting == Setting::None) continue;  // never checked
    const int id = command.id;
    const bool on = now.checked(id);
    // Skips marks that already stand, so a call without changes neither redraws the bar nor
    // prints.
    if (view.checks_valid && view.applied.checked(id) == on) continue;
    CheckMenuItem(view.bar, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    view.applied.set(id, on);
    changed = true;
  }
  view.checks_valid = true;
  if (!changed) return;
  if (view.host != nullptr) DrawMenuBar(view.host);
  // The marks as the Win32 menu holds them now (standard error, for tests and bug reports).
  std::string line = "[menu] checked=";
  bool first = true;
  for (const Command& command : command_table()) {
    const UINT state = GetMenuState(view.bar, static_cast<UINT>(command.id), MF_BYCOMMAND);
    // GetMenuState returns -1 for an unknown id. That value has all bits set and would pass for
    // checked, so it is ruled out first.
    if (state == static_cast<UINT>(-1) || (state & MF_CHECKED) == 0) continue;
    line += (first ? "" : ",") + std::to_string(command.id);
    first = false;
  }
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

namespace {

// Walks the menu tree depth first, relabelling items only. An id missing from view.labels is left
// alone.
void sync_labels_of(const std::vector<MenuEntry>& entries, MenuView& view) {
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
    // On failure the remembered label stays old, so the next sync tries again.
    if (!SetMenuItemInfoW(view.bar, static_cast<UINT>(entry.id), FALSE, &info)) continue;
    applied->second = entry.label;
    // The new text as the Win32 menu holds it (standard error, for tests and bug reports).
    wchar_t held[256];
    // Read back from the menu for the log only; 256 includes the terminator, so longer labels are
    // printed cut to 255 units.
    const int n = GetMenuStringW(view.bar, static_cast<UINT>(entry.id), held, 256, MF_BYCOMMAND);
    std::fprintf(stderr, "[menu] label %d=%s\n", entry.id,
                 utf16_to_utf8(std::wstring_view(held, static_cast<size_t>(n > 0 ? n : 0))).c_str());
  }
}

}  // namespace

void sync_menu_labels(SdlHost& host, MenuView& view) {
  if (host.app.menu == nullptr || view.bar == nullptr) return;
  sync_labels_of(host.app.menu->tree, view);
  std::fflush(stderr);
}

void focus_game_window(const SdlHost& host) {
  if (host.app.menu == nullptr || host.app.menu->view == nullptr) return;
  const MenuView& view = *host.app.menu->view;
  // The frame comes forward first, then the child inside it gets the keyboard.
  if (view.host != nullptr) SetForegroundWindow(view.host);
  if (view.child != nullptr && IsWindow(view.child)) SetFocus(view.child);
}
