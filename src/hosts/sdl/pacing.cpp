// Frame pacing.
#include "hosts/sdl/pacing.h"

#include "platform/clock.h"

namespace {
int64_t system_now(void*) { return monotonic_now_ns(); }
void system_sleep(void*, int64_t duration) { sleep_for_ns(duration); }
}  // namespace

PacingClock system_pacing_clock() { return PacingClock{system_now, system_sleep, nullptr}; }

bool should_present(int64_t now, int64_t deadline, int& skipped) {
  if (now - deadline > kFramePeriodNs && skipped < kMaxSkippedPresents) {
    ++skipped;
    return false;
  }
  skipped = 0;
  return true;
}

int64_t pace_frame(int64_t deadline, const PacingClock& clock, int64_t period_ns, int64_t resync_ns) {
  const int64_t target = deadline + period_ns;
  const int64_t now = clock.now_ns(clock.context);
  if (now < target) {
    const int64_t again = clock.now_ns(clock.context);
    // The sleep is measured from the fresher reading, and the return value is the grid point, so
    // oversleeping does not add up over frames.
    if (again < target) clock.sleep_ns(clock.context, target - again);
    return target;
  }
  // With a 66.56 ms limit, a frame 20 ms late keeps the grid, while one 80 ms late starts a new
  // grid at now.
  return now - target > resync_ns ? now : target;
}
