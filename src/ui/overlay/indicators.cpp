// Which state indicators are shown, their labels and colours.
#include "ui/overlay/indicators.h"

#include "session/session.h"
#include "ui/run/play_state.h"

IndicatorList active_indicators(const IndicatorState& state) {
  IndicatorList list;
  // Appends at count without a bounds check; the four places suffice because at most three
  // indicators are added in one call.
  const auto add = [&list](Indicator i) { list.items[static_cast<size_t>(list.count++)] = i; };
  if (state.recording) add(Indicator::Recording);
  if (state.replaying) add(Indicator::Replay);
  // Rewinding hides fast-forward even when its toggle is on: recording, rewinding and
  // fast_forward_on together give Recording, Rewind and a count of 2.
  if (state.rewinding) {
    add(Indicator::Rewind);
  } else if (state.fast_forward_held || state.fast_forward_on) {
    add(Indicator::FastForward);
  }
  return list;
}

IndicatorState indicator_state(const Play& play) {
  IndicatorState s;
  // Without a session, recording and replaying read as false; the playback flags below do not
  // depend on one.
  s.recording = play.session != nullptr && play.session->recording();
  s.replaying = play.session != nullptr && play.session->replaying();
  s.rewinding = play.playback.rewinding;
  s.fast_forward_held = play.playback.fast_forward_held;
  s.fast_forward_on = play.playback.fast_forward_on;
  return s;
}

const char* indicator_text(Indicator indicator) {
  switch (indicator) {
    case Indicator::Recording:
      return "녹화";
    case Indicator::Replay:
      return "리플레이";
    case Indicator::Rewind:
      return "<< 되감기";
    case Indicator::FastForward:
      return ">> 빨리 감기";
  }
  // Reached only by a value outside the four enumerators, as each of them returns above.
  return "";
}

uint32_t indicator_colour(Indicator indicator) {
  switch (indicator) {
    case Indicator::Recording:
      return 0xA81010;  // red, as on a recorder (dark enough for white text over any picture)
    case Indicator::Replay:
      return 0x0C6020;  // green
    case Indicator::Rewind:
    case Indicator::FastForward:
      return 0x163C96;  // blue
  }
  // An unknown value gives black.
  return 0;
}
