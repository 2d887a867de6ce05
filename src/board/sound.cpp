// The board's sample stream (kSampleRate), produced in step with the sound CPU's cycle counter.
#include <cmath>

#include "board/board_internal.h"

void advance_sound(Board& board, uint32_t cycle) {
  constexpr double kOutputRate = kSampleRate;
  const uint64_t due_until = static_cast<uint64_t>(cycle) << 32;
  const bool muted = board.board_mute || board.host_mute;
  while (board.sample_phase <= due_until) {
    // Both chips advance even while muted, so unmuting resumes in phase.
    const float a = board.psg_a.sample(kOutputRate);
    const float b = board.psg_b.sample(kOutputRate);
    float v = 0.0f;
    if (!muted) {
      v = a * 0.4f + b * 0.6f;
      if (v < -1.0f) v = -1.0f;
      if (v > 1.0f) v = 1.0f;
    }
    // Nearest integer, ties to even (the default rounding mode).
    board.samples.push_back(static_cast<int16_t>(std::nearbyint(v * 12000.0f)));
    board.sample_phase += board.sample_step;
  }
}
