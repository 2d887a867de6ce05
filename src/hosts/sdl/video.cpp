// Creating and releasing the video output, with the OpenGL-to-software fallback.
#include "platform/diagnostics.h"
#include "hosts/sdl/video.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "ui/run/actions.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/shell.h"
#include "ui/presentation/picture.h"
#include "session/session.h"
#include "ui/run/status.h"

namespace {

// Creates the SDL window for the current settings; windowed mode reserves the menu bar above the picture.
SDL_Window* create_window(SdlHost& host, bool opengl) {
  const Settings& s = host.play.settings;
  const int w = kPictureWidth * s.scale;
  // At scale 3 with a 20-pixel menu bar the window is 3 * kPictureHeight + 20 high; fullscreen
  // reserves nothing for the bar.
  const int h = kPictureHeight * s.scale + (s.fullscreen ? 0 : host.video.menu_bar_height);
  const Uint32 menu_flags = menu_window_flags(host);
  // SDL_WINDOW_SHOWN is added only when the menu layer does not ask for a hidden window, so the
  // two opposite flags never meet.
  Uint32 flags = (menu_flags & SDL_WINDOW_HIDDEN) != 0 ? menu_flags : SDL_WINDOW_SHOWN | menu_flags;
  if (opengl) flags |= SDL_WINDOW_OPENGL;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const std::string title = current_window_title(host.play);
  return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
}

// Has to run before create_window: SDL uses these attributes when it creates the OpenGL window and
// its context.
void set_gl_attributes() {
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
}

// The software path on a new window; false (window released) on failure with msg printed.
bool start_software(SdlHost& host, const char* failure_format) {
  // failure_format goes to fprintf as the format, so it must hold exactly one %s for the SDL error
  // text.
  host.video.window = create_window(host, false);
  if (host.video.window == nullptr) {
    std::fprintf(stderr, failure_format, SDL_GetError());
    return false;
  }
  host.video.window_surface = SDL_GetWindowSurface(host.video.window);
  if (host.video.window_surface == nullptr) {
    // Copied before the teardown, whose own SDL calls may replace the error text.
    const std::string reason = SDL_GetError();
    teardown_video(host);
    std::fprintf(stderr, failure_format, reason.c_str());
    return false;
  }
  host.video.gl_active = false;
  return true;
}

void print_geometry(SdlHost& host) {
  int sw = 0;
  int sh = 0;
  SDL_GetWindowSize(host.video.window, &sw, &sh);
  int dw = 0;
  int dh = 0;
  if (host.video.gl_active) {
    SDL_GL_GetDrawableSize(host.video.window, &dw, &dh);
  } else if (host.video.window_surface != nullptr) {
    dw = host.video.window_surface->w;
    dh = host.video.window_surface->h;
  }
  // The SDL window is the top-level window here: there is no host window.
  if (!diagnostics_enabled()) return;
  std::fprintf(stderr, "[video] host-client=%dx%d child-client=%dx%d SDL=%dx%d drawable=%dx%d target=%dx%d\n", 0,
               0, sw, sh, sw, sh, dw, dh, kPictureWidth * host.play.settings.scale, kPictureHeight * host.play.settings.scale);
}

}  // namespace

bool init_video(SdlHost& host) {
  // Releases the previous window first, so the same call serves the first start and every later
  // re-creation.
  teardown_video(host);
  if (host.play.settings.renderer == Renderer::OpenGL) {
    set_gl_attributes();
    host.video.window = create_window(host, true);
    // gl_setup runs only when there is a window; either failure takes the fallback below.
    const bool ok = host.video.window != nullptr && gl_setup(host);
    if (ok) {
      SDL_GL_MakeCurrent(host.video.window, host.video.gl_context);
      host.video.gl_active = true;
    } else {
      std::string reason = SDL_GetError();
      if (reason.empty()) reason = "OpenGL context/texture initialization failed.";
      std::fprintf(stderr, "OpenGL renderer failed: %s\n", reason.c_str());
      // The window was created for OpenGL, so it is dropped and start_software makes a new one
      // without that flag.
      teardown_video(host);
      if (!start_software(host, "SDL2 software fallback failed: %s\n")) return false;
      // Changed and saved only once the software path works: the next start then goes straight to
      // it, while a failure of both paths leaves the setting at OpenGL.
      host.play.settings.renderer = Renderer::Software;
      host.play.settings.save();
      host.show_message("OpenGL renderer",
                        "OpenGL initialization failed.\n\nSoftware renderer will be used instead.\n\n" + reason, MessageStyle::Error);
    }
  } else if (!start_software(host, "SDL2 window/surface creation failed: %s\n")) {
    return false;
  }
  print_geometry(host);
  update_window_title(host.play);
  // Comes after gl_active and the window are settled, and before present_frame, which already
  // draws the menu on the software path.
  menu_video_created(host);
  refresh_menu_checks(host.play);
  present_frame(host);
  return true;
}

void teardown_video(SdlHost& host) {
  // The menu layer lets go first, while the window and context still exist; with neither there is
  // nothing for it to release.
  if (host.video.window != nullptr || host.video.gl_context != nullptr) menu_video_releasing(host);
  gl_release(host);
  // The surface belongs to the window, so it is only forgotten here and never freed separately.
  host.video.window_surface = nullptr;
  if (host.video.window != nullptr) SDL_DestroyWindow(host.video.window);
  host.video.window = nullptr;
  host.video.gl_active = false;
}

void present_frame(SdlHost& host) {
  if (host.video.window == nullptr || host.play.session == nullptr) return;
  if (host.video.gl_active) {
    gl_present(host);
  } else {
    software_present(host);
  }
}

PictureRect output_picture_rect(const SdlHost& host, int ow, int oh) {
  const Settings& s = host.play.settings;
  const int top = s.fullscreen ? 0 : host.video.menu_bar_height;
  int w = ow;
  int h = oh - top;
  if (!s.fullscreen) {
    // Takes off only the width the window really gained, at most spare_width. With a picture 768
    // wide and 150 spare, an output of 868 gives 868 - 100 = 768, and one of 1000 gives 1000 - 150
    // = 850. An output narrower than the picture loses nothing. The spare sizes must not be
    // negative, as std::clamp needs its lower bound not above the upper.
    w -= std::clamp(w - kPictureWidth * s.scale, 0, host.video.spare_width);
    h -= std::clamp(h - kPictureHeight * s.scale, 0, host.video.spare_height);
  }
  PictureRect r = picture_rect(w, h, s.scale, s.fullscreen);
  // picture_rect worked in the area below the menu bar; this moves the result back to output
  // coordinates.
  r.y += top;
  return r;
}
