// The busy board's frame through the session with the debugger: not attached, attached with
// nothing to watch (the board's own frame, chosen per frame), and with a breakpoint that is
// never reached (every instruction through the debugger's stepping path).
#include <benchmark/benchmark.h>

#include <memory>

#include "board/board.h"
#include "board/programs/test_rom.h"
#include "debug/debugger.h"
#include "session/session.h"

namespace {

enum class Attach { none, idle, far_breakpoint };

void run_busy_frames(benchmark::State& state, Attach attach) {
  const test_rom::Images images = test_rom::make_images("busy_main", "", "", "busy_sound");
  if (images.program_rom[0] == 0xFF) {
    state.SkipWithError("assembled busy_main program not found in the build tree");
    return;
  }
  auto board = std::make_unique<Board>();
  board->power_on();
  test_rom::install(*board, images);
  board->reset();
  Session session(*board, RomSetIdentity{});
  Debugger debugger;
  if (attach != Attach::none) session.attach_runner(&debugger);
  if (attach == Attach::far_breakpoint) {
    Breakpoint far;
    far.address = 0x7FF0;
    debugger.add_breakpoint(far);
  }
  for (int i = 0; i < 10; ++i) session.step(FrameInput{}, FrameMode::normal);  // past start-up
  for (auto _ : state) {
    session.step(FrameInput{}, FrameMode::normal);
    benchmark::DoNotOptimize(board->frame_buffer[0]);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_BusyFrameNoDebugger(benchmark::State& state) { run_busy_frames(state, Attach::none); }
void BM_BusyFrameDebuggerIdle(benchmark::State& state) { run_busy_frames(state, Attach::idle); }
void BM_BusyFrameFarBreakpoint(benchmark::State& state) { run_busy_frames(state, Attach::far_breakpoint); }
BENCHMARK(BM_BusyFrameNoDebugger)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BusyFrameDebuggerIdle)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BusyFrameFarBreakpoint)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
