// Queue depth control: the rate factor, the resampler, priming, and a simulated audio device whose
// clock runs faster or slower than the frame clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

#include "hosts/sdl/pacing.h"
#include "ui/presentation/audio_rate.h"

namespace {

// A depth held off the target: heard as resampling by at most 0.5 % (more samples below the
// target, fewer above), while the frames come sooner below it and later above it (the long-term
// part, and whatever the resampling cannot give).
TEST(AudioRate, DepthSteersTheFactorWithinHalfAPercentAndThePacingWithIt) {
  struct Case {
    uint32_t depth;  // measured queue depth, held for a while
    int direction;   // sign of the factor's change from 1 (and of the frame rate's)
  };
  const Case cases[] = {{kAudioTargetSamples, 0},        {kAudioTargetSamples - 200, 1}, {kAudioTargetSamples + 200, -1},
                        {kAudioTargetSamples - 1800, 1}, {kAudioTargetSamples + 2048, -1}};
  std::vector<int16_t> frame(799, 0);
  for (const Case& c : cases) {
    AudioRateControl control;
    prepare_audio_block(control, frame.data(), frame.size(), 0);  // primes
    size_t out = 0;
    for (int i = 0; i < 20; ++i) out = prepare_audio_block(control, frame.data(), frame.size(), c.depth).size();
    const double factor = static_cast<double>(out) / 799.0;
    const int64_t period = audio_paced_frame_period(control, 16'640'000);
    EXPECT_GE(control.min_factor, 1.0 - kAudioMaxRateChange) << c.depth;
    EXPECT_LE(control.max_factor, 1.0 + kAudioMaxRateChange) << c.depth;
    if (c.direction == 0) {
      EXPECT_NEAR(factor, 1.0, 1.5 / 799.0) << c.depth;
      EXPECT_EQ(period, 16'640'000) << c.depth;
    } else if (c.direction > 0) {
      EXPECT_GT(factor, 1.0) << c.depth;
      EXPECT_LT(period, 16'640'000) << c.depth;
    } else {
      EXPECT_LT(factor, 1.0) << c.depth;
      EXPECT_GT(period, 16'640'000) << c.depth;
    }
  }
}

// Blocks of a ramp cut like the board's frames (798 or 799 samples).
std::vector<std::vector<int16_t>> ramp_blocks(int blocks) {
  std::vector<std::vector<int16_t>> out;
  int value = -30000;
  for (int b = 0; b < blocks; ++b) {
    std::vector<int16_t> block(b % 4 == 0 ? 798 : 799);
    for (int16_t& s : block) {
      s = static_cast<int16_t>(value);
      value = value >= 30000 ? -30000 : value + 1;
    }
    out.push_back(block);
  }
  return out;
}

TEST(AudioRate, FactorOneGivesTheInputOneSampleLate) {
  AudioRateControl control;
  std::vector<int16_t> in;
  std::vector<int16_t> out;
  for (const auto& block : ramp_blocks(20)) {
    in.insert(in.end(), block.begin(), block.end());
    resample_block(control, block.data(), block.size(), 1.0, out);
  }
  ASSERT_EQ(out.size(), in.size());
  EXPECT_EQ(out[0], 0);  // the resampler starts from silence
  for (size_t i = 1; i < out.size(); ++i) ASSERT_EQ(out[i], in[i - 1]) << i;
}

TEST(AudioRate, ResampledStreamIsLongerOrShorterByTheFactorAndContinuous) {
  for (double factor : {0.995, 0.998, 1.003, 1.005}) {
    AudioRateControl control;
    size_t in_count = 0;
    std::vector<int16_t> out;
    for (const auto& block : ramp_blocks(300)) {
      in_count += block.size();
      resample_block(control, block.data(), block.size(), factor, out);
    }
    EXPECT_NEAR(static_cast<double>(out.size()), static_cast<double>(in_count) * factor, 1.0) << factor;
    // A ramp stays a ramp: each step is 1 / factor of an input step (rounded), across block joins too.
    for (size_t i = 3; i < out.size(); ++i) {  // out[0] and out[1] come from the silence before
      const int step = out[i] - out[i - 1];
      if (std::abs(step) > 100) continue;  // the ramp wraps around
      ASSERT_TRUE(step == 0 || step == 1 || step == 2) << factor << " at " << i << ": " << out[i - 1] << " "
                                                        << out[i];
    }
  }
}

TEST(AudioRate, PrimingPadsToTheTargetWithTheFirstSample) {
  AudioRateControl control;
  std::vector<int16_t> frame(799, 1234);
  frame[0] = 500;
  // Opening: the queue is empty.
  const std::vector<int16_t>& first = prepare_audio_block(control, frame.data(), frame.size(), 0);
  ASSERT_GE(first.size(), kAudioTargetSamples + 795);
  for (uint32_t i = 0; i < kAudioTargetSamples; ++i) ASSERT_EQ(first[i], 500) << i;
  EXPECT_EQ(control.primes, 1u);
  // Steady play: no padding.
  EXPECT_LE(prepare_audio_block(control, frame.data(), frame.size(), 1900).size(), 804u);
  // A clear (sound toggled, reset, pause left) primes again, counting what is still queued.
  request_audio_prime(control);
  EXPECT_GE(prepare_audio_block(control, frame.data(), frame.size(), 400).size(), kAudioTargetSamples - 400 + 795);
  EXPECT_EQ(control.primes, 2u);
  EXPECT_EQ(control.underruns, 0u);
  // The queue found empty without a clear is an underrun: primed again too.
  EXPECT_GE(prepare_audio_block(control, frame.data(), frame.size(), 0).size(), kAudioTargetSamples + 795);
  EXPECT_EQ(control.underruns, 1u);
  EXPECT_EQ(control.primes, 3u);
}

// A device pulling 1,024-sample buffers from the queue on its own clock, and a main loop queueing
// each frame on the paced period with up to 8 ms of scheduling jitter: the depth stays near the
// target, the frame pacing follows the device's clock (SDL's disk writer runs about 1.2 % slow)
// and the sound keeps its pitch.
TEST(AudioRate, SimulatedDeviceClockDriftIsAbsorbedWithoutUnderruns) {
  for (double drift : {-0.012, -0.004, -0.001, 0.0, 0.001, 0.004, 0.012}) {
    AudioRateControl control;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(0.0, 0.008);
    const double pull_period = 1024.0 / (48000.0 * (1.0 + drift));
    size_t queued = 0;
    double next_pull = pull_period;
    double frame_time = 0.0;
    uint64_t sample_phase = 0;  // 798.72 samples a frame, as the board makes them
    int starved_pulls = 0;
    uint32_t min_depth = UINT32_MAX;
    uint32_t max_depth = 0;
    size_t late_in = 0;  // samples in and out over the last minute
    size_t late_out = 0;
    for (int frame = 0; frame < 60 * 180; ++frame) {
      const double now = frame_time + jitter(random);
      while (next_pull <= now) {
        if (next_pull > 0.1 && queued < 1024) ++starved_pulls;
        queued -= std::min<size_t>(queued, 1024);
        next_pull += pull_period;
      }
      const uint64_t next_phase = sample_phase + 79872;
      const size_t count = static_cast<size_t>(next_phase / 100 - sample_phase / 100);
      sample_phase = next_phase;
      std::vector<int16_t> block(count, 1000);
      const uint32_t depth = static_cast<uint32_t>(queued);
      if (frame > 60) {
        min_depth = std::min(min_depth, depth);
        max_depth = std::max(max_depth, depth);
      }
      const size_t produced = prepare_audio_block(control, block.data(), block.size(), depth).size();
      queued += produced;
      if (frame >= 60 * 120) {
        late_in += block.size();
        late_out += produced;
      }
      frame_time += static_cast<double>(audio_paced_frame_period(control, 16'640'000)) * 1e-9;
    }
    EXPECT_EQ(starved_pulls, 0) << drift;
    EXPECT_EQ(control.underruns, 0u) << drift;
    EXPECT_EQ(control.primes, 1u) << drift;
    EXPECT_EQ(control.max_target, kAudioTargetSamples) << drift;  // no stall, no raise
    EXPECT_GE(min_depth, 960u) << drift;   // 20 ms
    EXPECT_LE(max_depth, 3840u) << drift;  // 80 ms
    EXPECT_GE(control.min_factor, 1.0 - kAudioMaxRateChange) << drift;
    EXPECT_LE(control.max_factor, 1.0 + kAudioMaxRateChange) << drift;
    // The frame period follows the device's clock, and the sound keeps its pitch: over the last
    // minute the blocks came out as long as they went in, give or take 0.05 %.
    EXPECT_NEAR(control.pacing_scale, 1.0 / (1.0 + drift), 0.003) << drift;
    EXPECT_NEAR(static_cast<double>(late_out) / static_cast<double>(late_in), 1.0, 0.0005) << drift;
    std::printf("[audio-sim] drift %+.3f: depth %.1f-%.1f ms, factor %.4f-%.4f, pacing %.4f-%.4f\n", drift,
                min_depth / 48.0, max_depth / 48.0, control.min_factor, control.max_factor, control.min_pacing,
                control.max_pacing);
  }
}

// A device pulling 1,024-sample buffers on its own clock and a main loop as the program runs it
// (each frame takes 2 ms of work, then the pacer waits for the next grid point), held up now and
// then for stall_ms: the frames the stall held up are caught up as far as the queue's target
// reaches, and beyond that the pacer starts its grid again.
struct StalledRun {
  int underruns_seen_by_device = 0;  // stalls during which the device found the queue short
  int first_starved_stall = -1;      // the index of the first such stall
  uint32_t final_target = 0;
  AudioRateControl control;
};

struct SimClock {
  int64_t now = 0;
  static int64_t read(void* self) { return static_cast<SimClock*>(self)->now; }
  static void sleep(void* self, int64_t ns) { static_cast<SimClock*>(self)->now += ns; }
  PacingClock clock() { return PacingClock{read, sleep, this}; }
};

StalledRun run_with_stalls(double stall_ms, int stalls, double seconds_between, double seconds_after) {
  StalledRun run;
  AudioRateControl& control = run.control;
  std::mt19937 random(11);
  std::uniform_int_distribution<int64_t> jitter(0, 4'000'000);
  constexpr int64_t kSecond = 1'000'000'000;
  const int64_t pull_period = 1024 * kSecond / 48000;
  SimClock sim;
  size_t queued = 0;
  int64_t next_pull = pull_period;
  int64_t last_queue = -1;
  int64_t next_stall = 10 * kSecond;  // the first ten seconds are quiet
  const int64_t between = static_cast<int64_t>(seconds_between * 1e9);
  int stall_index = -1;
  int64_t stall_started = 0;
  bool starved_this_stall = false;
  uint64_t sample_phase = 0;
  std::vector<int16_t> block;
  int64_t deadline = 0;
  const int64_t end = 10 * kSecond + stalls * between + static_cast<int64_t>(seconds_after * 1e9);
  while (sim.now < end) {
    if (stall_index + 1 < stalls && sim.now >= next_stall) {
      ++stall_index;
      starved_this_stall = false;
      stall_started = sim.now;
      sim.now += static_cast<int64_t>(stall_ms * 1e6);
      next_stall += between;
    }
    const int64_t queue_time = sim.now + jitter(random);
    while (next_pull <= queue_time) {
      if (queued < 1024 && stall_index >= 0 && !starved_this_stall && next_pull > stall_started &&
          next_pull < stall_started + kSecond) {
        // The device found the queue short within a second of a stall: counted once per stall.
        starved_this_stall = true;
        ++run.underruns_seen_by_device;
        if (run.first_starved_stall < 0) run.first_starved_stall = stall_index;
      }
      queued -= std::min<size_t>(queued, 1024);
      next_pull += pull_period;
    }
    const uint64_t next_phase = sample_phase + 79872;
    block.assign(static_cast<size_t>(next_phase / 100 - sample_phase / 100), 1000);
    sample_phase = next_phase;
    const int64_t elapsed = last_queue < 0 ? 0 : queue_time - last_queue;
    last_queue = queue_time;
    queued += prepare_audio_block(control, block.data(), block.size(), static_cast<uint32_t>(queued), elapsed).size();
    EXPECT_LE(queued, audio_backlog_limit(control) + 2048u) << "the queue grew past its backlog bound";
    sim.now += 2'000'000;  // the frame's work
    deadline = pace_frame(deadline, sim.clock(), audio_paced_frame_period(control, kFramePeriodNs),
                          audio_catch_up_ns(control, kResyncThresholdNs));
  }
  run.final_target = control.target;
  return run;
}

// After the first stall of a size the target bridges it: the device never runs dry again in the
// later stalls of that size. The resampling stays within 0.5 % throughout.
TEST(AudioRate, TargetRisesAfterTheFirstStallSoTheNextOfThatSizeIsBridged) {
  for (double stall_ms : {60.0, 100.0, 140.0, 182.0, 200.0}) {
    const StalledRun run = run_with_stalls(stall_ms, 8, 5.0, 1.0);
    EXPECT_LE(run.underruns_seen_by_device, 1) << stall_ms << " ms";
    if (run.underruns_seen_by_device == 1) {
      EXPECT_EQ(run.first_starved_stall, 0) << stall_ms << " ms";
    }
    EXPECT_LE(run.control.underruns, 1u) << stall_ms << " ms";
    EXPECT_GE(run.control.max_target / 48.0, stall_ms) << stall_ms << " ms";
    EXPECT_GE(run.control.min_factor, 1.0 - kAudioMaxRateChange);
    EXPECT_LE(run.control.max_factor, 1.0 + kAudioMaxRateChange);
    std::printf("[audio-sim] stalls of %.0f ms: target %.0f-%.0f ms, %u underrun(s), %d stall(s) starved the device\n",
                stall_ms, run.control.min_target / 48.0, run.control.max_target / 48.0, run.control.underruns,
                run.underruns_seen_by_device);
  }
}

// Once the stalls stop the target comes back down a step a minute, to 40 ms, without priming the
// queue again (no padding, so no click) and without an underrun.
TEST(AudioRate, TargetComesBackDownStepByStepWithoutAClick) {
  const StalledRun run = run_with_stalls(182.0, 2, 5.0, 8 * 62.0);
  EXPECT_EQ(run.final_target, kAudioTargetSamples);
  EXPECT_GE(run.control.lowerings, 2u);
  EXPECT_LE(run.control.underruns, 1u);
  EXPECT_EQ(run.control.primes, 1u + run.control.underruns);  // the opening one and the stall's
  EXPECT_GE(run.control.min_factor, 1.0 - kAudioMaxRateChange);
  EXPECT_LE(run.control.max_factor, 1.0 + kAudioMaxRateChange);
}

// A break longer than any stall (a dialog the program waited in) primes the queue again but is
// no reason to raise the target; a short one that ran the queue dry is.
TEST(AudioRate, OwnLongWaitsPrimeWithoutRaisingTheTarget) {
  AudioRateControl control;
  std::vector<int16_t> frame(799, 7);
  prepare_audio_block(control, frame.data(), frame.size(), 0, 0);
  for (int i = 0; i < 100; ++i) prepare_audio_block(control, frame.data(), frame.size(), 1900, 16'640'000);
  prepare_audio_block(control, frame.data(), frame.size(), 0, 3'000'000'000);
  EXPECT_EQ(control.target, kAudioTargetSamples);
  EXPECT_EQ(control.underruns, 0u);
  EXPECT_EQ(control.primes, 2u);
  prepare_audio_block(control, frame.data(), frame.size(), 1900, 16'640'000);
  prepare_audio_block(control, frame.data(), frame.size(), 0, 120'000'000);
  EXPECT_EQ(control.underruns, 1u);
  EXPECT_GE(control.target, 120u * 48u);
  EXPECT_EQ(control.last_change, AudioTargetChange::raised_after_underrun);
}

}  // namespace
