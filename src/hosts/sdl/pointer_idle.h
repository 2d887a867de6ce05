// The mouse pointer in fullscreen: hidden after two seconds without motion, shown again when the
// mouse moves or the window leaves fullscreen.
#pragma once

#include <cstdint>

inline constexpr int64_t kPointerIdleNs = 2'000'000'000;

struct PointerIdle {
  int x = -1;                  // the pointer's position when last looked at
  int y = -1;
  int64_t last_motion_ns = 0;  // when it last moved (or fullscreen began)
  bool was_fullscreen = false;
  bool hidden = false;         // as last given to SDL
};

// Takes the pointer's position at now_ns; true when it is to be hidden (fullscreen and unmoved
// for kPointerIdleNs).
bool pointer_should_hide(PointerIdle& idle, int x, int y, bool fullscreen, int64_t now_ns);
// Looks at the pointer and hides or shows it through SDL when that changes.
void update_pointer(PointerIdle& idle, bool fullscreen, int64_t now_ns);
