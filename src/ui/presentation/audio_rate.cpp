// Queue depth control, its adaptive target and the resampler behind it.
#include "ui/presentation/audio_rate.h"

#include <algorithm>
#include <cmath>

#include "board/board.h"

AudioRateControl::AudioRateControl() {
  // Room for a whole primed queue at the highest target plus one resampled frame: nothing is
  // allocated per frame.
  block.reserve(kAudioTargetLadder[kAudioTargetSteps - 1] + 2048);
}

void resample_block(AudioRateControl& control, const int16_t* samples, size_t count, double factor,
                    std::vector<int16_t>& out) {
  if (count == 0) return;
  const double step = 1.0 / factor;
  const double end = static_cast<double>(count);
  double position = control.position;
  while (position < end) {
    // Between input sample i - 1 (the previous block's last for i = 0) and input sample i.
    const size_t i = static_cast<size_t>(position);
    const double fraction = position - static_cast<double>(i);
    const double a = i == 0 ? control.previous : samples[i - 1];
    const double b = samples[i];
    out.push_back(static_cast<int16_t>(std::lround(a + fraction * (b - a))));
    position += step;
  }
  control.position = position - end;
  control.previous = samples[count - 1];
}

void request_audio_prime(AudioRateControl& control) { control.prime_pending = true; }

void set_audio_pull_size(AudioRateControl& control, uint32_t samples) {
  control.pull_samples = samples == 0 ? kAudioDefaultPullSamples : samples;
}

uint32_t audio_backlog_limit(const AudioRateControl& control) {
  return control.target + kAudioBacklogMarginSamples;
}

int64_t audio_paced_frame_period(const AudioRateControl& control, int64_t nominal_ns) {
  return std::llround(static_cast<double>(nominal_ns) * control.pacing_scale);
}

int64_t audio_catch_up_ns(const AudioRateControl& control, int64_t minimum_ns) {
  if (control.last_block_primed) return 0;
  const int64_t lacking = control.target > control.last_depth ? control.target - control.last_depth : 0;
  return std::max(minimum_ns, lacking * 1'000'000'000 / kSampleRate);
}

namespace {

void set_target_step(AudioRateControl& control, int step, AudioTargetChange change) {
  control.target_step = step;
  control.target = kAudioTargetLadder[step];
  control.calm_frames = 0;
  control.last_change = change;
  control.min_target = std::min(control.min_target, control.target);
  control.max_target = std::max(control.max_target, control.target);
}

// After a break of elapsed_ns that the queue could not bridge: the first step whose target holds
// that long a break with a device pull to spare, and at least the next step up.
void raise_for_stall(AudioRateControl& control, int64_t elapsed_ns, AudioTargetChange change) {
  control.last_stall_ns = elapsed_ns;
  int step = std::min(control.target_step + 1, kAudioTargetSteps - 1);
  const double needed = static_cast<double>(elapsed_ns) * 48e-6 + static_cast<double>(control.pull_samples) / 2.0;
  while (step < kAudioTargetSteps - 1 && static_cast<double>(kAudioTargetLadder[step]) < needed) ++step;
  if (step != control.target_step) ++control.raises;
  set_target_step(control, step, change);
}

// Underruns and a nearly dry queue raise the target; a minute without either lowers it a step.
void adapt_target(AudioRateControl& control, uint32_t queued_samples, int64_t elapsed_ns) {
  control.last_change = AudioTargetChange::none;
  if (control.prime_pending) return;
  const bool own_wait = elapsed_ns > kAudioLongestStallNs;  // a dialog, a menu loop: not the machine
  if (queued_samples == 0) {
    if (own_wait) {
      control.prime_pending = true;
      return;
    }
    // The device ran dry since the last frame (a stall): start over from the new target depth.
    ++control.underruns;
    raise_for_stall(control, elapsed_ns, AudioTargetChange::raised_after_underrun);
    control.prime_pending = true;
    return;
  }
  if (queued_samples < kAudioLowWaterSamples && !own_wait &&
      control.frames > static_cast<uint64_t>(kAudioSettleFrames)) {
    raise_for_stall(control, elapsed_ns, AudioTargetChange::raised_after_low_queue);
    return;
  }
  if (++control.calm_frames >= kAudioCalmFrames && control.target_step > 0) {
    set_target_step(control, control.target_step - 1, AudioTargetChange::lowered);
    ++control.lowerings;
  }
}

// Depth statistics of settled play: after the first second, not while the queue follows a new
// target, and not on a block that primes.
void note_depth(AudioRateControl& control, uint32_t queued_samples) {
  if (control.frames <= static_cast<uint64_t>(kAudioSettleFrames)) return;
  if (control.calm_frames < kAudioTargetSettleFrames && control.max_target != kAudioTargetLadder[0]) return;
  control.min_depth = std::min(control.min_depth, queued_samples);
  control.max_depth = std::max(control.max_depth, queued_samples);
  const int32_t offset = static_cast<int32_t>(queued_samples) - static_cast<int32_t>(control.target);
  control.min_offset = std::min(control.min_offset, offset);
  control.max_offset = std::max(control.max_offset, offset);
}

}  // namespace

const std::vector<int16_t>& prepare_audio_block(AudioRateControl& control, const int16_t* samples, size_t count,
                                                uint32_t queued_samples, int64_t elapsed_ns) {
  control.block.clear();
  if (count == 0) return control.block;
  ++control.frames;
  control.min_pacing = std::min(control.min_pacing, control.pacing_scale);
  control.max_pacing = std::max(control.max_pacing, control.pacing_scale);
  adapt_target(control, queued_samples, elapsed_ns);
  control.last_block_primed = control.prime_pending;
  control.last_depth = queued_samples;
  if (control.prime_pending) {
    // Pad with the block's first sample, so the wave starts without a step, and restart the
    // resampler on it.
    ++control.primes;
    control.prime_pending = false;
    if (queued_samples < control.target) control.block.assign(control.target - queued_samples, samples[0]);
    control.previous = samples[0];
    control.position = 0.0;
    control.smoothed_depth = control.target;
  } else {
    note_depth(control, queued_samples);
    // The depth read just before queueing swings by up to a device buffer between frames:
    // steer on its average over about a third of a second.
    control.smoothed_depth += (static_cast<double>(queued_samples) - control.smoothed_depth) * 0.05;
  }
  // More samples per second when the queue is below the target, fewer above it: a correction
  // proportional to the depth error plus the built-up long-term one (the clocks' difference).
  // The short-term part is heard, as resampling by at most +-0.5 %; the long-term part and what
  // the short-term part needs beyond that go to the frame pacing, so the game follows the
  // device's clock and its pitch stays exact. While the correction is at its limit (the queue
  // following a new target) the long-term part stands still, so it does not overshoot once the
  // queue is there.
  const double error = (control.smoothed_depth - control.target) / 960.0;
  const double limit = kAudioMaxRateChange + kAudioMaxPacingChange;
  const double proportional = -kAudioProportionalGain * error;
  const double integral = std::clamp(control.integral - kAudioIntegralGain * error, -limit, limit);
  if (std::fabs(integral + proportional) <= limit) control.integral = integral;
  const double wanted = std::clamp(control.integral + proportional, -limit, limit);
  const double resampled = std::clamp(proportional, -kAudioMaxRateChange, kAudioMaxRateChange);
  control.pacing_scale = 1.0 - (wanted - resampled);
  const double factor = 1.0 + resampled;
  control.min_factor = std::min(control.min_factor, factor);
  control.max_factor = std::max(control.max_factor, factor);
  resample_block(control, samples, count, factor, control.block);
  return control.block;
}
