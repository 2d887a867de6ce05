// Cost of save states on a busy board (the main CPU never idles, the sound CPU plays): saving
// into a state buffer and loading it back, with the picture (as a slot does) and without it
// (as the rewind ring and run-ahead do), and the compressed file form of a slot.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/programs/test_rom.h"
#include "session/rewind_ring.h"
#include "session/session.h"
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

namespace {

// The rewind ring's cost while playing: a busy frame alone, and a busy frame with the push of the
// state before it (the difference of the two is the ring's share of a frame). The second also
// reports the memory 60 s (3,600 frames) of busy play take in the ring.
void BM_BusyFrame(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  for (auto _ : state) {
    board->run_frame();
    benchmark::DoNotOptimize(board->frame_buffer[0]);
  }
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_BusyFrameWithRewindPush(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  RewindRing ring;
  ring.configure(64u << 20, 3600);
  for (int i = 0; i < 3600; ++i) {
    ring.push(*board, RomSetIdentity{});
    board->run_frame();
  }
  state.counters["frames_kept"] = ring.frames();
  state.counters["MB_for_60s"] = static_cast<double>(ring.bytes_used()) / (1 << 20);
  for (auto _ : state) {
    ring.push(*board, RomSetIdentity{});
    board->run_frame();
    benchmark::DoNotOptimize(board->frame_buffer[0]);
  }
}
BENCHMARK(BM_BusyFrameWithRewindPush)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_RewindPushOnly(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  RewindRing ring;
  ring.configure(64u << 20, 3600);
  // Alternate between two consecutive states so each push codes one real frame's difference.
  std::vector<uint8_t> a, b;
  save_state(*board, RomSetIdentity{}, false, a);
  board->run_frame();
  save_state(*board, RomSetIdentity{}, false, b);
  auto twin = std::make_unique<Board>(*board);
  std::string error;
  load_state(*twin, RomSetIdentity{}, a, error);
  bool flip = false;
  for (auto _ : state) {
    ring.push(flip ? *twin : *board, RomSetIdentity{});
    flip = !flip;
  }
}
BENCHMARK(BM_RewindPushOnly)->Unit(benchmark::kMicrosecond);

// A played frame with run-ahead: the real frame, then 1 or 2 hidden frames and the return to the
// real one (a copy of the board's running state), as the session runs it.
void BM_BusyFrameWithRunAhead(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  Session session(*board, RomSetIdentity{});
  session.set_run_ahead(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    session.step(FrameInput{}, FrameMode::normal);
    benchmark::DoNotOptimize(board->frame_buffer[0]);
  }
}
BENCHMARK(BM_BusyFrameWithRunAhead)->Arg(1)->Arg(2)->ArgName("frames")->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
