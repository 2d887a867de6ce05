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
#include "ui/run/actions.h"
#include "ui/run/app_state.h"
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
std::filesystem::path slot_path(const App& app, int slot) {
  return state_slot_path(app.settings.path.parent_path(), loaded_set_name(app), slot);
}

// Whether the state file at path was saved by the set running now.
bool holds_state_of(const App& app, const std::filesystem::path& path) {
  std::vector<uint8_t> state;
  std::string error;
  StateHeader header;
  return read_state_file(path, state, error) && read_state_header(state, header, error) &&
         header.rom_set == app.session->identity();
}

// What the menus show of a slot: its file, damaged also when loading it failed and it has not
// changed since.
SlotInfo slot_info(const App& app, int slot) {
  const std::filesystem::path path = slot_read_path(app, slot);
  SlotInfo info = read_slot_info(path);
  const FailedSlot& failed = app.playback.failed_slots[static_cast<size_t>(std::clamp(slot, 0, kStateSlotCount - 1))];
  std::error_code ec;
  if (info.filled && failed.file == path && std::filesystem::last_write_time(path, ec) == failed.written && !ec) {
    info.filled = false;
    info.damaged = true;
    info.problem = "the last load failed";
  }
  return info;
}

void set_labels(std::vector<MenuEntry>& entries, App& app) {
  for (MenuEntry& e : entries) {
    if (e.kind == MenuEntryKind::Popup) {
      set_labels(e.children, app);
      continue;
    }
    if (e.id < cmd::kStateSaveFirst || e.id >= cmd::kStateSelectFirst + kStateSlotCount) continue;
    const int slot = (e.id - cmd::kStateSaveFirst) % kStateSlotCount;
    e.label = slot_menu_label(slot, slot_info(app, slot));
    if (app.menu->english_labels) e.label = english_fallback(e.label);
  }
}

// A rewind or a loaded state cannot be part of a recording or a replay.
bool timeline_locked(App& app) {
  if (app.session->recording() || app.session->replaying()) {
    show_notice(app, app.session->recording() ? kNoticeNotWhileRecording : kNoticeNotWhileReplaying, NoticeKind::failure);
    return true;
  }
  return false;
}

}  // namespace

std::string loaded_set_name(const App& app) {
  if (app.loaded_archive.empty()) return release_file_stem(app.loaded_release);
  std::filesystem::path stem = app.loaded_archive.filename();
  if (stem.extension() == ".zip" || stem.extension() == ".ZIP" || stem.extension() == ".Zip") stem = stem.stem();
  const std::string name = utf8_of(stem);
  return name.empty() ? release_file_stem(app.loaded_release) : name;
}

std::filesystem::path slot_read_path(const App& app, int slot) {
  const std::filesystem::path own = slot_path(app, slot);
  const std::filesystem::path by_release =
      state_slot_path(app.settings.path.parent_path(), release_file_stem(app.loaded_release), slot);
  std::error_code ec;
  if (own == by_release || std::filesystem::symlink_status(own, ec).type() != std::filesystem::file_type::not_found) {
    return own;
  }
  if (app.session != nullptr && std::filesystem::is_regular_file(by_release, ec) && holds_state_of(app, by_release)) {
    return by_release;
  }
  return own;
}

// What the end of a replay says, over the picture and on standard error: how far it got and how
// many checks matched, or where it stopped differing.
void report_replay_end(App& app, const FrameOutput& step) {
  const ReplayCursor& cursor = app.session->replay_cursor();
  const std::string frames = std::to_string(cursor.frames_done);
  const std::string total = std::to_string(app.session->replay().log.frames);
  const std::string checks = std::to_string(cursor.checks_passed);
  if (step.result == StepResult::replay_ended) {
    std::fprintf(stderr, "Replay finished: %s of %s frames, %s checks matched\n", frames.c_str(), total.c_str(),
                 checks.c_str());
    show_notice(app, "리플레이 끝: " + frames + "/" + total + " 프레임, 검사 " + checks + "개 일치", NoticeKind::status);
  } else {
    std::fprintf(stderr, "Replay stopped: %s (%s of %s frames, %s checks matched)\n", step.error.c_str(),
                 frames.c_str(), total.c_str(), checks.c_str());
    show_notice(app, "리플레이 중단: " + step.error, NoticeKind::status);
  }
  follow_board_dips(app, DipsKept::this_run);
}

