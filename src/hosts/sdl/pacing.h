// Frame pacing on a fixed 16,640,000 ns grid of a monotonic clock, with catch-up and resynchronisation.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "platform/clock.h"

constexpr int64_t kResyncThresholdNs = 4 * kFramePeriodNs;  // four frame periods (the board's kFramePeriodNs)

// The clock and sleep the pacer uses; tests hand in their own.
struct PacingClock {
  int64_t (*now_ns)(void* context);
  void (*sleep_ns)(void* context, int64_t duration);
  void* context;
};

// The real clock: monotonic_now_ns and sleep_for_ns.
PacingClock system_pacing_clock();

constexpr int kMaxSkippedPresents = 5;  // while behind, at least every sixth frame is still shown

// Whether to show the frame due at deadline: not when the loop is already a whole period late
// (it then emulates without presenting to catch up, so the sound keeps its pace on a busy
// machine), but never more than kMaxSkippedPresents frames in a row. skipped counts them.
bool should_present(int64_t now, int64_t deadline, int& skipped);
// Waits for the frame after deadline and returns the new deadline: sleeps when early; when late by up
// to resync_ns (four periods, or what the sound queue holds) returns the grid point at once
// (catch-up), beyond that restarts the grid from now. period_ns is the frame period to pace with
// (the audio queue may trim it slightly).
int64_t pace_frame(int64_t deadline, const PacingClock& clock, int64_t period_ns = kFramePeriodNs,
                   int64_t resync_ns = kResyncThresholdNs);
