// Hiding the resting mouse pointer in fullscreen.
#include "hosts/sdl/pointer_idle.h"

#include <SDL.h>

#include <cstdio>

#include "platform/diagnostics.h"

bool pointer_should_hide(PointerIdle& idle, int x, int y, bool fullscreen, int64_t now_ns) {
  const bool moved = x != idle.x || y != idle.y;
  idle.x = x;
  idle.y = y;
  if (moved || (fullscreen && !idle.was_fullscreen)) idle.last_motion_ns = now_ns;
  idle.was_fullscreen = fullscreen;
  return fullscreen && now_ns - idle.last_motion_ns >= kPointerIdleNs;
}

void update_pointer(PointerIdle& idle, bool fullscreen, int64_t now_ns) {
  int x = 0;
  int y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  const bool hide = pointer_should_hide(idle, x, y, fullscreen, now_ns);
  if (hide == idle.hidden) return;
  idle.hidden = hide;
  SDL_ShowCursor(hide ? SDL_DISABLE : SDL_ENABLE);
  // A diagnostic line for the automated tests (the pointer itself cannot be read from outside).
  if (diagnostics_enabled()) {
    std::fprintf(stderr, "[pointer] %s\n", hide ? "hidden" : "shown");
    std::fflush(stderr);
  }
}
