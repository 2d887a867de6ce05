// Keeps the sound queue near a target depth: primed to it whenever it starts empty, and steered
// towards it so the host's audio clock and the emulated frame clock never drift apart. A passing
// depth error is corrected by resampling each frame's block by at most +-0.5 %; the long-term
// difference of the two clocks goes to the frame pacing (up to 3 %; SDL's disk writer runs about
// 1 % slow), so the game follows the device's clock and keeps its exact pitch.
//
// The target adapts to the machine: 40 ms on a machine that keeps the program running, raised
// after a stall the queue could not bridge (an underrun, or the queue nearly dry) to the first step
// of a ladder that bridges a stall of that length, and lowered one step after a minute without
// stalls. Raising and lowering go through the rate control, so neither clicks. No platform calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t kAudioTargetSamples = 1920;   // 40 ms of 48 kHz mono: the target on a quiet machine
// The targets the queue steps through after stalls: 40, 60, 90, 130, 160, 200 and 250 ms.
constexpr uint32_t kAudioTargetLadder[] = {1920, 2880, 4320, 6240, 7680, 9600, 12000};
constexpr int kAudioTargetSteps = static_cast<int>(sizeof kAudioTargetLadder / sizeof kAudioTargetLadder[0]);
constexpr uint32_t kAudioLowWaterSamples = 240;       // 5 ms left: a stall nearly ran the queue dry
constexpr uint64_t kAudioCalmFrames = 3600;           // about a minute without a stall lowers the target a step
constexpr uint32_t kAudioBacklogMarginSamples = 2880; // a queue 60 ms above the target is a backlog to drop
constexpr int64_t kAudioLongestStallNs = 1'000'000'000;  // a longer break is the program's own wait, not a stall
constexpr uint32_t kAudioDefaultPullSamples = 1024;   // what a device takes from the queue at a time
constexpr double kAudioMaxRateChange = 0.005;    // +-0.5 %
constexpr double kAudioMaxPacingChange = 0.03;   // +-3 % of the frame period, beyond the resampling
// The correction per 960 samples (20 ms) of depth error, and what each frame adds to the
// long-term part per 960 samples of error.
constexpr double kAudioProportionalGain = 0.03;
constexpr double kAudioIntegralGain = 0.0003;
constexpr int kAudioSettleFrames = 60;           // frames after opening before depth statistics count
constexpr uint64_t kAudioTargetSettleFrames = 300;  // frames after a target change before depths count

// What the last prepared block did to the target.
enum class AudioTargetChange { none, raised_after_underrun, raised_after_low_queue, lowered };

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
  bool last_block_primed = false;  // the last block filled the queue from the target again
  uint32_t last_depth = 0;         // the depth measured before the last block
  std::vector<int16_t> block; // the samples to queue for the current frame (capacity kept)

  // The adaptive target: its step on the ladder, the device's pull size, and the frames since
  // the last stall or change.
  int target_step = 0;
  uint32_t target = kAudioTargetLadder[0];
  uint32_t pull_samples = kAudioDefaultPullSamples;
  uint64_t calm_frames = 0;
  AudioTargetChange last_change = AudioTargetChange::none;
  int64_t last_stall_ns = 0;  // the break behind the last raise
  bool trace = false;         // the host prints every change of the target

  // Statistics for the diagnostic line.
  uint64_t frames = 0;
  uint32_t primes = 0;
  uint32_t underruns = 0;
  uint32_t raises = 0;
  uint32_t lowerings = 0;
  uint32_t min_depth = UINT32_MAX;  // measured depth in settled play (after the first second and a
  uint32_t max_depth = 0;           // few seconds after each target change)
  int32_t min_offset = INT32_MAX;   // the same, less the target in force
  int32_t max_offset = INT32_MIN;
  uint32_t min_target = kAudioTargetLadder[0];
  uint32_t max_target = kAudioTargetLadder[0];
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
// How late the frame loop may be and still catch up the frames it missed: what the queue lacks
// of its target (the sound a stall took from it), at least minimum_ns; nothing right after a
// block that primed the queue (the stream started again, so the frames missed are not owed).
int64_t audio_catch_up_ns(const AudioRateControl& control, int64_t minimum_ns);

// Appends the block resampled by factor (linear interpolation, continuous across blocks) to out.
void resample_block(AudioRateControl& control, const int16_t* samples, size_t count, double factor,
                    std::vector<int16_t>& out);
// Asks for the queue to be filled to the target depth again before the next block (after a clear,
// or a break the program made on purpose: pause, fast-forward, a dialog).
void request_audio_prime(AudioRateControl& control);
// Tells the control how many samples the device takes from the queue at a time.
void set_audio_pull_size(AudioRateControl& control, uint32_t samples);
// The queue depth above which the backlog is dropped: well above the current target.
uint32_t audio_backlog_limit(const AudioRateControl& control);
// The samples to queue for one frame's block, given what the queue holds now and the time since
// the previous block was queued (0: not known): padding up to the target depth when priming (or
// after an underrun), then the block resampled to steer the depth; also adapts the target and
// updates pacing_scale.
const std::vector<int16_t>& prepare_audio_block(AudioRateControl& control, const int16_t* samples, size_t count,
                                                uint32_t queued_samples, int64_t elapsed_ns = 0);
