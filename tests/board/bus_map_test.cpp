// Memory maps of both CPUs and the video RAM wait cycles.
#include <gtest/gtest.h>

#include <cstdint>

#include "board_harness.h"
#include "board/board_internal.h"

namespace {

using namespace board_test;

// Fills a region with a pattern that differs per offset and per region.
template <size_t N>
void fill(uint8_t (&region)[N], uint8_t salt) {
  // Without the page term the bytes would repeat every 256 offsets. With it, video RAM quarters
  // 0x1000 apart differ by 16 * 13 = 208.
  for (size_t i = 0; i < N; ++i) region[i] = static_cast<uint8_t>((i * 7 + (i >> 8) * 13 + salt) & 0xFF);
}

// Each test gets a fresh board whose regions hold different patterns, so a read that lands in the
// wrong region or offset shows up as a wrong byte.
class BusMap : public ::testing::Test {
 protected:
  void SetUp() override {
    board = make_board();
    fill(board->program_rom, 1);
    fill(board->sound_rom, 2);
    fill(board->work_ram, 3);
    fill(board->sprite_ram, 4);
    fill(board->palette_ram, 5);
    fill(board->video_ram, 6);
    fill(board->sound_ram, 7);
  }
  std::unique_ptr<Board> board;
};

TEST_F(BusMap, MainCpuReads) {
  Board& b = *board;
  struct Case {
    uint16_t address;
    uint8_t bank;
    uint8_t port_c;  // chooses the video RAM quarter
    const uint8_t* expected;
  };
  // The window at 0x8000 shows ROM from 0x10000 + bank * 0x4000, so 0xBFFF in bank 2 is 0x1BFFF.
  // The video window adds 0x1000 per quarter, taken from port C bits 1-2: the value 4 means
  // quarter 2, so 0xE123 is 0x2123.
  const Case cases[] = {
      {0x0000, 0, 0, &b.program_rom[0x0000]},
      {0x7FFF, 3, 0, &b.program_rom[0x7FFF]},
      {0x8000, 0, 0, &b.program_rom[0x10000]},
      {0x8000, 1, 0, &b.program_rom[0x14000]},
      {0x8000, 3, 0, &b.program_rom[0x1C000]},
      {0xBFFF, 2, 0, &b.program_rom[0x1BFFF]},
      {0xBFFF, 3, 0, &b.program_rom[0x1FFFF]},
      {0xC000, 0, 0, &b.work_ram[0]},
      {0xCFFF, 0, 0, &b.work_ram[0xFFF]},
      {0xD000, 0, 0, &b.sprite_ram[0]},
      {0xD7FF, 0, 0, &b.sprite_ram[0x7FF]},
      {0xD800, 0, 0, &b.palette_ram[0]},
      {0xDFFF, 0, 0, &b.palette_ram[0x7FF]},
      {0xE000, 0, 0, &b.video_ram[0x0000]},
      {0xEFFF, 0, 0, &b.video_ram[0x0FFF]},
      {0xE000, 0, 2, &b.video_ram[0x1000]},
      {0xE123, 0, 4, &b.video_ram[0x2123]},
      {0xE000, 0, 6, &b.video_ram[0x3000]},
      {0xEFFF, 0, 7, &b.video_ram[0x3FFF]},  // port C bit 0 does not choose the quarter
  };
  for (const Case& c : cases) {
    main_out(b, 0x15, static_cast<uint8_t>(c.bank << 2));
    main_out(b, 0x16, c.port_c);
    EXPECT_EQ(main_read(b, c.address), *c.expected) << std::hex << c.address << " bank " << int(c.bank);
  }
}

TEST_F(BusMap, ProgramRomGapIsNeverVisible) {
  Board& b = *board;
  // Image bytes 0x8000-0xFFFF lie between the fixed half and the first bank, so only they get the
  // marker.
  for (int i = 0; i < 0x20000; ++i) b.program_rom[i] = (i >= 0x8000 && i < 0x10000) ? 0xA5 : 0x00;
  for (int bank = 0; bank < 4; ++bank) {
    main_out(b, 0x15, static_cast<uint8_t>(bank << 2));
    for (uint32_t a = 0; a < 0xC000; a += 0x100) {
      ASSERT_NE(main_read(b, static_cast<uint16_t>(a)), 0xA5) << std::hex << a;
    }
  }
}

TEST_F(BusMap, MainCpuWrites) {
  Board& b = *board;
  const auto rom = b.program_rom[0x10005];
  main_write(b, 0x0005, 0x11);
  main_write(b, 0x8005, 0x11);
  // The pattern byte here is 5 * 7 + 1 = 0x24, so 0x11 could only come from the write.
  EXPECT_NE(b.program_rom[5], 0x11);
  EXPECT_EQ(b.program_rom[0x10005], rom);
  main_write(b, 0xC001, 0x21);
  main_write(b, 0xD002, 0x22);
  main_write(b, 0xD803, 0x23);
  main_write(b, 0xE004, 0x24);
  main_out(b, 0x16, 0x06);
  main_write(b, 0xE005, 0x25);
  EXPECT_EQ(b.work_ram[1], 0x21);
  EXPECT_EQ(b.sprite_ram[2], 0x22);
  EXPECT_EQ(b.palette_ram[3], 0x23);
  EXPECT_EQ(b.video_ram[4], 0x24);
  EXPECT_EQ(b.video_ram[0x3005], 0x25);
}

TEST_F(BusMap, SoundCpuMap) {
  Board& b = *board;
  struct Case {
    uint16_t address;
    int expected;
  };
  // Sound RAM is 0x800 bytes repeated through 0x8000-0x9FFF, so 0x8801 is offset 1. The sound chip
  // addresses from 0xA000 to 0xDFFF read as 0xFF.
  const Case reads[] = {
      {0x0000, b.sound_rom[0]},       {0x7FFF, b.sound_rom[0x7FFF]}, {0x8000, b.sound_ram[0]},
      {0x8801, b.sound_ram[1]},       {0x9FFF, b.sound_ram[0x7FF]},  {0xA000, 0xFF},
      {0xC000, 0xFF},                 {0xDFFF, 0xFF},
  };
  for (const Case& c : reads) EXPECT_EQ(sound_read(b, c.address), c.expected) << std::hex << c.address;

  sound_write(b, 0x9803, 0x42);  // the fourth copy of sound RAM
  EXPECT_EQ(b.sound_ram[3], 0x42);
  EXPECT_EQ(sound_read(b, 0x8003), 0x42);
  const uint8_t rom = b.sound_rom[0x10];
  sound_write(b, 0x0010, 0x99);
  sound_write(b, 0xE000, 0x99);
  EXPECT_EQ(b.sound_rom[0x10], rom);
  // The sound CPU never sees main CPU memory.
  b.work_ram[0] = 0x5A;
  EXPECT_NE(sound_read(b, 0xC000), 0x5A);
}

TEST_F(BusMap, ChipWritesGoToTheirChip) {
  Board& b = *board;
  // The writes use the first and last address of each chip's 0x2000 window. The low four bits
  // become the attenuation, 0x9x for channel 0 and 0xBx for channel 1, and four different values
  // expose a mix-up.
  sound_write(b, 0xA000, 0x93);
  sound_write(b, 0xBFFF, 0xB4);
  sound_write(b, 0xC000, 0x95);
  sound_write(b, 0xDFFF, 0xB6);
  EXPECT_EQ(b.psg_a.attenuation[0], 3);
  EXPECT_EQ(b.psg_a.attenuation[1], 4);
  EXPECT_EQ(b.psg_b.attenuation[0], 5);
  EXPECT_EQ(b.psg_b.attenuation[1], 6);
}

TEST(VramDelay, DependsOnlyOnCycleModSixteen) {
  // The delay moves the access to cycle 2, 5, 8, 11 or 14 of a group of sixteen. Starting on 11 or
  // 14 costs nothing, but starting on 2, 5 or 8 waits for the next one. From 15 the wait is 3,
  // reaching 18, which is cycle 2 of the next group.
  const int expected[16] = {2, 1, 3, 2, 1, 3, 2, 1, 3, 2, 1, 0, 2, 1, 0, 3};
  auto board = make_board();
  // All bases are multiples of 16, so r alone sets the remainder. 0x7FFFFFF0 also carries the
  // count past 0x80000000.
  for (uint32_t base : {0u, 16u, 4096u, 0x7FFFFFF0u, 0xFFFFFFE0u}) {
    for (uint32_t r = 0; r < 16; ++r) {
      board->main_cpu.cycles = base + r;
      vram_access_delay(*board);
      EXPECT_EQ(board->main_cpu.cycles - (base + r), static_cast<uint32_t>(expected[r])) << base << "+" << r;
    }
  }
}

TEST(VramDelay, WorkedValuesThroughTheBus) {
  struct Case {
    uint32_t start;
    uint32_t after;
    bool write;
    uint16_t address;
  };
  // 100 leaves remainder 4, so one cycle is added. The rows outside 0xE000-0xEFFF start at 2,
  // where a stray delay would add three cycles and be seen.
  const Case cases[] = {
      {100, 101, false, 0xE000}, {2, 5, false, 0xE000}, {11, 11, false, 0xE000}, {0, 2, false, 0xEFFF},
      {1, 2, true, 0xE000},      {2, 5, true, 0xE800},  {2, 2, false, 0xD000},  {2, 2, true, 0xDFFF},
      {2, 2, false, 0xC000},     {2, 2, false, 0x8000}, {2, 2, true, 0xC000},
  };
  for (const Case& c : cases) {
    auto board = make_board();
    board->main_cpu.cycles = c.start;
    if (c.write) {
      main_write(*board, c.address, 1);
    } else {
      main_read(*board, c.address);
    }
    EXPECT_EQ(board->main_cpu.cycles, c.after) << std::hex << c.address << std::dec << " at " << c.start;
  }
}

TEST(VramDelay, SoundCpuIsNeverDelayed) {
  auto board = make_board();
  board->main_cpu.cycles = 2;
  board->sound_cpu.cycles = 2;
  // On this bus 0xE000 is the sound command latch, not video RAM, so even there neither CPU's
  // count may move.
  for (uint16_t a : {uint16_t{0x8000}, uint16_t{0xA000}, uint16_t{0xE000}}) {
    sound_read(*board, a);
  }
  sound_write(*board, 0x8000, 1);
  EXPECT_EQ(board->sound_cpu.cycles, 2u);
  EXPECT_EQ(board->main_cpu.cycles, 2u);
}

TEST(PokeWorkRam, MaskedWriteInsideWorkRamOnly) {
  auto board = make_board();
  board->work_ram[0x123] = 0xA5;
  // Bits outside the mask keep their old value: 0xA5 with value 0x0F and mask 0x0F gives 0xA0 |
  // 0x0F = 0xAF.
  EXPECT_TRUE(board->poke_work_ram(0xC123, 0x0F, 0x0F));
  EXPECT_EQ(board->work_ram[0x123], 0xAF);
  EXPECT_TRUE(board->poke_work_ram(0xCFFF, 0x3C, 0xFF));
  EXPECT_EQ(board->work_ram[0xFFF], 0x3C);
  board->sprite_ram[0] = 0x11;
  // The addresses just outside work RAM on either side are refused, and sprite RAM at 0xD000 stays
  // untouched.
  EXPECT_FALSE(board->poke_work_ram(0xD000, 0xFF, 0xFF));
  EXPECT_FALSE(board->poke_work_ram(0xBFFF, 0xFF, 0xFF));
  EXPECT_EQ(board->sprite_ram[0], 0x11);
}

}  // namespace
