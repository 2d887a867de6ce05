// The small lasting indicators drawn over the picture while fast-forward, rewind, recording or
// replay are on (the title that also says so is hidden in fullscreen). Screenshots never hold them.
#pragma once

#include <array>
#include <cstdint>

struct Play;

enum class Indicator : uint8_t { Recording, Replay, Rewind, FastForward };

// The loop state the indicators follow.
struct IndicatorState {
  bool recording = false;
  bool replaying = false;
  bool rewinding = false;          // the last loop step went back a frame
  bool fast_forward_held = false;  // Tab down
  bool fast_forward_on = false;    // the menu toggle
};

// The indicators to draw, left to right.
struct IndicatorList {
  std::array<Indicator, 4> items{};
  int count = 0;
};

// The active indicators for a state: recording, then replay, then rewind or (when not rewinding)
// fast-forward, as the title lists them.
IndicatorList active_indicators(const IndicatorState& state);
// The state of a running program (its session and playback flags).
IndicatorState indicator_state(const Play& play);
// An indicator's label (Korean; shown in English without a Korean font).
const char* indicator_text(Indicator indicator);
// An indicator's plate colour (0x00RRGGBB).
uint32_t indicator_colour(Indicator indicator);
