// Keeps the sound queue near a target depth: primed to it whenever it starts empty, and steered
// towards it by resampling each frame's block by a factor within +-0.5 % chosen from the depth, so
// the host's audio clock and the emulated frame clock never drift apart. A device whose clock is
// further off than the resampling can follow (SDL's disk writer runs about 1 % slow) has the frame
// pacing follow it for the rest, by up to 3 %. No platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kAudioTargetSamples = 1920;   // 40 ms of 48 kHz mono
constexpr double kAudioMaxRateChange = 0.005;    // +-0.5 %
constexpr double kAudioMaxPacingChange = 0.03;   // +-3 % of the frame period, beyond the resampling
// The correction per 960 samples (20 ms) of depth error, and what each frame adds to the
// long-term part per 960 samples of error.
constexpr double kAudioProportionalGain = 0.03;
constexpr double kAudioIntegralGain = 0.0003;
constexpr int kAudioSettleFrames = 60;           // frames after opening before depth statistics count

struct AudioRateControl {
  // Resampler: the last input sample (interpolation start of the next block) and the position of
  // the next output sample, in input samples after it (0 <= position < 1 between blocks).
  int16_t previous = 0;
  double position = 0.0;
  // Queue depth in samples, smoothed over a few frames (negative until the first measurement).
  double smoothed_depth = -1.0;
  // The long-term correction (the device's clock against ours) built up from the depth error, and
  // the frame period scale for the part of it beyond the resampling range.
  double integral = 0.0;
  double pacing_scale = 1.0;
  bool prime_pending = true;  // the next block first fills the queue up to the target depth
  std::vector<int16_t> block; // the samples to queue for the current frame (capacity kept)

  // Statistics for the diagnostic line.
  uint64_t frames = 0;
  uint32_t primes = 0;
  uint32_t underruns = 0;
  uint32_t min_depth = UINT32_MAX;  // measured depth after the first kAudioSettleFrames frames
  uint32_t max_depth = 0;
  double min_factor = 1.0;
  double max_factor = 1.0;
  double min_pacing = 1.0;
  double max_pacing = 1.0;
  // The longest time between two queued frames in steady play (what the queue had to bridge).
  int64_t last_queue_ns = 0;
  int64_t longest_gap_ns = 0;

  AudioRateControl();
};

// The frame period to pace the next frame with.
int64_t audio_paced_frame_period(const AudioRateControl& control, int64_t nominal_ns);

// Appends the block resampled by factor (linear interpolation, continuous across blocks) to out.
void resample_block(AudioRateControl& control, const int16_t* samples, size_t count, double factor,
                    std::vector<int16_t>& out);
// Asks for the queue to be filled to the target depth again before the next block (after a clear).
void request_audio_prime(AudioRateControl& control);
// The samples to queue for one frame's block, given what the queue holds now: padding up to the
// target depth when priming (or after an underrun), then the block resampled to steer the depth;
// also updates pacing_scale.
const std::vector<int16_t>& prepare_audio_block(AudioRateControl& control, const int16_t* samples, size_t count,
                                                uint32_t queued_samples);