void configure_rewind(App& app) {
  if (!app.settings.playback.rewind) {
    app.session->configure_rewind(0, 0);
    return;
  }
  app.session->configure_rewind(kRewindArenaBytes, static_cast<uint32_t>(app.settings.playback.rewind_seconds * 60));
}

bool start_playback(App& app, const std::filesystem::path& record_path, const std::filesystem::path& replay_path) {
  PlaybackState& p = app.playback;
  configure_rewind(app);
  app.session->set_run_ahead(app.settings.playback.run_ahead);
  p.state_buffer.reserve(state_size(true));
  if (!replay_path.empty()) {
    std::string error;
    Recording replay;
    if (!read_recording(replay_path, replay, error) || !app.session->start_replay(std::move(replay), error)) {
      std::fprintf(stderr, "Replay refused: %s\n", error.c_str());
      show_error(app, "Veltrona Korean", "리플레이를 재생할 수 없습니다.\n\n" + error);
      return false;
    }
  }
  if (!record_path.empty()) {
    auto file = std::make_shared<RecordingFile>();
    std::string error;
    if (!file->open(record_path, error)) {
      std::fprintf(stderr, "Recording refused: %s\n", error.c_str());
      show_error(app, "Veltrona Korean", "녹화를 시작할 수 없습니다.\n\n" + error);
      return false;
    }
    p.record_path = record_path;
    p.record_file = std::move(file);
    app.session->start_recording();
  }
  return true;
}

// Writes the recording every few seconds of play; a write that fails (a full disk) is reported
// once as a notice, and again when writing works once more.
void save_recording_if_due(App& app) {
  PlaybackState& p = app.playback;
  if (!app.session->recording() || p.record_file == nullptr) return;
  std::string message;
  const RecordingSaveResult result = p.record_file->save_if_due(app.session->recorded(), message);
  if (result == RecordingSaveResult::failed) {
    show_notice(app, "녹화 저장 실패: " + message, NoticeKind::failure);
  } else if (result == RecordingSaveResult::saved_again) {
    show_notice(app, "녹화 다시 저장됨: " + message, NoticeKind::failure);
  }
}

void finish_recording(App& app) {
  PlaybackState& p = app.playback;
  if (!app.session->recording()) return;
  app.session->stop_recording();
  if (p.record_file == nullptr) return;
  std::string message;
  const RecordingSaveResult result = p.record_file->save_now(app.session->recorded(), message);
  if (result == RecordingSaveResult::failed || result == RecordingSaveResult::still_failing) {
    std::fprintf(stderr, "Recording not saved: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "Recording saved: %s (%u frames)\n", utf8_of(p.record_path).c_str(),
                 p.record_file->frames_saved());
  }
}

std::string playback_title_suffix(const App& app, int64_t now_ns) {
  const PlaybackState& p = app.playback;
  std::string s;
  if (app.session != nullptr && app.session->recording()) s += " [REC]";
  if (app.session != nullptr && app.session->replaying()) s += " [REPLAY]";
  if (p.rewinding) s += " [REWIND]";
  else if (p.fast_forward_held || p.fast_forward_on) s += " [FAST]";
  if (now_ns < p.notice_until) s += " [" + p.notice + "]";
  return s;
}

void save_state_slot(App& app, int slot) {
  PlaybackState& p = app.playback;
  app.session->save_state(true, p.state_buffer);
  std::string error;
  if (!write_state_file(slot_path(app, slot), p.state_buffer, error)) {
    show_notice(app, "상태 " + std::to_string(slot) + " 저장 실패: " + error, NoticeKind::failure);
    return;
  }
  show_notice(app, "상태 " + std::to_string(slot) + " 저장됨", NoticeKind::status);
  refresh_slot_labels(app);
}

