// Frame pacing on the real monotonic clock: frames per second over 600 frames, with about 3 ms of
// work per frame, the worst lateness of a frame's end against its grid point, and how often the
// schedule had to restart (a wake-up more than four periods late; only on a heavily loaded machine).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "hosts/sdl/pacing.h"

namespace {

void spin_for_ns(int64_t duration) {
  const int64_t end = monotonic_now_ns() + duration;
  while (monotonic_now_ns() < end) {
  }
}

void BM_Pacing600Frames(benchmark::State& state) {
  const PacingClock clock = system_pacing_clock();
  for (auto _ : state) {
    const int64_t start = monotonic_now_ns();
    int64_t deadline = start;
    int64_t worst_late = 0;
    int resyncs = 0;
    for (int frame = 0; frame < 600; ++frame) {
      spin_for_ns(state.range(0));
      const int64_t previous = deadline;
      deadline = pace_frame(deadline, clock);
      if (deadline != previous + kFramePeriodNs) ++resyncs;
      worst_late = std::max(worst_late, monotonic_now_ns() - deadline);
    }
    const double seconds = static_cast<double>(monotonic_now_ns() - start) / 1e9;
    state.counters["fps"] = 600.0 / seconds;
    state.counters["worst_late_us"] = static_cast<double>(worst_late) / 1e3;
    state.counters["resyncs"] = resyncs;
  }
}
BENCHMARK(BM_Pacing600Frames)->Arg(0)->Arg(3'000'000)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
