// Cost of save states on a busy board (the main CPU never idles, the sound CPU plays): saving
// into a state buffer and loading it back, with the picture (as a slot does) and without it
// (as the rewind ring and run-ahead do), and the compressed file form of a slot.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/programs/test_rom.h"
#include "board/save_state.h"

namespace {

std::unique_ptr<Board> busy_board(benchmark::State& state) {
  const test_rom::Images images = test_rom::make_images("busy_main", "", "", "busy_sound");
  if (images.program_rom[0] == 0xFF) {
    state.SkipWithError("assembled busy_main program not found in the build tree");
    return nullptr;
  }
  auto board = std::make_unique<Board>();
  board->power_on();
  test_rom::install(*board, images);
  for (int i = 0; i < 30; ++i) board->run_frame();  // past start-up
  return board;
}

void BM_SaveState(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  const bool picture = state.range(0) != 0;
  std::vector<uint8_t> buffer;
  save_state(*board, RomSetIdentity{}, picture, buffer);
  for (auto _ : state) {
    save_state(*board, RomSetIdentity{}, picture, buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_SaveState)->Arg(1)->Arg(0)->ArgName("picture")->Unit(benchmark::kMicrosecond);

void BM_LoadState(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  const bool picture = state.range(0) != 0;
  std::vector<uint8_t> buffer;
  save_state(*board, RomSetIdentity{}, picture, buffer);
  board->run_frame();
  std::string error;
  for (auto _ : state) {
    if (!load_state(*board, RomSetIdentity{}, buffer, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    benchmark::DoNotOptimize(board->work_ram[0]);
  }
}
BENCHMARK(BM_LoadState)->Arg(1)->Arg(0)->ArgName("picture")->Unit(benchmark::kMicrosecond);

void BM_CompressStateForFile(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> file_bytes;
  std::string error;
  save_state(*board, RomSetIdentity{}, true, buffer);
  for (auto _ : state) {
    compress_state(buffer, file_bytes, error);
    benchmark::DoNotOptimize(file_bytes.data());
  }
  state.counters["file_bytes"] = static_cast<double>(file_bytes.size());
}
BENCHMARK(BM_CompressStateForFile)->Unit(benchmark::kMicrosecond);

void BM_DecompressStateFromFile(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> file_bytes;
  std::string error;
  save_state(*board, RomSetIdentity{}, true, buffer);
  compress_state(buffer, file_bytes, error);
  for (auto _ : state) {
    decompress_state(file_bytes, buffer, error);
    benchmark::DoNotOptimize(buffer.data());
  }
}
BENCHMARK(BM_DecompressStateFromFile)->Unit(benchmark::kMicrosecond);

}  // namespace
