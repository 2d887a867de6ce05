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

// The loaded set's archive name without ".zip" (UTF-8; the release's name when none is known):
// the first part of its state slot and screenshot file names.
std::string loaded_set_name(const Play& play);
// The file a slot reads from: the set's own, or while it has none the one named after the release
// when that holds a state of this very set (written before slots were named after the archive).
std::filesystem::path slot_read_path(const Play& play, int slot);

// Rewrites the slot items' labels from the slot files (time of the filled ones).
void refresh_slot_labels(Play& play);

// The rewind ring size for the settings (called again when they change).
void configure_rewind(Play& play);
// The save state slot commands: save to, load from, or choose slot `slot`.
void save_state_slot(Play& play, int slot);
void load_state_slot(Play& play, int slot);
void select_state_slot(Play& play, int slot);

