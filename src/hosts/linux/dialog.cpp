// Error boxes through SDL's simple message box.
#include "hosts/sdl/shell.h"

#include <SDL.h>

#include <cstdlib>

#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/frontend.h"
#include "hosts/linux/imgui_layer.h"
#include "ui/text/english_fallback.h"

// Must run before SDL's video starts, since the hint is read then. True means that neither a
// driver choice nor a Wayland or X11 display was found in the environment.
bool choose_video_driver() {
  if (std::getenv("SDL_VIDEODRIVER") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) return false;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return std::getenv("DISPLAY") == nullptr;
}

void system_message_box(uint32_t flags, SDL_Window* window, const std::string& caption,
                        const std::string& text) {
  // Fails fast (and shows nothing) when there is no display to open.
  if (korean_font_installed()) {
    // The original text is used only if a candidate Korean font file exists.
    SDL_ShowSimpleMessageBox(flags, caption.c_str(), text.c_str(), window);
    return;
  }
  SDL_ShowSimpleMessageBox(flags, english_fallback(caption).c_str(), english_fallback(text).c_str(),
                           window);
}

void show_startup_error(const std::string& caption, const std::string& text) {
  if (show_standalone_error_box(caption, text)) return;
  // Reached when our own window could not be shown; there is no parent window to pass.
  system_message_box(SDL_MESSAGEBOX_ERROR, nullptr, caption, text);
}
