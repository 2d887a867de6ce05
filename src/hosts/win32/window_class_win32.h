// Registration of the program's own window classes (host window, menu strip, key window).
#pragma once

#include <windows.h>

// What tells one of our window classes from another.
struct WindowClass {
  const wchar_t* name;
  WNDPROC procedure;
  HBRUSH background;
  UINT style = 0;
  bool program_icon = false;  // the program's icon (resource 101), else none
};

// Registers the class with the arrow cursor in this process; true when it is registered now or was
// already.
bool register_window_class(const WindowClass& window_class);
