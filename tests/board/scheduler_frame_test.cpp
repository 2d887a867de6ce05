// The frame scheduler: fetch wait states, interrupts per frame, counter and sample clock rebasing.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board_harness.h"
#include "board/board_internal.h"

namespace {

using board_test::make_board;

// Copies bytes into a region at an offset.
template <size_t N>
void put(uint8_t (&region)[N], size_t offset, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) region[offset++] = b;
}

TEST(FetchWaitStates, PhaseTable) {
  struct Case {
    int phase;
    uint8_t r_before;
    uint8_t r_after;
    uint32_t extra;
    int phase_after;
  };
  const Case cases[] = {
      {0, 0x00, 0x01, 0, 2},  // one fetch: phase 2, nothing added
      {4, 0x10, 0x12, 1, 3},  // prefixed at phase 4: 1 (+1), 3
      {2, 0x10, 0x12, 1, 1},  // prefixed at phase 2: 4, 1 (+1)
      {1, 0x10, 0x12, 1, 0},  // prefixed at phase 1: 3, 0 (+1)
      {0, 0x10, 0x14, 1, 3},  // four fetches: 2, 4, 1 (+1), 3
      {4, 0x10, 0x14, 2, 2},  // four fetches: 1 (+1), 3, 0 (+1), 2
      {3, 0x10, 0x10, 1, 0},  // no fetch counts as one wait step
      {3, 0x10, 0x15, 1, 0},  // five or more fetches count as one wait step
      {0, 0x10, 0x7F, 0, 2},  // 111 fetches: one step
      {2, 0x7F, 0x00, 0, 4},  // r wraps within seven bits
      {2, 0x7E, 0x80, 1, 1},  // bit 7 (loaded by LD R,A) does not count
  };
  for (const Case& c : cases) {
    auto board = make_board();
    board->wait_state_phase = c.phase;
    board->main_cpu.cycles = 1000;
    board->main_cpu.r = c.r_after;
    apply_fetch_wait_states(*board, c.r_before);
    EXPECT_EQ(board->main_cpu.cycles - 1000, c.extra) << "phase " << c.phase << " r " << int(c.r_before) << "->" << int(c.r_after);
    EXPECT_EQ(board->wait_state_phase, c.phase_after) << "phase " << c.phase << " r " << int(c.r_before) << "->" << int(c.r_after);
  }
}

TEST(FetchWaitStates, SingleFetchInstructionsAddTwoPerFive) {
  auto board = make_board();  // ROM is all zero: NOPs
  Z80Cpu& cpu = board->main_cpu;
  const auto step = [&] {
    const uint8_t r = cpu.r;
    cpu.step();
    apply_fetch_wait_states(*board, r);
  };
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(cpu.cycles, 22u);
  EXPECT_EQ(board->wait_state_phase, 0);
  for (int i = 0; i < 5; ++i) step();
  EXPECT_EQ(cpu.cycles, 44u);
}

// Main and sound programs: count accepted interrupts in RAM from a HALT loop.
void load_interrupt_counters(Board& b, bool im1) {
  // LD SP,nn; LD HL,counter; IM 1 (or two NOPs for IM 0, where 0xFF runs RST 38h); EI; HALT; JR -3
  put(b.program_rom, 0x0000, {0x31, 0x00, 0xD0, 0x21, 0x00, 0xC0});
  put(b.sound_rom, 0x0000, {0x31, 0x00, 0x88, 0x21, 0x00, 0x80});
  for (uint8_t* rom : {b.program_rom, b.sound_rom}) {
    rom[6] = im1 ? 0xED : 0x00;
    rom[7] = im1 ? 0x56 : 0x00;
    rom[8] = 0xFB;
    rom[9] = 0x76;
    rom[10] = 0x18;
    rom[11] = 0xFD;
    rom[0x38] = 0x34;  // INC (HL)
    rom[0x39] = 0xFB;  // EI
    rom[0x3A] = 0xC9;  // RET
  }
}

