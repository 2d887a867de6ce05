// Slot files, slot labels and the playback section of the settings.
#include "ui/playback/state_slots.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <vector>

#include "board/save_state.h"
#include "platform/local_time.h"
#include "platform/utf8_path.h"
#include "platform/read_file.h"
#include "ui/settings/ini_file.h"

// Loads and stores the playback choices, and turns a save state slot into a file path, a status
// and a menu text. For a slot, the path from state_slot_path goes to read_slot_info, whose
// SlotInfo goes to slot_menu_label. Nothing is remembered between calls, so each look at an
// existing slot file reads and unpacks it again. When settings are read, a value out of range
// leaves the field as the caller passed it in.
void read_playback_settings(const IniFile& ini, PlaybackSettings& p) {
  const int32_t slot = ini.get_int(kPlaybackSection, "Slot", p.slot);
  if (slot >= 0 && slot < kStateSlotCount) p.slot = slot;
  const int32_t speed = ini.get_int(kPlaybackSection, "FastForward", p.fast_forward);
  // 1 is refused along with negatives and anything above 8, so a stored 1 leaves the previous
  // speed in place.
  if (speed == 0 || (speed >= 2 && speed <= 8)) p.fast_forward = speed;
  p.rewind = ini.get_int(kPlaybackSection, "Rewind", p.rewind ? 1 : 0) != 0;
  const int32_t seconds = ini.get_int(kPlaybackSection, "RewindSeconds", p.rewind_seconds);
  if (seconds >= 10 && seconds <= 120) p.rewind_seconds = seconds;
  const int32_t ahead = ini.get_int(kPlaybackSection, "RunAhead", p.run_ahead);
  if (ahead >= 0 && ahead <= 2) p.run_ahead = ahead;
}

void write_playback_settings(IniFile& ini, const PlaybackSettings& p) {
  ini.set_int(kPlaybackSection, "Slot", p.slot);
  ini.set_int(kPlaybackSection, "FastForward", p.fast_forward);
  ini.set_int(kPlaybackSection, "Rewind", p.rewind ? 1 : 0);
  ini.set_int(kPlaybackSection, "RewindSeconds", p.rewind_seconds);
  ini.set_int(kPlaybackSection, "RunAhead", p.run_ahead);
}

std::filesystem::path state_slot_path(const std::filesystem::path& settings_dir, const std::string& set_name,
                                      int slot) {
  // The clamp keeps the name within the ten slots: 12 gives "-9.sta" and -1 gives "-0.sta".
  return settings_dir /
         path_from_utf8(set_name + "-" + std::to_string(std::clamp(slot, 0, kStateSlotCount - 1)) + ".sta");
}

namespace {

// A state file is far smaller than this; anything bigger is not one.
constexpr uint64_t kMaxSlotFileSize = 8u << 20;

// Why the slot's file cannot give a state (empty when it can).
std::string slot_problem(const std::filesystem::path& path) {
  FileBytes bytes;
  std::string reason;
  const ReadResult read = read_whole_file(path, kMaxSlotFileSize, bytes, reason);
  if (read != ReadResult::ok) return reason;
  std::vector<uint8_t> state;
  StateHeader header;
  // The header can only be read from the unpacked bytes, so the order matters. The caller takes an
  // empty string as success, so a failing step has to leave its text in reason.
  if (!decompress_state(bytes, state, reason) || !read_state_header(state, header, reason)) return reason;
  return {};
}

}  // namespace

SlotInfo read_slot_info(const std::filesystem::path& path) {
  SlotInfo info;
  std::error_code ec;
  // With no file, both flags stay false, which the label shows as an empty slot rather than a
  // damaged one.
  if (!std::filesystem::exists(path, ec)) return info;
  info.problem = slot_problem(path);
  if (!info.problem.empty()) {
    info.damaged = true;
    return info;
  }
  const auto written = std::filesystem::last_write_time(path, ec);
  if (ec) return info;
  info.filled = true;
  // The file clock's epoch differs between platforms; go through the distance to now.
  const auto system_time = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                                  written - std::filesystem::file_time_type::clock::now());
  // A file written 90 s ago has a distance of -90 s, which lands 90 s before the system clock's
  // now.
  const std::time_t t = std::chrono::system_clock::to_time_t(system_time);
  info.saved = local_time_of(t);
  return info;
}

std::string slot_menu_label(int slot, const SlotInfo& info) {
  std::string label = "슬롯 " + std::to_string(slot) + "  (";
  // Tested before filled, because a damaged slot also has filled false and would otherwise read as
  // empty.
  if (info.damaged) return label + "손상됨)";
  if (!info.filled) return label + "비어 있음)";
  char when[32];
  // tm_mon counts from 0, so December is stored as 11 and printed as 12.
  std::snprintf(when, sizeof when, "%02d-%02d %02d:%02d", info.saved.tm_mon + 1, info.saved.tm_mday,
                info.saved.tm_hour, info.saved.tm_min);
  return label + when + ")";
}

int next_slot(int slot) { return (slot + 1) % kStateSlotCount; }
