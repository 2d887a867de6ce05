// The frame scheduler: both CPUs interleaved scanline by scanline, interrupts, wait states,
// sound and rendering kept in step.
#include "board/scheduler.h"

#include "board/board_internal.h"

namespace {

constexpr uint8_t kInterruptData = 0xFF;  // RST 38h in interrupt mode 0
constexpr int kMainInterruptLine = 224;

bool is_sound_interrupt_line(int line) { return line == 32 || line == 96 || line == 160 || line == 224; }

}  // namespace

void apply_fetch_wait_states(Board& board, uint8_t r_before) {
  const unsigned fetches = static_cast<unsigned>(board.main_cpu.r - r_before) & 0x7Fu;
  const unsigned steps = (fetches >= 1 && fetches <= 4) ? fetches : 1u;
  // Two wait cycles per five opcode fetches, spread evenly by a phase that cycles 0, 2, 4, 1, 3.
  for (unsigned i = 0; i < steps; ++i) {
    board.wait_state_phase = (board.wait_state_phase + 2) % 5;
    if (board.wait_state_phase <= 1) ++board.main_cpu.cycles;
  }
}

// The frame's steps, inlined into run_frame; the functions of scheduler.h are these same steps.
namespace {

inline void start_frame(Board& board) {
  board.samples.clear();
  board.last_rendered_line = -1;
}

inline void start_line(Board& board, int line) {
  board.current_line = line;
  if (line == kMainInterruptLine) board.main_cpu.irq(kInterruptData);
  if (is_sound_interrupt_line(line)) board.sound_cpu.irq(kInterruptData);
}

inline void finish_line(Board& board, int line) {
  advance_sound(board, board.sound_cpu.cycles);
  if (line < kScreenLines) render_to_current_line(board);
}

inline void finish_frame(Board& board) {
  board.current_line = kScreenLines - 1;
  render_to_current_line(board);

  // Rebase the counters; the last instruction's overshoot carries into the next frame.
  board.main_cpu.cycles -= kCyclesPerFrame;
  board.sound_cpu.cycles -= kCyclesPerFrame;
  board.sample_phase -= static_cast<uint64_t>(kCyclesPerFrame) << 32;
  board.current_line = 0;
  ++board.frame_count;
}

}  // namespace

uint32_t line_end_cycle(int line) {
  return static_cast<uint32_t>(kCyclesPerLine) * static_cast<uint32_t>(line + 1);
}

void begin_frame(Board& board) { start_frame(board); }

void begin_line(Board& board, int line) { start_line(board, line); }

void step_main_cpu(Board& board) {
  const uint8_t r_before = board.main_cpu.r;
  board.main_cpu.step();
  apply_fetch_wait_states(board, r_before);
}

void end_line(Board& board, int line) { finish_line(board, line); }

void end_frame(Board& board) { finish_frame(board); }

void Board::run_frame() {
  start_frame(*this);
  for (int line = 0; line < kLinesPerFrame; ++line) {
    start_line(*this, line);
    const uint32_t target = static_cast<uint32_t>(kCyclesPerLine) * static_cast<uint32_t>(line + 1);
    while (main_cpu.cycles < target) {
      const uint8_t r_before = main_cpu.r;
      main_cpu.step();
      apply_fetch_wait_states(*this, r_before);
    }
    sound_cpu.run_until(target);
    finish_line(*this, line);
  }
  finish_frame(*this);
}
