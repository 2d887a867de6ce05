// The key configuration window as a Win32 window: the 17 input labels and buttons, the status
// text and the four buttons at the same client positions as on every platform (at 96 DPI; scaled
// with the DPI of the monitor the window is on, font included), run modally with
// its own message loop (the host window is disabled meanwhile, no frame is emulated). A key
// pressed while an input is capturing goes to the capture logic as a virtual-key code.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diagnostics.h"
#include "hosts/win32/dpi_win32.h"
#include "hosts/win32/host_window_win32.h"
#include "hosts/sdl/audio_output.h"
#include "hosts/win32/window_class_win32.h"
#include "hosts/sdl/key_codes.h"
#include "hosts/sdl/sdl_host.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_state.h"

namespace {

constexpr const wchar_t* kKeyWindowClass = L"VtrnKeyConfigWindow";
constexpr int kClientWidth = 706;
constexpr int kClientHeight = 382;
constexpr int kStatusId = 3200;

// A control and its place in the client area at 96 DPI.
struct PlacedControl {
  HWND hwnd = nullptr;
  RECT at96{};
  bool wraps = false;  // a multi-line text (the status)
  bool button = false;
};

struct KeyWindow {
  Play* play = nullptr;
  SdlHost* host = nullptr;
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  unsigned dpi = 96;
  std::vector<PlacedControl> controls;
  std::array<HWND, kLogicalInputCount> buttons{};
  HWND status = nullptr;
  std::array<std::string, kLogicalInputCount> shown_texts;  // as last set on the buttons
  std::string shown_status;
};

int px(const KeyWindow& w, int length) { return scale_to_dpi(length, w.dpi); }

// The system's message font at the window's DPI (it links a Korean font where the face has no Hangul).
HFONT create_message_font(unsigned dpi) {
  LOGFONTW font{};
  if (!system_font_for_dpi(dpi, false, font)) return nullptr;
  return CreateFontIndirectW(&font);
}

// Creates a control at x, y, cx, cy given at 96 DPI.
HWND add_control(KeyWindow& w, const wchar_t* cls, const std::string& text, DWORD style, int x, int y, int cx,
                 int cy, int id) {
  HWND h = CreateWindowExW(0, cls, utf8_to_utf16(text).c_str(), WS_CHILD | WS_VISIBLE | style, px(w, x), px(w, y),
                           px(w, cx), px(w, cy), w.hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
  if (h == nullptr) return nullptr;
  if (w.font != nullptr) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), TRUE);
  const bool button = std::wstring_view(cls) == L"BUTTON";
  w.controls.push_back(PlacedControl{h, RECT{x, y, x + cx, y + cy}, id == kStatusId, button});
  return h;
}

// Places every control and gives it the font for the window's current DPI.
void relayout(KeyWindow& w) {
  HFONT old = w.font;
  w.font = create_message_font(w.dpi);
  for (const PlacedControl& c : w.controls) {
    const RECT& r = c.at96;
    SetWindowPos(c.hwnd, nullptr, px(w, r.left), px(w, r.top), px(w, r.right - r.left), px(w, r.bottom - r.top),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(w.font), TRUE);
  }
  if (old != nullptr) DeleteObject(old);
}

// How many control texts do not fit their control at the current DPI (diagnostic line), with the
// first one that does not.
void report_text_fit(const KeyWindow& w) {
  if (!diagnostics_enabled()) return;
  HDC dc = GetDC(w.hwnd);
  if (dc == nullptr) return;
  HGDIOBJ old = w.font != nullptr ? SelectObject(dc, w.font) : nullptr;
  int clipped = 0;
  int measured = 0;
  std::string first;
  for (const PlacedControl& c : w.controls) {
    wchar_t text[256];
    const int n = GetWindowTextW(c.hwnd, text, 256);
    if (n <= 0) continue;
    RECT client;
    GetClientRect(c.hwnd, &client);
    // A push button draws its text inside a frame and a focus rectangle.
    const int margin = c.button ? px(w, 4) : 0;
    const int room_w = client.right - 2 * margin;
    const int room_h = client.bottom - (c.button ? 2 * px(w, 2) : 0);
    RECT extent{0, 0, room_w, 0};
    DrawTextW(dc, text, n, &extent, DT_CALCRECT | DT_NOPREFIX | (c.wraps ? DT_WORDBREAK : DT_SINGLELINE));
    ++measured;
    if (extent.right > room_w || extent.bottom > room_h) {
      if (clipped++ == 0) first = utf16_to_utf8(std::wstring_view(text, static_cast<size_t>(n)));
    }
  }
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(w.hwnd, dc);
  std::fprintf(stderr, "[keys] dpi=%u texts=%d clipped=%d%s%s\n", w.dpi, measured, clipped,
               clipped > 0 ? " first=" : "", first.c_str());
  std::fflush(stderr);
}