TEST(FrameScheduler, InterruptsPerFrame) {
  for (bool im1 : {false, true}) {
    auto board = make_board();
    load_interrupt_counters(*board, im1);
    for (int frame = 1; frame <= 3; ++frame) {
      board->run_frame();
      EXPECT_EQ(board->work_ram[0], frame) << "im1 " << im1;
      EXPECT_EQ(board->sound_ram[0], 4 * frame) << "im1 " << im1;
      // Both CPUs sit in their HALT after handling the interrupts.
      EXPECT_EQ(board->main_cpu.pc, 0x000A);
      EXPECT_EQ(board->sound_cpu.pc, 0x000A);
    }
  }
}

TEST(FrameScheduler, RequestWaitsWhileInterruptsAreDisabledAndDoesNotStack) {
  auto board = make_board();
  // DI, then count BC = 4640 down (about 128,000 cycles: past the second frame's scanline 224,
  // before the end of that frame), then EI and HALT forever.
  put(board->program_rom, 0x0000,
      {0x31, 0x00, 0xD0, 0x21, 0x00, 0xC0, 0xF3, 0x01, 0x20, 0x12,  // LD SP; LD HL; DI; LD BC,4640
       0x0B, 0x78, 0xB1, 0x20, 0xFB,                                  // DEC BC; LD A,B; OR C; JR NZ
       0xFB, 0x76, 0x18, 0xFD});                                      // EI; HALT; JR -3
  put(board->program_rom, 0x38, {0x34, 0xFB, 0xC9});
  put(board->sound_rom, 0x0000, {0x18, 0xFE});
  board->run_frame();
  EXPECT_EQ(board->work_ram[0], 0);
  EXPECT_TRUE(board->main_cpu.status.irq_pending);
  board->run_frame();
  EXPECT_EQ(board->main_cpu.pc, 0x0011) << "the delay loop should end during the second frame";
  EXPECT_EQ(board->work_ram[0], 1);  // two requests, one interrupt
  board->run_frame();
  EXPECT_EQ(board->work_ram[0], 2);
}

TEST(FrameScheduler, CountersAndSampleClockAreRebased) {
  auto board = make_board();
  put(board->program_rom, 0x0000, {0x18, 0xFE});  // JR -2 on both CPUs (12 cycles)
  put(board->sound_rom, 0x0000, {0x18, 0xFE});
  const uint64_t step = board->sample_step;
  std::vector<size_t> counts;
  for (int frame = 0; frame < 4; ++frame) {
    board->run_frame();
    counts.push_back(board->samples.size());
    EXPECT_EQ(board->current_line, 0);
    EXPECT_LT(board->main_cpu.cycles, 16u);  // the overshoot of the last instruction, wait cycles included
    EXPECT_LT(board->sound_cpu.cycles, 12u);
    EXPECT_LT(board->sample_phase, step);  // the next sample is due within 83 1/3 cycles
  }
  EXPECT_EQ(counts, (std::vector<size_t>{798, 799, 799, 798}));
  EXPECT_EQ(board->sample_phase, 3194 * step - (uint64_t{4} * kCyclesPerFrame << 32) + step);
}

TEST(FrameScheduler, SamplesAreEmptiedAtFrameStartAndCapacityIsKept) {
  auto board = make_board();
  put(board->program_rom, 0x0000, {0x18, 0xFE});
  put(board->sound_rom, 0x0000, {0x18, 0xFE});
  board->run_frame();
  const int16_t* storage = board->samples.data();
  const size_t capacity = board->samples.capacity();
  for (int i = 0; i < 5; ++i) board->run_frame();
  EXPECT_EQ(board->samples.data(), storage);
  EXPECT_EQ(board->samples.capacity(), capacity);
  EXPECT_LE(board->samples.size(), 800u);
}

}  // namespace
