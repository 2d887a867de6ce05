// Speed of one emulated frame on a busy board: the main CPU never idles (it keeps rewriting the
// tile map and the palette, with eight sprites on screen) while the sound CPU plays notes.
// Frames per second are reported as items_per_second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "board/board.h"
#include "board/programs/test_rom.h"

namespace {

void BM_RunFrameBusyBoard(benchmark::State& state) {
  const test_rom::Images images = test_rom::make_images("busy_main", "", "", "busy_sound");
  if (images.program_rom[0] == 0xFF) {
    state.SkipWithError("assembled busy_main program not found in the build tree");
    return;
  }
  auto board = std::make_unique<Board>();
  board->power_on();
  test_rom::install(*board, images);
  for (int i = 0; i < 10; ++i) board->run_frame();  // past start-up

  for (auto _ : state) {
    board->run_frame();
    benchmark::DoNotOptimize(board->frame_buffer[0]);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["samples_last_frame"] = static_cast<double>(board->samples.size());
}
BENCHMARK(BM_RunFrameBusyBoard)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
