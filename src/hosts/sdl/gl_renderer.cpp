// OpenGL 1.1 presentation: one 256 x 256 texture drawn as one quad, scanlines as blended lines.
#include <SDL.h>
#include <SDL_opengl.h>

#include "board/board.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/shell.h"
#include "ui/presentation/picture.h"
#include "hosts/sdl/video.h"
#include "session/session.h"

namespace {

// Anything but Bilinear gives GL_NEAREST. The same value serves as minifying and magnifying
// filter, which works because neither choice needs mipmaps and the texture has only level 0.
GLint filter_of(const Settings& s) { return s.filter == Filter::Bilinear ? GL_LINEAR : GL_NEAREST; }

}  // namespace

// Creates the context, sets the state that stays fixed between frames and allocates the texture
// that gl_present refills. On false, whatever was already created stays in host.video, where
// gl_release finds it.
bool gl_setup(SdlHost& host) {
  host.video.gl_context = SDL_GL_CreateContext(host.video.window);
  if (host.video.gl_context == nullptr) return false;
  SDL_GL_MakeCurrent(host.video.window, host.video.gl_context);
  SDL_GL_SetSwapInterval(1);
  // The version string is null when no context is current, so this also catches a failed
  // SDL_GL_MakeCurrent.
  if (glGetString(GL_VERSION) == nullptr) return false;
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  if (texture == 0) return false;
  host.video.gl_texture = texture;
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter_of(host.play.settings));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter_of(host.play.settings));
  // The null pointer only reserves storage; gl_present writes the pixels with glTexSubImage2D.
  // OpenGL 1.1 needs power-of-two sides, hence a square larger than the picture.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  return glGetError() == GL_NO_ERROR;
}

void gl_present(SdlHost& host) {
  if (host.video.gl_context == nullptr || host.video.gl_texture == 0) return;
  const Settings& s = host.play.settings;
  int ow = 0;
  int oh = 0;
  SDL_GL_GetDrawableSize(host.video.window, &ow, &oh);
  const PictureRect r = output_picture_rect(host, ow, oh);

  glViewport(0, 0, ow, oh);
  // glClear ignores the viewport, so the bars around the picture turn black as well.
  glClear(GL_COLOR_BUFFER_BIT);
  // With oh = 600, r.y = 30 and r.h = 560, the lower edge is 600 - 30 - 560 = 10.
  glViewport(r.x, oh - r.y - r.h, r.w, r.h);  // OpenGL counts rows from the bottom
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  extract_picture(host.play.session->board().frame_buffer, host.video.picture);
  uint8_t* out = host.video.upload;
  // Each pixel holds red in bits 16 to 23, then green, then blue: 0x123456 becomes the bytes 12 34
  // 56 in hex.
  for (uint32_t c : host.video.picture.pixels) {
    *out++ = static_cast<uint8_t>(c >> 16);
    *out++ = static_cast<uint8_t>(c >> 8);
    *out++ = static_cast<uint8_t>(c);
  }
  glBindTexture(GL_TEXTURE_2D, host.video.gl_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter_of(s));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter_of(s));
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kPictureWidth, kPictureHeight, GL_RGB, GL_UNSIGNED_BYTE, host.video.upload);

  const bool bilinear = s.filter == Filter::Bilinear;
  // Bilinear sampling is pulled in by half a texel (0.5 / 256) so the edges do not mix in the
  // border or the unused rows below the picture. The picture ends at 224 / 256 = 0.875, or 223.5 /
  // 256 = 0.873046875 with the inset.
  const float s0 = bilinear ? 0.001953125f : 0.0f;
  const float t0 = s0;
  const float s1 = bilinear ? 0.998046875f : 1.0f;
  const float t1 = bilinear ? 0.873046875f : 0.875f;
  glEnable(GL_TEXTURE_2D);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(s0, t0);
  glVertex2f(-1.0f, 1.0f);
  glTexCoord2f(s1, t0);
  glVertex2f(1.0f, 1.0f);
  glTexCoord2f(s1, t1);
  glVertex2f(1.0f, -1.0f);
  glTexCoord2f(s0, t1);
  glVertex2f(-1.0f, -1.0f);
  glEnd();
  // With texturing off, the scanlines take the flat colour set by glColor4f.
  glDisable(GL_TEXTURE_2D);

  const int scanline = shown_scanline(s.scanline, r.h);
  if (scanline == 25 || scanline == 50) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, scanline == 25 ? 0.25f : 0.5f);
    glBegin(GL_LINES);
    if (r.h > 1) {
      for (int i = 1; i < r.h; i += 2) {
        // The half aims each line at the centre of its pixel row. With r.h = 4, rows 1 and 3 give
        // y = 0.25 and -0.75.
        const float y = 1.0f - (static_cast<float>(i) + 0.5f) * 2.0f / static_cast<float>(r.h);
        glVertex2f(-1.0f, y);
        glVertex2f(1.0f, y);
      }
    }
    glEnd();
    glDisable(GL_BLEND);
  }
  // The menu may cover the whole window, so the picture's viewport is undone first, and it must be
  // drawn before the swap.
  glViewport(0, 0, ow, oh);
  draw_menu(host);
  SDL_GL_SwapWindow(host.video.window);
}

// Texture deletion acts on the current context, so the context is made current first and deleted
// last. The fields are cleared even when there was nothing to free, so a repeated call finds no
// stale handle.
void gl_release(SdlHost& host) {
  if (host.video.gl_context != nullptr) {
    if (host.video.window != nullptr) SDL_GL_MakeCurrent(host.video.window, host.video.gl_context);
    if (host.video.gl_texture != 0) {
      const GLuint texture = host.video.gl_texture;
      glDeleteTextures(1, &texture);
    }
    SDL_GL_DeleteContext(host.video.gl_context);
  }
  host.video.gl_texture = 0;
  host.video.gl_context = nullptr;
  host.video.window_surface = nullptr;
}
