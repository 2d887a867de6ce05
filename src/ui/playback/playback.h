// Save state slots, fast-forward, frame advance, rewind, run-ahead, input recording and replay
// in the interactive program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/playback/playback_state.h"

struct App;

// Sets up the ring, run-ahead and the ROM identity, then starts recording into record_path and/or
// replaying replay_path (either may be empty). False with a message on standard error when the
// replay file cannot be used.
bool start_playback(App& app, const std::filesystem::path& record_path, const std::filesystem::path& replay_path);
// Writes the recording when one is running (at exit).
void finish_recording(App& app);

// Rewrites the slot items' labels from the slot files (time of the filled ones).
void refresh_slot_labels(App& app);

// The rewind ring size for the settings (called again when they change).
void configure_rewind(App& app);
// The save state slot commands: save to, load from, or choose slot `slot`.
void save_state_slot(App& app, int slot);
void load_state_slot(App& app, int slot);
void select_state_slot(App& app, int slot);