void create_controls(KeyWindow& w) {
  for (int k = 0; k < kLogicalInputCount; ++k) {
    const int column = k < 9 ? 0 : 1;
    const int row = k < 9 ? k : k - 9;
    add_control(w, L"STATIC", kLogicalInputs[k].label, SS_LEFT, column == 0 ? 18 : 350, 18 + 29 * row, 88, 20, -1);
    w.buttons[static_cast<size_t>(k)] = add_control(w, L"BUTTON", "", WS_TABSTOP | BS_PUSHBUTTON,
                                                    column == 0 ? 108 : 440, 14 + 29 * row, 205, 25,
                                                    kKeyButtonFirst + k);
  }
  w.status = add_control(w, L"STATIC", "", SS_LEFT, 18, 282, 672, 56, kStatusId);
  add_control(w, L"BUTTON", "전체 기본값", WS_TABSTOP | BS_PUSHBUTTON, 248, 342, 100, 27, kKeyAllDefaults);
  add_control(w, L"BUTTON", "패드 설정 지우기", WS_TABSTOP | BS_PUSHBUTTON, 358, 342, 125, 27, kKeyClearPads);
  add_control(w, L"BUTTON", "패드 다시 검색", WS_TABSTOP | BS_PUSHBUTTON, 493, 342, 115, 27, kKeyRescanPads);
  add_control(w, L"BUTTON", "닫기", WS_TABSTOP | BS_DEFPUSHBUTTON, 618, 342, 70, 27, kKeyClose);
}

// Brings the button and status texts up to date with the capture logic's texts.
void sync_texts(KeyWindow& w) {
  const KeyConfigState& kc = w.play->menu->key_config;
  for (size_t k = 0; k < w.buttons.size(); ++k) {
    if (w.shown_texts[k] == kc.button_texts[k]) continue;
    w.shown_texts[k] = kc.button_texts[k];
    SetWindowTextW(w.buttons[k], utf8_to_utf16(w.shown_texts[k]).c_str());
  }
  if (w.shown_status != kc.status_text) {
    w.shown_status = kc.status_text;
    SetWindowTextW(w.status, utf8_to_utf16(w.shown_status).c_str());
  }
}

LRESULT CALLBACK key_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    return DefWindowProcW(hwnd, msg, wp, lp);
  }
  auto* w = reinterpret_cast<KeyWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_COMMAND:
      if (w != nullptr && HIWORD(wp) == BN_CLICKED && lp != 0) {
        key_config_command(*w->play, LOWORD(wp));
        // Keys go to the window itself while an input waits, not to the focused button.
        if (w->play->menu->key_config.capture_index >= 0) SetFocus(hwnd);
      } else if (w != nullptr && (LOWORD(wp) == IDCANCEL || LOWORD(wp) == IDOK)) {
        // Escape, or Return without a focused button: the window closes (닫기 is the default).
        key_config_command(*w->play, kKeyClose);
      }
      return 0;
    case WM_CLOSE:
      if (w != nullptr) key_config_command(*w->play, kKeyClose);
      return 0;
    case WM_DPICHANGED:
      // Moved onto a monitor of another DPI: the suggested size, the controls laid out again.
      if (w != nullptr) {
        const RECT* suggested = reinterpret_cast<const RECT*>(lp);
        w->dpi = HIWORD(wp);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        relayout(*w);
        report_text_fit(*w);
      }
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

