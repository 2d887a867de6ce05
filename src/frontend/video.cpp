// Creating and releasing the video output, with the OpenGL-to-software fallback.
#include "frontend/video.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "frontend/actions.h"
#include "frontend/app_state.h"
#include "frontend/dialog.h"
#include "frontend/menu_hooks.h"
#include "frontend/picture.h"

namespace {

// Creates the SDL window for the current settings; windowed mode reserves the menu bar above the picture.
SDL_Window* create_window(App& app, bool opengl) {
  const Settings& s = app.settings;
  const int w = kPictureWidth * s.scale;
  // The menu bar's height is added to the window, so the picture below it keeps its full scaled
  // height; fullscreen adds nothing.
  const int h = kPictureHeight * s.scale + (s.fullscreen ? 0 : app.menu_bar_height);
  const Uint32 menu_flags = menu_window_flags(app);
  // HIDDEN and SHOWN exclude each other, so SHOWN is added only when the menu flags don't ask for
  // a hidden window.
  Uint32 flags = (menu_flags & SDL_WINDOW_HIDDEN) != 0 ? menu_flags : SDL_WINDOW_SHOWN | menu_flags;
  if (opengl) flags |= SDL_WINDOW_OPENGL;
  if (s.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  const std::string title = current_window_title(app);
  return SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
}

// SDL reads these attributes while it creates the window and the context, so init_video calls this
// before create_window. A depth size of 0 asks for no depth buffer.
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
bool start_software(App& app, const char* failure_format) {
  app.sdl_window = create_window(app, false);
  if (app.sdl_window == nullptr) {
    std::fprintf(stderr, failure_format, SDL_GetError());
    return false;
  }
  app.window_surface = SDL_GetWindowSurface(app.sdl_window);
  if (app.window_surface == nullptr) {
    // The text is copied first: SDL_GetError returns a shared buffer that the SDL calls in
    // teardown_video may overwrite.
    const std::string reason = SDL_GetError();
    // The window already exists here, so menu_video_releasing runs for a window that
    // menu_video_created has not been told about.
    teardown_video(app);
    std::fprintf(stderr, failure_format, reason.c_str());
    return false;
  }
  app.gl_active = false;
  return true;
}

void print_geometry(App& app) {
  int sw = 0;
  int sh = 0;
  SDL_GetWindowSize(app.sdl_window, &sw, &sh);
  int dw = 0;
  int dh = 0;
  // The drawable size can differ from the window size on high-DPI displays, so it is read from
  // whichever path is active.
  if (app.gl_active) {
    SDL_GL_GetDrawableSize(app.sdl_window, &dw, &dh);
  } else if (app.window_surface != nullptr) {
    dw = app.window_surface->w;
    dh = app.window_surface->h;
  }
  // The SDL window is the top-level window here: there is no host window.
  std::fprintf(stderr, "[video] host-client=%dx%d child-client=%dx%d SDL=%dx%d drawable=%dx%d target=%dx%d\n", 0,
               0, sw, sh, sw, sh, dw, dh, kPictureWidth * app.settings.scale, kPictureHeight * app.settings.scale);
}

}  // namespace

// Tearing down first lets this run again over a working output, as switch_renderer does. Both
// renderers end in the same closing steps; a return of true can also mean that the fallback
// changed settings.renderer to Software.
bool init_video(App& app) {
  teardown_video(app);
  if (app.settings.renderer == Renderer::OpenGL) {
    set_gl_attributes();
    app.sdl_window = create_window(app, true);
    // gl_setup runs only when the window exists; failure of either one leads to the same fallback.
    const bool ok = app.sdl_window != nullptr && gl_setup(app);
    if (ok) {
      SDL_GL_MakeCurrent(app.sdl_window, app.gl_context);
      app.gl_active = true;
    } else {
      // Copied before the teardown and the software start, since the dialog below still needs this
      // text. It is empty when the failing step left no SDL error.
      std::string reason = SDL_GetError();
      if (reason.empty()) reason = "OpenGL context/texture initialization failed.";
      std::fprintf(stderr, "OpenGL renderer failed: %s\n", reason.c_str());
      // The failed window was created for OpenGL; the software path draws through a window surface
      // and needs a new window without that flag.
      teardown_video(app);
      if (!start_software(app, "SDL2 software fallback failed: %s\n")) return false;
      // Changed only once the software path works, so later init_video calls go straight to it; if
      // it fails too, the setting stays at OpenGL.
      app.settings.renderer = Renderer::Software;
      app.settings.save();
      show_error_dialog(app, "OpenGL renderer",
                        "OpenGL initialization failed.\n\nSoftware renderer will be used instead.\n\n" + reason);
    }
  } else if (!start_software(app, "SDL2 window/surface creation failed: %s\n")) {
    return false;
  }
  print_geometry(app);
  update_window_title(app);
  menu_video_created(app);
  refresh_menu_checks(app);
  // Draws at once, so a new window shows the current frame even while the game is paused.
  present_frame(app);
  return true;
}

// The order matters: the menu lets go while the window is still alive, the OpenGL objects go
// before their window, and the surface is only forgotten because SDL frees it with the window.
void teardown_video(App& app) {
  if (app.sdl_window != nullptr || app.gl_context != nullptr) menu_video_releasing(app);
  gl_release(app);
  app.window_surface = nullptr;
  if (app.sdl_window != nullptr) SDL_DestroyWindow(app.sdl_window);
  app.sdl_window = nullptr;
  app.gl_active = false;
}

void present_frame(App& app) {
  if (app.sdl_window == nullptr || app.board == nullptr) return;
  // gl_active tells which path was really set up; settings.renderer is only the request.
  if (app.gl_active) {
    gl_present(app);
  } else {
    software_present(app);
  }
}

void switch_renderer(App& app, Renderer renderer) {
  if (renderer == app.settings.renderer) return;
  const Renderer old_renderer = app.settings.renderer;
  // init_video reads the renderer from the settings, so the new value has to be stored before the
  // call.
  app.settings.renderer = renderer;
  if (!init_video(app)) {
    app.settings.renderer = old_renderer;
    init_video(app);
    show_error_dialog(app, "Renderer", "Failed to switch renderer.");
  }
  // The setting is read again instead of the argument: a request for OpenGL may have ended in
  // Software.
  post_notice(app, app.settings.renderer == Renderer::OpenGL ? kNoticeRendererOpenGL : kNoticeRendererSoftware);
  app.settings.save();
  refresh_menu_checks(app);
}
