// One frame with run-ahead.
#include "board/run_ahead.h"

#include <string>

#include "board/board.h"

void RunAhead::prepare() {
  state.reserve(state_size(false));
  samples.reserve(2048);
}

void RunAhead::run_frame(Board& board, int frames, const RomSetIdentity& rom_set) {
  board.run_frame();
  show_ahead(board, frames, rom_set);
}

void RunAhead::show_ahead(Board& board, int frames, const RomSetIdentity& rom_set) {
  if (frames <= 0) return;
  save_state(board, rom_set, false, state);
  samples.assign(board.samples.begin(), board.samples.end());
  InputLog* const log = board.input_log;
  board.input_log = nullptr;  // hidden frames are not part of a recording
  for (int i = 0; i < frames; ++i) board.run_frame();
  board.input_log = log;
  std::string error;
  load_state(board, rom_set, state, error);  // the board's own state: always loads
  board.samples.assign(samples.begin(), samples.end());
}