bool register_key_window_class() {
  return register_window_class({kKeyWindowClass, key_window_proc, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)});
}

// True when the message was a key press taken by a capturing input.
bool capture_key(KeyWindow& w, const MSG& m) {
  if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return false;
  if (m.hwnd != w.hwnd && IsChild(w.hwnd, m.hwnd) == FALSE) return false;
  if (w.play->menu->key_config.capture_index < 0) return false;
  key_config_key_down(*w.play, static_cast<int>(m.wParam), keycode_from_virtual_key(static_cast<int>(m.wParam)));
  return true;  // every key is swallowed while capturing
}

void run_modal(KeyWindow& w) {
  const KeyConfigState& kc = w.play->menu->key_config;
  while (kc.open && w.play->running) {
    MSG m;
    bool took = false;
    while (kc.open && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      took = true;
      if (m.message == WM_QUIT) {
        w.play->running = false;
        key_config_command(*w.play, kKeyClose);
        break;
      }
      if (capture_key(w, m)) continue;
      if (IsDialogMessageW(w.hwnd, &m) == FALSE) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    if (!kc.open) break;
    if (kc.capture_index >= 0 && w.host->pads.subsystem_ready) poll_pad_capture(*w.play);
    sync_texts(w);
    if (!took) MsgWaitForMultipleObjects(0, nullptr, FALSE, 8, QS_ALLINPUT);
  }
}

}  // namespace

void SdlHost::open_key_window() {
  silence_for_modal(*this);
  SdlHost& host = *this;
  if (host.play.menu == nullptr || !register_key_window_class()) return;
  HWND owner = dialog_owner(host);
  KeyWindow w;
  w.play = &host.play;
  w.host = &host;
  w.dpi = window_dpi(owner);
  w.font = create_message_font(w.dpi);
  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  const DWORD ex_style = WS_EX_DLGMODALFRAME;
  RECT r{0, 0, px(w, kClientWidth), px(w, kClientHeight)};
  adjust_window_rect_for_dpi(r, style, false, ex_style, w.dpi);
  const int ww = r.right - r.left;
  const int wh = r.bottom - r.top;
  RECT o{0, 0, 0, 0};
  if (owner != nullptr) GetWindowRect(owner, &o);
  const int ow = o.right - o.left;
  const int oh = o.bottom - o.top;
  int x = ow >= ww + 2 ? o.left + ow / 2 - ww / 2 : o.left;
  int y = oh >= wh + 2 ? o.top + oh / 2 - wh / 2 : o.top;
  // Inside the work area of the owner's monitor, so that 닫기 is never off screen.
  const RECT area = work_area_of(owner);
  x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - ww));
  y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - wh));
  key_config_opened(host.play);
  w.hwnd = CreateWindowExW(ex_style, kKeyWindowClass, utf8_to_utf16(kKeyWindowTitle).c_str(), style, x, y, ww, wh,
                           owner, nullptr, GetModuleHandleW(nullptr), &w);
  if (w.hwnd == nullptr) {
    std::fprintf(stderr, "Win32 key configuration window creation failed: %lu\n", GetLastError());
    key_config_closed(host.play);
    if (w.font != nullptr) DeleteObject(w.font);
    return;
  }
  create_controls(w);
  sync_texts(w);
  report_text_fit(w);
  ShowWindow(w.hwnd, SW_SHOW);
  if (owner != nullptr) EnableWindow(owner, FALSE);
  SetForegroundWindow(w.hwnd);
  SetFocus(w.buttons[0]);
  if (diagnostics_enabled()) {
    POINT origin{0, 0};
    ClientToScreen(w.hwnd, &origin);
    std::fprintf(stderr, "[keys] window client-origin=%ld,%ld\n", origin.x, origin.y);
    std::fflush(stderr);
  }

  run_modal(w);

  key_config_closed(host.play);
  if (owner != nullptr) EnableWindow(owner, TRUE);
  SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, 0);
  DestroyWindow(w.hwnd);
  if (w.font != nullptr) DeleteObject(w.font);
  focus_game_window(host);
  SDL_PumpEvents();
}
