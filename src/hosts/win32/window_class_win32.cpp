// Registration of the program's own window classes.
#include "hosts/win32/window_class_win32.h"

// Fills a WNDCLASSW from the description and registers it under the executable's own module.
// Without icon resource 101 the system's application icon stands in, and a class that already
// exists counts as success, so repeating a call is harmless.
bool register_window_class(const WindowClass& window_class) {
  WNDCLASSW wc{};
  wc.style = window_class.style;
  wc.lpfnWndProc = window_class.procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  if (window_class.program_icon) {
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(101));
    if (wc.hIcon == nullptr) wc.hIcon = LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION));
  }
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = window_class.background;
  wc.lpszClassName = window_class.name;
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
