// The front end's side of states, rewind, fast-forward, run-ahead, recording and replay.
#include "ui/playback/playback.h"

#include <algorithm>
#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "board/board.h"
#include "board/save_state.h"
#include "platform/clock.h"
#include "platform/utf8_path.h"
#include "ui/run/host.h"
#include "ui/run/status.h"
#include "ui/run/play_state.h"
#include "ui/run/board_truth.h"
#include "ui/menus/commands.h"
#include "ui/text/english_fallback.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_state.h"
#include "ui/playback/recording_file.h"
#include "game/cheats.h"
#include "ui/playback/state_files.h"
#include "ui/playback/state_slots.h"
#include "session/session.h"

namespace {

constexpr std::size_t kRewindArenaBytes = 48u << 20;  // far more than 120 s of play need in practice

// The file a slot is saved to.
std::filesystem::path slot_path(const Play& play, int slot) {
  return state_slot_path(play.settings.path.parent_path(), loaded_set_name(play), slot);
}

// Whether the state file at path was saved by the set running now.
bool holds_state_of(const Play& play, const std::filesystem::path& path) {
  // Each test runs only if the one before it passed, so a file that cannot be read or has no valid
  // header counts as not belonging to this set. The session must exist; slot_read_path checks that
  // before calling.
  std::vector<uint8_t> state;
  std::string error;
  StateHeader header;
  return read_state_file(path, state, error) && read_state_header(state, header, error) &&
         header.rom_set == play.session->identity();
}

// What the menus show of a slot: its file, damaged also when loading it failed and it has not
// changed since.
SlotInfo slot_info(const Play& play, int slot) {
  const std::filesystem::path path = slot_read_path(play, slot);
  SlotInfo info = read_slot_info(path);
  // The clamp keeps the index inside the array: slot -1 would use entry 0.
  const FailedSlot& failed = play.playback.failed_slots[static_cast<size_t>(std::clamp(slot, 0, kStateSlotCount - 1))];
  std::error_code ec;
  // The path is compared as well because the entries are indexed by slot alone, and another set's
  // slot has another file. Writing the file again changes its time, which ends the mark without a
  // reset. ec is read last, after the call that sets it.
  if (info.filled && failed.file == path && std::filesystem::last_write_time(path, ec) == failed.written && !ec) {
    info.filled = false;
    info.damaged = true;
    info.problem = "the last load failed";
  }
  return info;
}

void set_labels(std::vector<MenuEntry>& entries, Play& play) {
  for (MenuEntry& e : entries) {
    if (e.kind == MenuEntryKind::Popup) {
      set_labels(e.children, play);
      continue;
    }
    if (e.id < cmd::kStateSaveFirst || e.id >= cmd::kStateSelectFirst + kStateSlotCount) continue;
    // Save, load and select items of one slot share the same remainder, and so the same label,
    // provided their id blocks lie back to back.
    const int slot = (e.id - cmd::kStateSaveFirst) % kStateSlotCount;
    e.label = slot_menu_label(slot, slot_info(play, slot));
    if (play.menu->english_labels) e.label = english_fallback(e.label);
  }
}

// A rewind or a loaded state cannot be part of a recording or a replay.
bool timeline_locked(Play& play) {
  if (play.session->recording() || play.session->replaying()) {
    // With both running, the recording is the one named.
    show_notice(play, play.session->recording() ? kNoticeNotWhileRecording : kNoticeNotWhileReplaying, NoticeKind::failure);
    return true;
  }
  return false;
}

}  // namespace

// The archive's file name goes before the release's name. Only the three listed spellings of the
// zip extension are cut off: "set.zip" gives "set", while "set.7z" stays whole.
std::string loaded_set_name(const Play& play) {
  if (play.loaded_archive.empty()) return release_file_stem(play.loaded_release);
  std::filesystem::path stem = play.loaded_archive.filename();
  if (stem.extension() == ".zip" || stem.extension() == ".ZIP" || stem.extension() == ".Zip") stem = stem.stem();
  const std::string name = utf8_of(stem);
  return name.empty() ? release_file_stem(play.loaded_release) : name;
}

std::filesystem::path slot_read_path(const Play& play, int slot) {
  const std::filesystem::path own = slot_path(play, slot);
  const std::filesystem::path by_release =
      state_slot_path(play.settings.path.parent_path(), release_file_stem(play.loaded_release), slot);
  std::error_code ec;
  // symlink_status does not follow links, so a link whose target is missing still counts as the
  // set's own file. A status that cannot be read also keeps the own path, since only a definite
  // "not found" leads to the fallback. Saves go to the own path, so the first one hides the file
  // named after the release.
  if (own == by_release || std::filesystem::symlink_status(own, ec).type() != std::filesystem::file_type::not_found) {
    return own;
  }
  // The identity comparison matters because sets of the same release share this file name.
  if (play.session != nullptr && std::filesystem::is_regular_file(by_release, ec) && holds_state_of(play, by_release)) {
    return by_release;
  }
  // Neither file can be used: the own path is returned though nothing is there, and callers then
  // see an empty slot.
  return own;
}

void configure_rewind(Play& play) {
  if (!play.settings.playback.rewind) {
    play.session->configure_rewind(0, 0);
    return;
  }
  // 60 to the second, so 30 seconds pass 1800.
  play.session->configure_rewind(kRewindArenaBytes, static_cast<uint32_t>(play.settings.playback.rewind_seconds * 60));
}

