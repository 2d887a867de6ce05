// One frame for every caller, and the board changes a recording logs.
#include "session/session.h"

#include <utility>

Session::Session(Board& board, const RomSetIdentity& identity) : board_(&board), identity_(identity) {
  ahead_.prepare();
}

void Session::rom_set_changed(const RomSetIdentity& identity) {
  identity_ = identity;
  close_frame();
  recording_ = false;
  replaying_ = false;
  rewind_.clear();
}

void Session::set_host_mute(bool muted) { board_->host_mute = muted; }

void Session::close_frame() {
  if (frame_open_ && runner_ != nullptr) runner_->abandon_frame();
  frame_open_ = false;
}

void Session::reset() {
  close_frame();
  if (recording_) recorded_.log.note_reset();
  board_->reset();
}

void Session::set_dip_switches(uint8_t a, uint8_t b) {
  if (recording_) recorded_.log.note_dips(a, b);
  board_->set_dip_switches(a, b);
}

bool Session::write_work_ram(const WorkRamWrite& write) {
  if (!board_->poke_work_ram(write.address, write.value, write.mask)) return false;
  if (recording_) recorded_.log.note_poke(write.address, write.value, write.mask);
  return true;
}

void Session::apply_inputs(uint8_t p1, uint8_t p2, uint8_t system) {
  if (recording_) recorded_.log.note_inputs(p1, p2, system);
  board_->set_inputs(p1, p2, system);
}

void Session::apply_cheats(std::span<const WorkRamWrite> cheats) {
  for (const WorkRamWrite& w : cheats) write_work_ram(w);
}

// The frame itself: kept for rewind, run, logged. False when the runner stopped inside it.
bool Session::run_played_frame() {
  if (!frame_open_ && rewind_.enabled()) rewind_.push(*board_, identity_);  // the state this frame starts from
  if (frame_open_ || (runner_ != nullptr && !replaying_ && runner_->active())) {
    frame_open_ = !runner_->run_frame(*board_);
    if (frame_open_) return false;
  } else {
    board_->run_frame();
  }
  if (recording_) recorded_.log.note_frame();
  return true;
}

FrameOutput Session::step(const FrameInput& input, FrameMode mode) {
  FrameOutput out;
  if (mode == FrameMode::rewind) {
    if (recording_ || replaying_) {
      out.result = StepResult::refused;
    } else if (rewind_.step_back(*board_, identity_, out.error)) {
      close_frame();  // back to where the open frame began, or further
      out.result = StepResult::rewound;
    } else {
      out.result = StepResult::rewind_empty;
    }
    return out;
  }
  if (frame_open_) {
    // Going on with the frame the runner stopped inside: its input is on the board already.
    if (!run_played_frame()) {
      out.result = StepResult::stopped;
      return out;
    }
    apply_cheats(input.cheats);
  } else if (replaying_) {
    if (!replay_frame(out)) return out;
  } else {
    apply_inputs(input.p1, input.p2, input.system);
    apply_cheats(input.cheats);
    if (!run_played_frame()) {
      out.result = StepResult::stopped;
      return out;
    }
    apply_cheats(input.cheats);
  }
  // Every second a recording notes what the board shows, so a replay can prove it matches.
  if (recording_ && board_->frame_count % 60 == 0) recorded_.log.note_check(*board_);
  // Run-ahead: the picture of a frame or two further on, from the same inputs; the sound and
  // the state stay the real frame's. Hidden frames go past the session, so nothing logs them.
  if (run_ahead_frames_ > 0) ahead_.show_ahead(*board_, run_ahead_frames_);
  return out;
}

bool Session::replay_frame(FrameOutput& out) {
  ReplayEvent event;
  bool ran = false;
  while (cursor_.next(replay_, ran, event)) {
    switch (event.tag) {
      case InputEvent::frame:
        run_played_frame();
        ++cursor_.frames_done;
        ran = true;
        break;
      case InputEvent::inputs: apply_inputs(event.operands[0], event.operands[1], event.operands[2]); break;
      case InputEvent::dips: set_dip_switches(event.operands[0], event.operands[1]); break;
      case InputEvent::reset: reset(); break;
      case InputEvent::poke:
        write_work_ram({static_cast<uint16_t>(event.operands[0] | event.operands[1] << 8), event.operands[2],
                        event.operands[3]});
        break;
      case InputEvent::check:
        if (!cursor_.verify(event, *board_, out.error)) {
          replaying_ = false;
          out.result = StepResult::replay_differs;
          return false;
        }
        break;
    }
  }
  if (!ran) {
    replaying_ = false;
    out.result = StepResult::replay_ended;
  }
  return ran;
}

void Session::set_run_ahead(int frames) { run_ahead_frames_ = frames < 0 ? 0 : frames > 2 ? 2 : frames; }

void Session::configure_rewind(std::size_t arena_bytes, uint32_t max_frames) {
  rewind_.configure(arena_bytes, max_frames);
}

void Session::save_state(bool with_picture, std::vector<uint8_t>& out) const {
  ::save_state(*board_, identity_, with_picture, out);
}

bool Session::load_state(std::span<const uint8_t> state, std::string& error) {
  if (recording_ || replaying_) {
    error = recording_ ? "not while recording" : "not while replaying";
    return false;
  }
  if (!::load_state(*board_, identity_, state, error)) return false;
  close_frame();
  rewind_.clear();
  return true;
}

void Session::start_recording() {
  recorded_ = Recording{};
  recorded_.rom_set = identity_;
  if (board_->frame_count != 0) ::save_state(*board_, identity_, false, recorded_.start_state);
  recording_ = true;
}

bool Session::start_replay(Recording recording, std::string& error) {
  replay_ = std::move(recording);
  if (!cursor_.start(*board_, replay_, identity_, error)) return false;
  replaying_ = true;
  return true;
}