void load_state_slot(App& app, int slot) {
  if (timeline_locked(app)) return;
  PlaybackState& p = app.playback;
  const std::filesystem::path path = slot_read_path(app, slot);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    show_notice(app, "상태 " + std::to_string(slot) + ": 비어 있음", NoticeKind::status);
    return;
  }
  std::string error;
  if (!read_state_file(path, p.state_buffer, error) || !app.session->load_state(p.state_buffer, error)) {
    show_notice(app, "상태 " + std::to_string(slot) + " 불러오기 실패: " + error, NoticeKind::failure);
    FailedSlot& failed = p.failed_slots[static_cast<size_t>(std::clamp(slot, 0, kStateSlotCount - 1))];
    failed.file = path;
    failed.written = std::filesystem::last_write_time(path, ec);
    refresh_slot_labels(app);  // the menus mark it damaged at once
    return;
  }
  app.host->clear_audio();
  follow_board_dips(app);  // the state's DIP switches are the game's now: the menu and the file follow
  show_notice(app, "상태 " + std::to_string(slot) + " 불러옴", NoticeKind::status);
}

void select_state_slot(App& app, int slot) {
  app.settings.playback.slot = slot;
  app.settings.save();
  const SlotInfo info = slot_info(app, slot);
  show_notice(app, "슬롯 " + std::to_string(slot) + (info.damaged ? " (손상됨)" : info.filled ? "" : " (비어 있음)"), NoticeKind::status);
  refresh_menu_checks(app);
}

void refresh_slot_labels(App& app) {
  if (app.menu == nullptr) return;
  set_labels(app.menu->tree, app);
}

void run_playback_step(App& app) {
  PlaybackState& p = app.playback;
  Session& session = *app.session;
  const bool was_rewinding = p.rewinding;
  const bool press = p.rewind_held && !p.rewind_press_seen;  // Backspace went down
  p.rewind_press_seen = p.rewind_held;
  p.rewinding = false;
  if (p.rewind_held && (!app.settings.playback.rewind || session.recording() || session.replaying())) {
    // Said once a press; the game goes on.
    if (press) {
      show_notice(app, !app.settings.playback.rewind ? "되감기 꺼짐 (설정 메뉴)"
                       : session.recording()          ? kNoticeNotWhileRecording
                                                      : kNoticeNotWhileReplaying,
                  NoticeKind::status);
    }
    p.rewind_held = false;
  }
  if (p.rewind_held) {
    const FrameOutput step = session.step(FrameInput{}, FrameMode::rewind);
    if (step.result == StepResult::rewound) {
      p.rewinding = true;
      if (!was_rewinding) app.host->clear_audio();
      follow_board_dips(app);
    } else if (!step.error.empty()) {
      show_notice(app, "되감기 중단: " + step.error, NoticeKind::failure);
    } else if (was_rewinding || press) {
      // The oldest kept frame: its picture stays while Backspace is held.
      show_notice(app, "되감기: 가장 오래된 프레임", NoticeKind::status);
    }
  } else if (app.paused) {
    if (p.frame_advance) emulate_frame(app, FrameMode::silent);
  } else if (p.fast_forward_held || p.fast_forward_on) {
    const int speed = app.settings.playback.fast_forward;
    if (speed > 0) {
      for (int i = 0; i < speed && app.session != nullptr; ++i) emulate_frame(app, FrameMode::silent);
    } else {
      // As fast as possible: frames until most of a display frame's time is used.
      const int64_t until = monotonic_now_ns() + 12'000'000;
      do emulate_frame(app, FrameMode::silent);
      while (monotonic_now_ns() < until);
    }
  } else {
    emulate_frame(app, FrameMode::normal);
  }
  p.frame_advance = false;
  save_recording_if_due(app);
  refresh_window_title(app);
}
