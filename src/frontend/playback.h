// Save state slots, fast-forward, frame advance, rewind, run-ahead, input recording and replay
// in the interactive program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "board/input_log.h"
#include "board/rewind_ring.h"
#include "board/run_ahead.h"
#include "board/save_state.h"

struct App;

struct PlaybackState {
  RomSetIdentity identity;  // of the loaded set, for every state taken or loaded
  RewindRing rewind;
  RunAhead ahead;
  std::vector<uint8_t> state_buffer;
  bool fast_forward_held = false;  // Tab down
  bool fast_forward_on = false;    // the menu toggle
  bool rewind_held = false;        // Backspace down
  bool rewinding = false;          // the last loop step went back a frame
  bool frame_advance = false;      // one frame asked for while paused
  bool recording = false;
  std::filesystem::path record_path;
  Recording recorded;
  bool replaying = false;
  Recording replay;
  ReplayCursor cursor;
  std::string notice;  // shown in the title until notice_until (monotonic ns)
  int64_t notice_until = 0;
  std::string last_title;
};

// Sets up the ring, run-ahead and the ROM identity, then starts recording into record_path and/or
// replaying replay_path (either may be empty). False with a message on standard error when the
// replay file cannot be used.
bool start_playback(App& app, const std::filesystem::path& record_path, const std::filesystem::path& replay_path);
// After the ROM set changed or was reloaded: new identity, empty ring, recording ended and written.
void playback_rom_changed(App& app);
// Writes the recording when one is running (at exit).
void finish_recording(App& app);
// The ring size for the settings (called again when they change).
void configure_rewind(App& app);

// The save state slot commands.
void save_state_slot(App& app, int slot);
void load_state_slot(App& app, int slot);
void select_state_slot(App& app, int slot);
// Rewrites the slot items' labels from the slot files (time of the filled ones).
void refresh_slot_labels(App& app);

// Shows a short notice in the title and over the picture (and on standard error when it reports a
// failure).
void show_notice(App& app, const std::string& text, bool failure = false);
// The title's status words: fast-forward, rewind, recording, replay and the notice.
std::string playback_title_suffix(const App& app, int64_t now_ns);

// One step of the main loop: rewinds, advances a frame, replays, fast-forwards or plays one frame.
void run_playback_step(App& app);
