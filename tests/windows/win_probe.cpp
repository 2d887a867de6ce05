// Test helper run under Wine next to vtrn.exe: reads what a user sees of the program's host
// window from outside (title, menu bar texts, check marks, client area position) and prints it
// as UTF-8, one answer per line.
//   win_probe title            the host window's title
//   win_probe menu             the menu bar's top-level texts, one per line
//   win_probe checked ID...    1 or 0 per command id: whether its menu item has a check mark
//   win_probe client           the client area's screen position and size: X Y W H
//   win_probe box              the text of an open message box (or nothing)
// Exit code 1 when the window (or the box) is not there.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string utf8(const wchar_t* text, int length) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

std::string window_text(HWND hwnd) {
  wchar_t buffer[1024];
  const int n = GetWindowTextW(hwnd, buffer, 1024);
  return utf8(buffer, n);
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string what = argv[1];
  if (what == "box") {
    HWND box = FindWindowW(L"#32770", nullptr);
    if (box == nullptr) return 1;
    std::string text;
    EnumChildWindows(box, find_static, reinterpret_cast<LPARAM>(&text));
    std::printf("%s%s", (window_text(box) + "\n").c_str(), text.c_str());
    return 0;
  }
  HWND host = FindWindowW(L"VtrnHostWindow", nullptr);
  if (host == nullptr) return 1;
  if (what == "title") {
    std::printf("%s\n", window_text(host).c_str());
  } else if (what == "menu") {
    HMENU bar = GetMenu(host);
    const int count = GetMenuItemCount(bar);
    if (count <= 0) return 1;
    for (int i = 0; i < count; ++i) {
      wchar_t buffer[256];
      const int n = GetMenuStringW(bar, static_cast<UINT>(i), buffer, 256, MF_BYPOSITION);
      std::printf("%s\n", utf8(buffer, n).c_str());
    }
  } else if (what == "checked") {
    HMENU bar = GetMenu(host);
    for (int i = 2; i < argc; ++i) {
      const UINT state = GetMenuState(bar, static_cast<UINT>(std::atoi(argv[i])), MF_BYCOMMAND);
      if (state == static_cast<UINT>(-1)) return 1;
      std::printf("%d\n", (state & MF_CHECKED) != 0 ? 1 : 0);
    }
  } else if (what == "client") {
    RECT rc;
    GetClientRect(host, &rc);
    POINT origin{0, 0};
    ClientToScreen(host, &origin);
    std::printf("%ld %ld %ld %ld\n", origin.x, origin.y, rc.right, rc.bottom);
  } else {
    return 2;
  }
  return 0;
}
