// What the interactive program keeps for save states, fast-forward, frame advance, rewind,
// run-ahead, input recording and replay.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ui/playback/state_slots.h"

class RecordingFile;

// A slot file whose load failed: the slot menus mark it damaged while it stays as it was.
struct FailedSlot {
  std::filesystem::path file;
  std::filesystem::file_time_type written{};
};

struct PlaybackState {
  std::vector<uint8_t> state_buffer;
  bool fast_forward_held = false;  // Tab down
  bool fast_forward_on = false;    // the menu toggle
  bool rewind_held = false;        // Backspace down
  bool rewinding = false;          // the last loop step went back a frame
  bool rewind_press_seen = false;  // Backspace was down at the last loop step
  bool frame_advance = false;      // one frame asked for while paused
  std::filesystem::path record_path;  // where the session's recording is written at the end
  std::shared_ptr<RecordingFile> record_file;  // that file, written every few seconds of play
  std::string notice;  // shown in the title until notice_until (monotonic ns)
  int64_t notice_until = 0;
  std::string last_title;
  std::array<FailedSlot, kStateSlotCount> failed_slots;
};
