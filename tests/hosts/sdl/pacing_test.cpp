// Frame pacing on an injected clock: steady grid, catch-up after a short stall, resync after a long one.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/sdl/pacing.h"

namespace {

// A clock that only moves when the loop works or sleeps.
struct FakeClock {
  int64_t now = 1'000'000'000;
  std::vector<int64_t> sleeps;
  static int64_t read(void* self) { return static_cast<FakeClock*>(self)->now; }
  static void sleep(void* self, int64_t ns) {
    auto* c = static_cast<FakeClock*>(self);
    c->sleeps.push_back(ns);
    c->now += ns;
  }
  PacingClock clock() { return PacingClock{read, sleep, this}; }
};

// Runs frames taking work_ns each; returns the clock readings at the end of each frame.
std::vector<int64_t> run_frames(FakeClock& fake, int64_t& deadline, int frames, int64_t work_ns) {
  std::vector<int64_t> ends;
  for (int i = 0; i < frames; ++i) {
    fake.now += work_ns;
    deadline = pace_frame(deadline, fake.clock());
    ends.push_back(fake.now);
  }
  return ends;
}

TEST(Pacing, HoldsTheGridOver600Frames) {
  FakeClock fake;
  const int64_t start = fake.now;
  int64_t deadline = start;
  run_frames(fake, deadline, 600, 3'000'000);
  EXPECT_EQ(deadline, start + 600 * kFramePeriodNs);
  EXPECT_EQ(fake.now, start + 600 * kFramePeriodNs);
  const double fps = 600.0 / (static_cast<double>(fake.now - start) / 1e9);
  EXPECT_NEAR(fps, 60.10, 0.05);
  for (int64_t s : fake.sleeps) EXPECT_EQ(s, kFramePeriodNs - 3'000'000);
}

TEST(Pacing, ShortStallRunsBackToBackUntilOnTheGrid) {
  FakeClock fake;
  int64_t deadline = fake.now;
  const int64_t grid0 = deadline;
  run_frames(fake, deadline, 3, 2'000'000);
  fake.sleeps.clear();
  // One frame ends 30 ms after its deadline.
  fake.now += kFramePeriodNs + 30'000'000;
  deadline = pace_frame(deadline, fake.clock());
  EXPECT_EQ(deadline, grid0 + 4 * kFramePeriodNs);  // still on the grid, no restart
  EXPECT_TRUE(fake.sleeps.empty());
  // Frames of 2 ms each: 30 ms late is worked off in two back-to-back frames, then sleeping resumes.
  int back_to_back = 0;
  while (fake.sleeps.empty()) {
    fake.now += 2'000'000;
    deadline = pace_frame(deadline, fake.clock());
    if (fake.sleeps.empty()) ++back_to_back;
  }
  EXPECT_EQ(back_to_back, 2);
  EXPECT_EQ((deadline - grid0) % kFramePeriodNs, 0);
  EXPECT_EQ(fake.now, deadline);
}

TEST(Pacing, LongStallRestartsTheScheduleWithoutBurst) {
  FakeClock fake;
  int64_t deadline = fake.now;
  run_frames(fake, deadline, 2, 2'000'000);
  fake.sleeps.clear();
  fake.now += kFramePeriodNs + 100'000'000;  // 100 ms after the deadline
  const int64_t stalled_at = fake.now;
  deadline = pace_frame(deadline, fake.clock());
  EXPECT_EQ(deadline, stalled_at);  // the schedule restarts from now
  // The very next frame sleeps again: no burst of catch-up frames.
  fake.now += 2'000'000;
  deadline = pace_frame(deadline, fake.clock());
  ASSERT_EQ(fake.sleeps.size(), 1u);
  EXPECT_EQ(fake.sleeps[0], kFramePeriodNs - 2'000'000);
  EXPECT_EQ(deadline, stalled_at + kFramePeriodNs);
}

TEST(Pacing, LateByExactlyFourPeriodsStillCatchesUp) {
  FakeClock fake;
  int64_t deadline = fake.now;
  fake.now += kFramePeriodNs + kResyncThresholdNs;
  EXPECT_EQ(pace_frame(deadline, fake.clock()), deadline + kFramePeriodNs);
  fake.now = deadline + kFramePeriodNs + kResyncThresholdNs + 1;
  EXPECT_EQ(pace_frame(deadline, fake.clock()), fake.now);
}

TEST(Pacing, PresentingIsSkippedOnlyWhileAWholePeriodBehindAndAtMostFiveInARow) {
  struct Case {
    int64_t late_ns;
    int skipped_before;
    bool present;
    int skipped_after;
  };
  const Case cases[] = {
      {0, 0, true, 0},
      {kFramePeriodNs, 0, true, 0},       // one period late is still on time for the next
      {kFramePeriodNs + 1, 0, false, 1},
      {3 * kFramePeriodNs, 4, false, 5},
      {3 * kFramePeriodNs, kMaxSkippedPresents, true, 0},
      {1000, 3, true, 0},                 // caught up: shown, and the count starts over
  };
  for (const Case& c : cases) {
    int skipped = c.skipped_before;
    EXPECT_EQ(should_present(5'000'000'000 + c.late_ns, 5'000'000'000, skipped), c.present) << c.late_ns;
    EXPECT_EQ(skipped, c.skipped_after) << c.late_ns;
  }
}

// A loop whose presentation costs more than a frame period (a starved or slow machine) still
// emulates about 60 frames a second, so the sound keeps its pace, and shows at least a sixth of them.
TEST(Pacing, SlowPresentationKeepsTheEmulationOnPace) {
  FakeClock fake;
  int64_t deadline = fake.now;
  int skipped = 0;
  int emulated = 0;
  int shown = 0;
  const int64_t end = fake.now + 10'000'000'000;  // ten seconds
  while (fake.now < end) {
    fake.now += 1'000'000;  // emulation: 1 ms
    ++emulated;
    if (should_present(fake.now, deadline, skipped)) {
      fake.now += 25'000'000;  // presentation: 25 ms
      ++shown;
    }
    deadline = pace_frame(deadline, fake.clock());
  }
  EXPECT_GT(emulated, 590);
  EXPECT_GE(shown, emulated / (kMaxSkippedPresents + 1));
}

}  // namespace
