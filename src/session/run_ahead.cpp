// One frame with run-ahead.
#include "session/run_ahead.h"

#include <string>

#include "board/board.h"

void RunAhead::prepare() { samples.reserve(2048); }

void RunAhead::run_frame(Board& board, int frames) {
  board.run_frame();
  show_ahead(board, frames);
}

void RunAhead::show_ahead(Board& board, int frames) {
  if (frames <= 0) return;
  state = board.state();
  samples.assign(board.samples.begin(), board.samples.end());
  for (int i = 0; i < frames; ++i) board.run_frame();
  // Back to the real frame; the frame buffer keeps the last hidden frame's picture.
  board.state() = state;
  board.samples.assign(samples.begin(), samples.end());
}
