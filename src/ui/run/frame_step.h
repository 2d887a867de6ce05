// The per-frame step of the interactive programs: one frame through the session with the
// player's inputs and the cheats, or a rewind, a frame advance, fast-forward or a replayed frame;
// the sound of a normal frame is queued, a recording is written as it grows, a replay's end is told.
#pragma once

#include <cstdint>

struct Play;
struct FrameOutput;
enum class FrameMode : uint8_t;

// One step of the main loop: rewinds, advances a frame, replays, fast-forwards or plays one frame.
void run_playback_step(Play& play);
// One frame through the session with the player's inputs and the cheats; a normal frame's sound is
// queued when enabled. The end of a replay is reported as a notice.
void emulate_frame(Play& play, FrameMode mode);
// Reports the end of a replay (step is the step that ended it): a notice, and a line on standard
// error with the frames played and the checks matched, or where it stopped differing.
void report_replay_end(Play& play, const FrameOutput& step);
