// The Windows test build's hook (VTRN_GL_READBACK): proves that the OpenGL path presents the picture. After
// each screenshot, the next presented frame is read back from the back buffer just before the
// swap and written beside the screenshots as "readback_....png" (one picture pixel per scale
// step), for comparison with the screenshot. Wine cannot show an OpenGL child window on a
// virtual X server, so the frames are checked here instead of on the screen.
#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/presentation/png_writer.h"
#include "platform/local_time.h"
#include "hosts/sdl/sdl_host.h"

// Reads the frame about to be swapped and writes it as "readback_....png" when a screenshot was
// taken since the last call (last_screenshot holds Play::screenshot_message_until as last seen).
void gl_readback_before_swap(SdlHost& host, int64_t& last_screenshot) {
  if (!host.video.gl_active || host.video.window == nullptr || host.play.screenshot_message_until == last_screenshot) return;
  last_screenshot = host.play.screenshot_message_until;
  if (last_screenshot == 0) return;
  int w = 0;
  int h = 0;
  SDL_GL_GetDrawableSize(host.video.window, &w, &h);
  const int scale = host.play.settings.scale;
  if (w < kPictureWidth * scale || h < kPictureHeight * scale) return;
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  auto picture = std::make_unique<Picture>();
  const int x0 = (w - kPictureWidth * scale) / 2;
  const int y0 = (h - kPictureHeight * scale) / 2;
  for (int y = 0; y < kPictureHeight; ++y) {
    const int row = h - 1 - (y0 + y * scale);  // OpenGL rows run bottom-up
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(row) * static_cast<size_t>(w) +
                                static_cast<size_t>(x0 + x * scale)) * 4];
      picture->pixels[y * kPictureWidth + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  const std::tm local = local_time_of(std::time(nullptr));
  std::filesystem::path written;
  std::string error;
  write_screenshot(host.play.exe_dir / "screenshots", "readback", local, *picture, written, error);
}
