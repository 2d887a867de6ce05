// Queue depth control and the resampler behind it.
#include "ui/audio_rate.h"

#include <algorithm>
#include <cmath>

AudioRateControl::AudioRateControl() {
  // Room for a whole primed queue plus one resampled frame: nothing is allocated per frame.
  block.reserve(kAudioTargetSamples + 2048);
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

int64_t audio_paced_frame_period(const AudioRateControl& control, int64_t nominal_ns) {
  return std::llround(static_cast<double>(nominal_ns) * control.pacing_scale);
}

const std::vector<int16_t>& prepare_audio_block(AudioRateControl& control, const int16_t* samples, size_t count,
                                                uint32_t queued_samples) {
  control.block.clear();
  if (count == 0) return control.block;
  ++control.frames;
  control.min_pacing = std::min(control.min_pacing, control.pacing_scale);
  control.max_pacing = std::max(control.max_pacing, control.pacing_scale);
  if (!control.prime_pending && queued_samples == 0) {
    // The device ran dry since the last frame (a stall): start over from the target depth.
    ++control.underruns;
    control.prime_pending = true;
  }
  if (control.prime_pending) {
    // Pad with the block's first sample, so the wave starts without a step, and restart the
    // resampler on it.
    ++control.primes;
    control.prime_pending = false;
    if (queued_samples < kAudioTargetSamples) control.block.assign(kAudioTargetSamples - queued_samples, samples[0]);
    control.previous = samples[0];
    control.position = 0.0;
    control.smoothed_depth = kAudioTargetSamples;
  } else {
    if (control.frames > static_cast<uint64_t>(kAudioSettleFrames)) {
      control.min_depth = std::min(control.min_depth, queued_samples);
      control.max_depth = std::max(control.max_depth, queued_samples);
    }
    // The depth read just before queueing swings by up to a device buffer between frames:
    // steer on its average over about a third of a second.
    control.smoothed_depth += (static_cast<double>(queued_samples) - control.smoothed_depth) * 0.05;
  }
  // More samples per second when the queue is below the target, fewer above it: a correction
  // proportional to the depth error plus the built-up long-term one (the clocks' difference).
  // Up to +-0.5 % of it is resampling; what lies beyond goes to the frame pacing.
  const double error = (control.smoothed_depth - kAudioTargetSamples) / 960.0;
  const double limit = kAudioMaxRateChange + kAudioMaxPacingChange;
  control.integral = std::clamp(control.integral - kAudioIntegralGain * error, -limit, limit);
  const double wanted = std::clamp(control.integral - kAudioProportionalGain * error, -limit, limit);
  const double resampled = std::clamp(wanted, -kAudioMaxRateChange, kAudioMaxRateChange);
  control.pacing_scale = 1.0 - (wanted - resampled);
  const double factor = 1.0 + resampled;
  control.min_factor = std::min(control.min_factor, factor);
  control.max_factor = std::max(control.max_factor, factor);
  resample_block(control, samples, count, factor, control.block);
  return control.block;
}
