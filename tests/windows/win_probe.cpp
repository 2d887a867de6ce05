// Test helper run under Wine next to vtrn.exe: reads what a user sees of the program's host
// window from outside (title, client area position, an open message box) and prints it as
// UTF-8. (Menus cannot be read from another process under Wine: the program itself lists its
// menu bar and check marks on standard error.)
//   win_probe title            the host window's title
//   win_probe client           the client area's screen position and size: X Y W H (physical pixels)
//   win_probe box              the text of an open message box (or nothing)
//   win_probe window           the host window's outer rectangle: LEFT TOP RIGHT BOTTOM
//   win_probe move X Y         moves the host window's top-left corner to X, Y (as a user drags it)
//   win_probe drop N           a test build drops file N of its VTRN_TEST_DROP onto its host window
//   win_probe strip            whether the fullscreen menu strip is shown: shown or hidden
//   win_probe foreground       the window class of the active window (nothing when none is active)
//   win_probe steal X Y        another program's window (VtrnFocusThief, 120 x 80) at X, Y takes the
//                              focus, as a user switching programs; it ends when it loses the focus
//                              again (after 60 s at most)
// Exit code 1 when the window (or the box) is not there.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/utf16_text.h"

namespace {

std::string window_text(HWND hwnd) {
  wchar_t buffer[1024];
  const int n = GetWindowTextW(hwnd, buffer, 1024);
  return utf16_to_utf8(std::wstring_view(buffer, static_cast<size_t>(n > 0 ? n : 0)));
}

BOOL CALLBACK find_static(HWND child, LPARAM out) {
  wchar_t cls[32];
  GetClassNameW(child, cls, 32);
  if (wcscmp(cls, L"Static") == 0 || wcscmp(cls, L"STATIC") == 0) {
    const std::string text = window_text(child);
    if (!text.empty()) *reinterpret_cast<std::string*>(out) += text + "\n";
  }
  return TRUE;
}

// The window of steal: closes itself once another program's window is active, or after a minute.
LRESULT CALLBACK thief_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_ACTIVATEAPP:
      if (wp == FALSE) DestroyWindow(hwnd);
      return 0;
    case WM_TIMER:
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

int steal_focus(int x, int y) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc{};
  wc.lpfnWndProc = thief_proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = L"VtrnFocusThief";
  if (RegisterClassW(&wc) == 0) return 1;
  HWND thief = CreateWindowExW(0, wc.lpszClassName, L"focus", WS_OVERLAPPEDWINDOW, x, y, 120, 80, nullptr, nullptr,
                               instance, nullptr);
  if (thief == nullptr) return 1;
  ShowWindow(thief, SW_SHOW);
  SetForegroundWindow(thief);
  SetTimer(thief, 1, 60000, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // Physical pixels: a DPI-unaware process would be given coordinates scaled to 96 DPI.
  SetProcessDPIAware();
  const std::string what = argv[1];
  if (what == "box") {
    HWND box = FindWindowW(L"#32770", nullptr);
    if (box == nullptr) return 1;
    std::string text;
    EnumChildWindows(box, find_static, reinterpret_cast<LPARAM>(&text));
    std::printf("%s%s", (window_text(box) + "\n").c_str(), text.c_str());
    return 0;
  }
  if (what == "strip") {
    HWND strip = FindWindowW(L"VtrnMenuStrip", nullptr);
    std::printf("%s\n", strip != nullptr && IsWindowVisible(strip) ? "shown" : "hidden");
    return 0;
  }
  if (what == "steal" && argc >= 4) return steal_focus(std::atoi(argv[2]), std::atoi(argv[3]));
  if (what == "foreground") {
    const HWND active = GetForegroundWindow();
    wchar_t cls[64] = L"";
    if (active != nullptr) GetClassNameW(active, cls, 64);
    std::printf("%s\n", utf16_to_utf8(cls).c_str());
    return 0;
  }
  HWND host = FindWindowW(L"VtrnHostWindow", nullptr);
  if (host == nullptr) return 1;
  if (what == "title") {
    std::printf("%s\n", window_text(host).c_str());
  } else if (what == "client") {
    RECT rc;
    GetClientRect(host, &rc);
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, rc.right, rc.bottom);
  } else if (what == "window") {
    RECT wr;
    GetWindowRect(host, &wr);
    std::printf("%ld %ld %ld %ld\n", wr.left, wr.top, wr.right, wr.bottom);
  } else if (what == "drop" && argc >= 3) {
    // Test builds: the program drops file N of its VTRN_TEST_DROP onto its own host window.
    return SendMessageW(host, WM_APP + 0x44, static_cast<WPARAM>(std::atoi(argv[2])), 0) == 1 ? 0 : 1;
  } else if (what == "move" && argc >= 4) {
    SetWindowPos(host, nullptr, std::atoi(argv[2]), std::atoi(argv[3]), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    return 2;
  }
  return 0;
}
