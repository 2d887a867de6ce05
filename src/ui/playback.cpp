// The front end's side of states, rewind, fast-forward, run-ahead, recording and replay.
#include "ui/playback.h"

#include <cstdio>
#include <span>
#include <string>
#include <utility>

#include "ui/state_files.h"
#include "board/board.h"
#include "ui/actions.h"
#include "ui/app_state.h"
#include "ui/commands.h"
#include "platform/clock.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "ui/english_fallback.h"
#include "ui/menu_ids.h"
#include "ui/menu_state.h"
#include "ui/cheats.h"
#include "ui/state_slots.h"
#include "session/session.h"

namespace {

// 48 * 1,048,576 = 50,331,648 bytes.
constexpr std::size_t kRewindArenaBytes = 48u << 20;  // far more than 120 s of play need in practice

std::string set_name(const App& app) { return release_file_stem(app.loaded_release); }

std::filesystem::path slot_path(const App& app, int slot) {
  return state_slot_path(app.settings.path.parent_path(), set_name(app), slot);
}

RomSetIdentity loaded_identity(const App& app) {
  return rom_set_identity(*app.board, app.loaded_release);
}

// Goes down into popups by recursion and changes only the labels of slot items.
void set_labels(std::vector<MenuEntry>& entries, App& app) {
  for (MenuEntry& e : entries) {
    if (e.kind == MenuEntryKind::Popup) {
      set_labels(e.children, app);
      continue;
    }
    // The ids from the first save item to the last select item are taken as back-to-back blocks of
    // kStateSlotCount, so the remainder is the slot: with ten slots, an offset of 13 would give
    // slot 3. An unrelated id placed in this range would be relabelled too.
    if (e.id < cmd::kStateSaveFirst || e.id >= cmd::kStateSelectFirst + kStateSlotCount) continue;
    const int slot = (e.id - cmd::kStateSaveFirst) % kStateSlotCount;
    e.label = slot_menu_label(slot, read_slot_info(slot_path(app, slot)));
    // The label is rebuilt from scratch each time, so the English form has to be applied again
    // here.
    if (app.menu->english_labels) e.label = english_fallback(e.label);
  }
}

// A rewind or a loaded state cannot be part of a recording or a replay.
bool timeline_locked(App& app) {
  if (app.session->recording() || app.session->replaying()) {
    // Recording is tested first and gives the message when both are running, which start_playback
    // allows.
    show_notice(app, app.session->recording() ? "Not while recording" : "Not while replaying", NoticeKind::failure);
    return true;
  }
  return false;
}

}  // namespace

void configure_rewind(App& app) {
  if (!app.settings.playback.rewind) {
    app.session->configure_rewind(0, 0);
    return;
  }
  // Counts 60 to the second: a setting of 120 passes 7200.
  app.session->configure_rewind(kRewindArenaBytes, static_cast<uint32_t>(app.settings.playback.rewind_seconds * 60));
}

// The replay is set up before the recording, so a refused replay returns before any recording
// starts. Rewind and run-ahead are already configured by then.
bool start_playback(App& app, const std::filesystem::path& record_path, const std::filesystem::path& replay_path) {
  PlaybackState& p = app.playback;
  configure_rewind(app);
  app.session->set_run_ahead(app.settings.playback.run_ahead);
  // Reserved with the same flag save_state_slot passes, so the buffer is sized once for the states
  // it will hold.
  p.state_buffer.reserve(state_size(true));
  if (!replay_path.empty()) {
    std::string error;
    Recording replay;
    // The session gets the recording only if the file could be read; whichever step fails leaves
    // its reason in error.
    if (!read_recording(replay_path, replay, error) || !app.session->start_replay(std::move(replay), error)) {
      std::fprintf(stderr, "Replay refused: %s\n", error.c_str());
      return false;
    }
  }
  if (!record_path.empty()) {
    p.record_path = record_path;
    app.session->start_recording();
  }
  return true;
}

// Returns at once when nothing is being recorded, so callers need not check first.
void finish_recording(App& app) {
  PlaybackState& p = app.playback;
  if (!app.session->recording()) return;
  app.session->stop_recording();
  const Recording& recorded = app.session->recorded();
  std::string error;
  if (!write_recording(p.record_path, recorded, error)) {
    std::fprintf(stderr, "Recording not saved: %s\n", error.c_str());
  } else {
    std::fprintf(stderr, "Recording saved: %s (%u frames)\n", utf8_of(p.record_path).c_str(), recorded.log.frames);
  }
}

// Call this once app.board and app.loaded_release describe the new set, since the identity and the
// slot paths are built from them. The recording is finished first because its inputs belong to the
// set that ran before.
void playback_rom_changed(App& app) {
  finish_recording(app);
  app.session->rom_set_changed(loaded_identity(app));
  refresh_slot_labels(app);
}

