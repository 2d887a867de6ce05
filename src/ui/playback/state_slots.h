// Save state slots and the playback settings: slot file names, what the menu shows for each
// slot, and the "States" section of the settings file. No window system involved.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

struct IniFile;

inline constexpr int kStateSlotCount = 10;

// Playback choices kept in the settings file's own section, written after the older sections.
struct PlaybackSettings {
  int slot = 0;            // current save state slot, 0-9
  int fast_forward = 4;    // frames per shown frame while fast-forwarding: 2-8, or 0 = as fast as possible
  bool rewind = true;      // keep the rewind ring
  int rewind_seconds = 60; // how much play the ring keeps, 10-120
  int run_ahead = 0;       // 0-2 frames
};

inline constexpr const char* kPlaybackSection = "States";

// Reads the section's keys with range checks (out-of-range values keep the defaults).
void read_playback_settings(const IniFile& ini, PlaybackSettings& playback);
// Stores the section's keys.
void write_playback_settings(IniFile& ini, const PlaybackSettings& playback);

// The file of a slot beside the settings file: "<set>-<slot>.sta", e.g. "vtrndk-3.sta" (set in UTF-8).
std::filesystem::path state_slot_path(const std::filesystem::path& settings_dir, const std::string& set_name,
                                      int slot);

// A slot as the menu shows it.
struct SlotInfo {
  bool filled = false;   // holds a state file of this program that unpacks
  bool damaged = false;  // something is there, but not a usable state file (problem says what)
  std::string problem;   // "a folder", "empty", the system's reason, or what the unpacking found
  std::tm saved{};       // local time of the file's last write
};
// Looks at a slot's file: its time, and whether it unpacks to a state of this program (loading
// still checks the ROM set and every value).
SlotInfo read_slot_info(const std::filesystem::path& path);
// The menu label of a slot: "슬롯 3  (12-15 09:46)" when filled, "슬롯 3  (비어 있음)" when
// nothing is there, "슬롯 3  (손상됨)" when damaged.
std::string slot_menu_label(int slot, const SlotInfo& info);
// The next slot after the current one, wrapping 9 to 0.
int next_slot(int slot);
