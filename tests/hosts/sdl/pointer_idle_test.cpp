// The fullscreen pointer: hidden after two seconds at rest, shown on motion and out of fullscreen.
#include "hosts/sdl/pointer_idle.h"

#include <gtest/gtest.h>

namespace {

constexpr int64_t kMs = 1'000'000;

struct Step {
  int64_t at_ms;
  int x;
  int y;
  bool fullscreen;
  bool hidden;  // expected
};

TEST(PointerIdle, HidesAfterTwoSecondsAtRestInFullscreenOnly) {
  const Step steps[] = {
      {0, 10, 10, false, false},      // a window: never hidden
      {5000, 10, 10, false, false},   //   however long the pointer rests
      {6000, 10, 10, true, false},    // fullscreen begins: the two seconds start now
      {7999, 10, 10, true, false},    //   not yet
      {8000, 10, 10, true, true},     //   two seconds at rest: hidden
      {9000, 11, 10, true, false},    // a motion shows it
      {10999, 11, 10, true, false},   //   and starts the two seconds again
      {11000, 11, 10, true, true},    //   hidden again
      {11500, 11, 10, false, false},  // out of fullscreen: shown
  };
  PointerIdle idle;
  for (const Step& s : steps) {
    EXPECT_EQ(pointer_should_hide(idle, s.x, s.y, s.fullscreen, s.at_ms * kMs), s.hidden) << "at " << s.at_ms << " ms";
  }
}

}  // namespace