std::string playback_title_suffix(const App& app, int64_t now_ns) {
  const PlaybackState& p = app.playback;
  std::string s;
  if (app.session != nullptr && app.session->recording()) s += " [REC]";
  if (app.session != nullptr && app.session->replaying()) s += " [REPLAY]";
  // Rewind hides fast-forward, as run_playback_step also tries it first. Recording while
  // fast-forwarding gives " [REC] [FAST]".
  if (p.rewinding) s += " [REWIND]";
  else if (p.fast_forward_held || p.fast_forward_on) s += " [FAST]";
  if (now_ns < p.notice_until) s += " [" + p.notice + "]";
  return s;
}

// Allowed during a recording or replay, unlike loading, because it does not move the session to
// another point in time.
void save_state_slot(App& app, int slot) {
  PlaybackState& p = app.playback;
  app.session->save_state(true, p.state_buffer);
  std::string error;
  if (!write_state_file(slot_path(app, slot), p.state_buffer, error)) {
    show_notice(app, "State " + std::to_string(slot) + " not saved: " + error, NoticeKind::failure);
    return;
  }
  show_notice(app, "State " + std::to_string(slot) + " saved", NoticeKind::status);
  refresh_slot_labels(app);
}

void load_state_slot(App& app, int slot) {
  if (timeline_locked(app)) return;
  PlaybackState& p = app.playback;
  const std::filesystem::path path = slot_path(app, slot);
  std::error_code ec;
  // The error code keeps this from throwing; a check that fails is reported as an empty slot.
  if (!std::filesystem::exists(path, ec)) {
    show_notice(app, "State " + std::to_string(slot) + " is empty", NoticeKind::status);
    return;
  }
  std::string error;
  if (!read_state_file(path, p.state_buffer, error) || !app.session->load_state(p.state_buffer, error)) {
    show_notice(app, "State " + std::to_string(slot) + " not loaded: " + error, NoticeKind::failure);
    return;
  }
  // Reached only after a successful load, so a refused one leaves the sound alone.
  app.host->clear_audio();
  show_notice(app, "State " + std::to_string(slot) + " loaded", NoticeKind::status);
}

// The choice is stored in the settings at once, and an empty slot may be chosen as well.
void select_state_slot(App& app, int slot) {
  app.settings.playback.slot = slot;
  app.settings.save();
  const SlotInfo info = read_slot_info(slot_path(app, slot));
  show_notice(app, "Slot " + std::to_string(slot) + (info.filled ? "" : " (empty)"), NoticeKind::status);
  refresh_menu_checks(app);
}

void refresh_slot_labels(App& app) {
  if (app.menu == nullptr) return;
  set_labels(app.menu->tree, app);
}

// Runs one loop step by the first case that applies: rewind, pause, fast-forward, normal play. A
// held rewind therefore also works while paused.
void run_playback_step(App& app) {
  PlaybackState& p = app.playback;
  Session& session = *app.session;
  // Kept before the reset below, so that the audio is cleared only on the first step of a rewind
  // and not on each one.
  const bool was_rewinding = p.rewinding;
  p.rewinding = false;
  if (p.rewind_held && app.settings.playback.rewind && !session.recording() && !session.replaying()) {
    // If the step gives neither a rewound frame nor an error, nothing is emulated instead: the
    // game stands still while the key is held.
    const FrameOutput step = session.step(FrameInput{}, FrameMode::rewind);
    if (step.result == StepResult::rewound) {
      p.rewinding = true;
      if (!was_rewinding) app.host->clear_audio();
    } else if (!step.error.empty()) {
      show_notice(app, "Rewind stopped: " + step.error, NoticeKind::failure);
    }
  } else if (app.paused) {
    if (p.frame_advance) emulate_frame(app, FrameMode::silent);
  } else if (p.fast_forward_held || p.fast_forward_on) {
    const int speed = app.settings.playback.fast_forward;
    if (speed > 0) {
      // A setting of 4 runs four frames in this step. The session is checked again before each
      // one, so the loop ends if it goes away.
      for (int i = 0; i < speed && app.session != nullptr; ++i) emulate_frame(app, FrameMode::silent);
    } else {
      // As fast as possible: frames until most of a display frame's time is used.
      const int64_t until = monotonic_now_ns() + 12'000'000;
      // At least one frame runs, and the 12 ms limit is tested only between frames, so the last
      // may overrun it. Frames of 5 ms each would give three.
      do emulate_frame(app, FrameMode::silent);
      while (monotonic_now_ns() < until);
    }
  } else {
    emulate_frame(app, FrameMode::normal);
  }
  // Cleared in every case, so a frame advance asked for during play does not wait for the next
  // pause.
  p.frame_advance = false;
  refresh_window_title(app);
}
