// Monitor DPI for the Win32 windows: the program is per-monitor DPI aware (its manifest), so the
// picture stays in whole physical pixels per game pixel while texts and control layouts follow
// the DPI of the monitor a window is on. The DPI functions of Windows 10 are looked up at run
// time; without them everything is laid out at the system DPI.
#pragma once

#include <windows.h>

#include <string>

// The DPI of the monitor hwnd is on (the system DPI without a window or on older systems).
unsigned window_dpi(HWND hwnd);
// A length given at 96 DPI, at the given DPI.
inline int scale_to_dpi(int length, unsigned dpi) { return MulDiv(length, static_cast<int>(dpi), 96); }
// The window rectangle around client rectangle r for the frame at dpi (AdjustWindowRectEx at
// the system DPI where the per-DPI form is missing).
void adjust_window_rect_for_dpi(RECT& r, DWORD style, bool menu, DWORD ex_style, unsigned dpi);
// The system's message or menu font for dpi (the system DPI's on older systems).
bool system_font_for_dpi(unsigned dpi, bool menu_font, LOGFONTW& font);
// The process's DPI awareness as the diagnostic lines name it: "per-monitor-v2", "per-monitor",
// "system" or "unaware".
std::string dpi_awareness_name();
// The work area (screen without the task bar) of the monitor nearest to hwnd, or of the
// primary monitor without a window.
RECT work_area_of(HWND hwnd);