// The replay comes first, then the recording; either can refuse and end the start. When the
// recording is refused, a replay accepted before it is already started in the session.
bool start_playback(Play& play, const std::filesystem::path& record_path, const std::filesystem::path& replay_path) {
  PlaybackState& p = play.playback;
  configure_rewind(play);
  play.session->set_run_ahead(play.settings.playback.run_ahead);
  p.state_buffer.reserve(state_size(true));
  if (!replay_path.empty()) {
    std::string error;
    Recording replay;
    if (!read_recording(replay_path, replay, error) || !play.session->start_replay(std::move(replay), error)) {
      std::fprintf(stderr, "Replay refused: %s\n", error.c_str());
      show_error(play, "Veltrona Korean", "리플레이를 재생할 수 없습니다.\n\n" + error);
      return false;
    }
  }
  if (!record_path.empty()) {
    auto file = std::make_shared<RecordingFile>();
    std::string error;
    // open only checks that the target can be written. Doing so before start_recording reports an
    // unusable path now, not after a whole session has been played.
    if (!file->open(record_path, error)) {
      std::fprintf(stderr, "Recording refused: %s\n", error.c_str());
      show_error(play, "Veltrona Korean", "녹화를 시작할 수 없습니다.\n\n" + error);
      return false;
    }
    // Path and file are stored only after the check passed, so finish_recording finds both set.
    p.record_path = record_path;
    p.record_file = std::move(file);
    play.session->start_recording();
  }
  return true;
}

// Returns at once when nothing is being recorded, so a second call writes nothing.
void finish_recording(Play& play) {
  PlaybackState& p = play.playback;
  if (!play.session->recording()) return;
  play.session->stop_recording();
  if (p.record_file == nullptr) return;
  std::string message;
  // save_now does not wait for the save interval, so the frames since the last periodic save reach
  // the file too.
  const RecordingSaveResult result = p.record_file->save_now(play.session->recorded(), message);
  // The other results mean the file was written, also when earlier tries had failed.
  if (result == RecordingSaveResult::failed || result == RecordingSaveResult::still_failing) {
    std::fprintf(stderr, "Recording not saved: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "Recording saved: %s (%u frames)\n", utf8_of(p.record_path).c_str(),
                 p.record_file->frames_saved());
  }
}

void save_state_slot(Play& play, int slot) {
  PlaybackState& p = play.playback;
  play.session->save_state(true, p.state_buffer);
  std::string error;
  // Writes to the set's own path even where loading would read the file named after the release.
  // On failure the labels stay as they were.
  if (!write_state_file(slot_path(play, slot), p.state_buffer, error)) {
    show_notice(play, "상태 " + std::to_string(slot) + " 저장 실패: " + error, NoticeKind::failure);
    return;
  }
  show_notice(play, "상태 " + std::to_string(slot) + " 저장됨", NoticeKind::status);
  refresh_slot_labels(play);
}

void load_state_slot(Play& play, int slot) {
  if (timeline_locked(play)) return;
  PlaybackState& p = play.playback;
  const std::filesystem::path path = slot_read_path(play, slot);
  std::error_code ec;
  // Errors count as "not there" and do not throw.
  if (!std::filesystem::exists(path, ec)) {
    show_notice(play, "상태 " + std::to_string(slot) + ": 비어 있음", NoticeKind::status);
    return;
  }
  std::string error;
  if (!read_state_file(path, p.state_buffer, error) || !play.session->load_state(p.state_buffer, error)) {
    show_notice(play, "상태 " + std::to_string(slot) + " 불러오기 실패: " + error, NoticeKind::failure);
    // Uses the same clamp as slot_info, so the entry written here is the one looked up there. Path
    // and write time together identify the failed file until it is replaced.
    FailedSlot& failed = p.failed_slots[static_cast<size_t>(std::clamp(slot, 0, kStateSlotCount - 1))];
    failed.file = path;
    failed.written = std::filesystem::last_write_time(path, ec);
    refresh_slot_labels(play);  // the menus mark it damaged at once
    return;
  }
  // Both steps below follow only a successful load; a refused one leaves the sound and the
  // switches alone.
  play.host->clear_audio();
  follow_board_dips(play);  // the state's DIP switches are the game's now: the menu and the file follow
  show_notice(play, "상태 " + std::to_string(slot) + " 불러옴", NoticeKind::status);
}

void select_state_slot(Play& play, int slot) {
  play.settings.playback.slot = slot;
  play.settings.save();
  // Uses slot_info and not the file alone, so a slot whose last load failed is announced as
  // damaged, as in the menus.
  const SlotInfo info = slot_info(play, slot);
  // Damaged is tested first because slot_info clears filled when it marks a slot damaged.
  show_notice(play, "슬롯 " + std::to_string(slot) + (info.damaged ? " (손상됨)" : info.filled ? "" : " (비어 있음)"), NoticeKind::status);
  refresh_menu_checks(play);
}

void refresh_slot_labels(Play& play) {
  // Without a menu there is nothing to relabel, so saving and loading work without one.
  if (play.menu == nullptr) return;
  set_labels(play.menu->tree, play);
}

