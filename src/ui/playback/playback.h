// Save state slots, fast-forward, frame advance, rewind, run-ahead, input recording and replay
// in the interactive program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/playback/playback_state.h"

struct Play;

// Sets up the ring, run-ahead and the ROM identity, then starts recording into record_path and/or
// replaying replay_path (either may be empty). False with a message on standard error when the
// replay file cannot be used.
bool start_playback(Play& play, const std::filesystem::path& record_path, const std::filesystem::path& replay_path);
// Writes the recording when one is running (at exit).
void finish_recording(Play& play);

// Rewrites the slot items' labels from the slot files (time of the filled ones).
void refresh_slot_labels(Play& play);

// The rewind ring size for the settings (called again when they change).
void configure_rewind(Play& play);
// The save state slot commands: save to, load from, or choose slot `slot`.
void save_state_slot(Play& play, int slot);
void load_state_slot(Play& play, int slot);
void select_state_slot(Play& play, int slot);

