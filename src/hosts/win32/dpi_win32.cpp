// Monitor DPI on Windows 10 and later, with the system-DPI forms as the fallback.
#include "hosts/win32/dpi_win32.h"

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using ParametersForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
using GetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
using ContextsEqualFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);

// A function of user32.dll by name, null when this Windows lacks it.
template <typename Fn>
Fn user32_function(const char* name) {
  // This takes no reference on the library, so there is nothing to free.
  HMODULE user32 = GetModuleHandleW(L"user32.dll");
  if (user32 == nullptr) return nullptr;
  // The step through void* avoids compiler warnings about casts between unlike function types. A
  // missing function stays null, so callers test the result before calling.
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}

// Falls back from the system function to the screen's device context and then to 96, so the result
// is not zero on those last two paths.
unsigned system_dpi() {
  if (auto fn = user32_function<GetDpiForSystemFn>("GetDpiForSystem")) return fn();
  HDC dc = GetDC(nullptr);
  const int dpi = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

}  // namespace

unsigned window_dpi(HWND hwnd) {
  if (hwnd != nullptr) {
    if (auto fn = user32_function<GetDpiForWindowFn>("GetDpiForWindow")) {
      const UINT dpi = fn(hwnd);
      // Zero is the function's answer for an invalid window, and the system DPI is used then.
      if (dpi != 0) return dpi;
    }
  }
  return system_dpi();
}

// On entry r is the client rectangle, on return the whole window. Room is added for a menu bar of
// one line only, so a wrapped bar needs a correction by the caller.
void adjust_window_rect_for_dpi(RECT& r, DWORD style, bool menu, DWORD ex_style, unsigned dpi) {
  if (auto fn = user32_function<AdjustForDpiFn>("AdjustWindowRectExForDpi")) {
    if (fn(&r, style, menu ? TRUE : FALSE, ex_style, dpi) != FALSE) return;
  }
  AdjustWindowRectEx(&r, style, menu ? TRUE : FALSE, ex_style);
}

bool system_font_for_dpi(unsigned dpi, bool menu_font, LOGFONTW& font) {
  NONCLIENTMETRICSW metrics{};
  // Windows checks this size to tell which form of the structure it was given, so it must be set
  // before either call.
  metrics.cbSize = sizeof metrics;
  bool got = false;
  if (auto fn = user32_function<ParametersForDpiFn>("SystemParametersInfoForDpi")) {
    got = fn(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != FALSE;
  }
  // Also tried when the per-DPI call exists but fails; the dpi argument then has no effect on the
  // font.
  if (!got) got = SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) != FALSE;
  // On failure font keeps what the caller had in it.
  if (!got) return false;
  font = menu_font ? metrics.lfMenuFont : metrics.lfMessageFont;
  return true;
}

std::string dpi_awareness_name() {
  auto current = user32_function<GetContextFn>("GetThreadDpiAwarenessContext");
  auto equal = user32_function<ContextsEqualFn>("AreDpiAwarenessContextsEqual");
  if (current == nullptr || equal == nullptr) return "unknown";
  const DPI_AWARENESS_CONTEXT context = current();
  // Contexts are opaque handles, so they are compared by the system's function and not with ==.
  // The answer is "unknown" when the functions are missing and "other" when no known context
  // matches.
  if (equal(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2)) return "per-monitor-v2";
  if (equal(context, DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) return "per-monitor";
  if (equal(context, DPI_AWARENESS_CONTEXT_SYSTEM_AWARE)) return "system";
  if (equal(context, DPI_AWARENESS_CONTEXT_UNAWARE)) return "unaware";
  return "other";
}

RECT work_area_of(HWND hwnd) {
  RECT area{0, 0, 0, 0};
  // The nearest monitor is chosen even for a window lying wholly off screen.
  HMONITOR monitor = hwnd != nullptr ? MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)
                                     : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor != nullptr && GetMonitorInfoW(monitor, &info) != FALSE) return info.rcWork;
  // Reached when the monitor gives no answer: this is the primary monitor's area, and the
  // rectangle stays all zero if this call fails too.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return area;
}
