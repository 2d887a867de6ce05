// Error and message boxes as Win32 message boxes (MessageBoxW), owned by the host window.
#include <SDL.h>

#include "hosts/sdl/audio_output.h"
#include "hosts/sdl/shell.h"
#include "hosts/sdl/frontend.h"
#include "hosts/win32/host_window_win32.h"
#include "hosts/sdl/sdl_host.h"
#include "ui/menus/menu_state.h"

namespace {

// Any other style gets 0, which shows a box without an icon.
UINT icon_of(MessageStyle style) {
  switch (style) {
    case MessageStyle::Error: return MB_ICONERROR;
    case MessageStyle::Information: return MB_ICONINFORMATION;
    default: return 0;
  }
}

void message_box(HWND owner, const std::string& caption, const std::string& text, UINT icon) {
  // Without an owner there is no window to disable or to appear above, so the box is made task
  // modal and brought to the foreground. The converted strings live until the call returns.
  MessageBoxW(owner, utf8_to_utf16(text).c_str(), utf8_to_utf16(caption).c_str(),
              MB_OK | icon | (owner == nullptr ? MB_SETFOREGROUND | MB_TASKMODAL : 0u));
}

}  // namespace

bool choose_video_driver() { return false; }  // Windows has one video driver

void system_message_box(uint32_t flags, SDL_Window*, const std::string& caption, const std::string& text) {
  // Tested from most to least severe: error and warning set together show the error icon.
  const UINT icon = (flags & SDL_MESSAGEBOX_ERROR) != 0         ? MB_ICONERROR
                    : (flags & SDL_MESSAGEBOX_WARNING) != 0     ? MB_ICONWARNING
                    : (flags & SDL_MESSAGEBOX_INFORMATION) != 0 ? MB_ICONINFORMATION
                                                                : 0u;
  message_box(nullptr, caption, text, icon);
}

// The box blocks until it is dismissed, so true is returned only after the user has closed it.
bool show_standalone_error_box(const std::string& caption, const std::string& text) {
  message_box(nullptr, caption, text, MB_ICONERROR);
  return true;
}

void show_startup_error(const std::string& caption, const std::string& text) {
  message_box(nullptr, caption, text, MB_ICONERROR);
}

void SdlHost::show_message(const std::string& caption, const std::string& text, MessageStyle style) {
  // Sound is silenced first because the box holds up this thread until it is closed; focus goes
  // back to the game afterwards.
  silence_for_modal(*this);
  message_box(dialog_owner(*this), caption, text, icon_of(style));
  focus_game_window(*this);
}
