// Save state slots, fast-forward, frame advance, rewind, run-ahead, input recording and replay
// in the interactive program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/run/actions.h"
#include "ui/playback/playback_state.h"

struct App;
struct FrameOutput;

// Sets up the ring, run-ahead and the ROM identity, then starts recording into record_path and/or
// replaying replay_path (either may be empty). False with a message on standard error when the
// replay file cannot be used.
bool start_playback(App& app, const std::filesystem::path& record_path, const std::filesystem::path& replay_path);
// Writes the recording when one is running (at exit).
void finish_recording(App& app);

// The loaded set's archive name without ".zip" (UTF-8; the release's name when none is known):
// the first part of its state slot and screenshot file names.
std::string loaded_set_name(const App& app);
// The file a slot reads from: the set's own, or while it has none the one named after the release
// when that holds a state of this very set (written before slots were named after the archive).
std::filesystem::path slot_read_path(const App& app, int slot);

// Rewrites the slot items' labels from the slot files (time of the filled ones).
void refresh_slot_labels(App& app);

// The rewind ring size for the settings (called again when they change).
void configure_rewind(App& app);
// The save state slot commands: save to, load from, or choose slot `slot`.
void save_state_slot(App& app, int slot);
void load_state_slot(App& app, int slot);
void select_state_slot(App& app, int slot);
// The title's status words: fast-forward, rewind, recording, replay and the notice.
std::string playback_title_suffix(const App& app, int64_t now_ns);

// Reports the end of a replay (step is the step that ended it): a notice, and a line on standard
// error with the frames played and the checks matched, or where it stopped differing.
void report_replay_end(App& app, const FrameOutput& step);

// One step of the main loop: rewinds, advances a frame, replays, fast-forwards or plays one frame.
void run_playback_step(App& app);
