// Run-ahead: each frame runs for real (its sound is the sound heard), then the board runs a few
// frames further with the same inputs to show their picture, and returns to the real frame.
// Input reaches the picture that many frames sooner.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"
#include "board/save_state.h"

struct Board;

struct RunAhead {
  BoardState state;              // the board after the real frame
  std::vector<int16_t> samples;  // the real frame's sound

  // Sets aside the memory once (so frames never allocate).
  void prepare();
  // Runs one real frame and then `frames` (0-2) hidden ones; afterwards the board is as after the
  // real frame (samples included) while its frame buffer shows the last hidden frame.
  void run_frame(Board& board, int frames);
  // The hidden part alone, after a real frame the caller ran.
  void show_ahead(Board& board, int frames);
};
