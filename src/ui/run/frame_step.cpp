// Rewind, frame advance, fast-forward, replayed and normal frames, one loop step at a time.
#include "ui/run/frame_step.h"

#include <cstdio>
#include <span>
#include <string>

#include "game/cheats.h"
#include "platform/clock.h"
#include "session/session.h"
#include "ui/playback/recording_file.h"
#include "ui/run/play_state.h"
#include "ui/run/board_truth.h"
#include "ui/run/host.h"
#include "ui/run/status.h"

namespace {

// Writes the recording every few seconds of play; a write that fails (a full disk) is reported
// once as a notice, and again when writing works once more.
void save_recording_if_due(Play& play) {
  PlaybackState& p = play.playback;
  if (!play.session->recording() || p.record_file == nullptr) return;
  std::string message;
  const RecordingSaveResult result = p.record_file->save_if_due(play.session->recorded(), message);
  if (result == RecordingSaveResult::failed) {
    show_notice(play, "녹화 저장 실패: " + message, NoticeKind::failure);
  } else if (result == RecordingSaveResult::saved_again) {
    show_notice(play, "녹화 다시 저장됨: " + message, NoticeKind::failure);
  }
}

}  // namespace

// What the end of a replay says, over the picture and on standard error: how far it got and how
// many checks matched, or where it stopped differing.
void report_replay_end(Play& play, const FrameOutput& step) {
  const ReplayCursor& cursor = play.session->replay_cursor();
  const std::string frames = std::to_string(cursor.frames_done);
  const std::string total = std::to_string(play.session->replay().log.frames);
  const std::string checks = std::to_string(cursor.checks_passed);
  if (step.result == StepResult::replay_ended) {
    std::fprintf(stderr, "Replay finished: %s of %s frames, %s checks matched\n", frames.c_str(), total.c_str(),
                 checks.c_str());
    show_notice(play, "리플레이 끝: " + frames + "/" + total + " 프레임, 검사 " + checks + "개 일치", NoticeKind::status);
  } else {
    std::fprintf(stderr, "Replay stopped: %s (%s of %s frames, %s checks matched)\n", step.error.c_str(),
                 frames.c_str(), total.c_str(), checks.c_str());
    show_notice(play, "리플레이 중단: " + step.error, NoticeKind::status);
  }
  follow_board_dips(play, DipsKept::this_run);
}

void emulate_frame(Play& play, FrameMode mode) {
  Session& session = *play.session;
  CheatWrites cheats;
  const std::size_t cheat_count = play.settings.cheats_enabled ? cheat_writes(play.settings, cheats) : 0;
  const FrameInput input{play.inputs.p1, play.inputs.p2, play.inputs.system,
                         std::span<const WorkRamWrite>(cheats.data(), cheat_count)};
  const bool replaying = session.replaying();
  const FrameOutput step = session.step(input, mode);
  if (replaying && step.result != StepResult::ran) {
    report_replay_end(play, step);
    return;
  }
  if (replaying) follow_board_dips(play, DipsKept::this_run);  // the recorded DIP changes show in the menu
  if (mode == FrameMode::normal && play.settings.sound_enabled) play.host->queue_audio();
}

void run_playback_step(Play& play) {
  PlaybackState& p = play.playback;
  Session& session = *play.session;
  const bool was_rewinding = p.rewinding;
  const bool press = p.rewind_held && !p.rewind_press_seen;  // Backspace went down
  p.rewind_press_seen = p.rewind_held;
  p.rewinding = false;
  if (p.rewind_held && (!play.settings.playback.rewind || session.recording() || session.replaying())) {
    // Said once a press; the game goes on.
    if (press) {
      show_notice(play, !play.settings.playback.rewind ? "되감기 꺼짐 (설정 메뉴)"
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
      if (!was_rewinding) play.host->clear_audio();
      follow_board_dips(play);
    } else if (!step.error.empty()) {
      show_notice(play, "되감기 중단: " + step.error, NoticeKind::failure);
    } else if (was_rewinding || press) {
      // The oldest kept frame: its picture stays while Backspace is held.
      show_notice(play, "되감기: 가장 오래된 프레임", NoticeKind::status);
    }
  } else if (play.paused) {
    if (p.frame_advance) emulate_frame(play, FrameMode::silent);
  } else if (p.fast_forward_held || p.fast_forward_on) {
    const int speed = play.settings.playback.fast_forward;
    if (speed > 0) {
      for (int i = 0; i < speed && play.session != nullptr; ++i) emulate_frame(play, FrameMode::silent);
    } else {
      // As fast as possible: frames until most of a display frame's time is used.
      const int64_t until = monotonic_now_ns() + 12'000'000;
      do emulate_frame(play, FrameMode::silent);
      while (monotonic_now_ns() < until);
    }
  } else {
    emulate_frame(play, FrameMode::normal);
  }
  p.frame_advance = false;
  save_recording_if_due(play);
  refresh_window_title(play);
}
