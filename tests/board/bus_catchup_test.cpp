// Accesses that draw the picture up to the current scanline first: collision windows and the
// background page-select registers.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "board_harness.h"
#include "board/board_internal.h"

namespace {

using namespace board_test;

// A board whose picture never records a collision (priority PROM bit 2 always set).
std::unique_ptr<Board> quiet_board() {
  auto board = make_board();
  for (uint8_t& p : board->priority_prom) p = 0x04;
  return board;
}

TEST(BusCatchUp, CollisionWindows) {
  struct Case {
    bool write;
    uint16_t address;
    bool renders;
    int result;  // read result after reset, -1 for writes
  };
  const Case cases[] = {
      {false, 0xF000, true, 0x7E}, {false, 0xF3FF, true, 0x7E}, {false, 0xF400, false, 0xFF},
      {false, 0xF7FF, false, 0xFF}, {false, 0xF800, true, 0x7E}, {false, 0xFBFF, true, 0x7E},
      {false, 0xFC00, false, 0xFF}, {false, 0xFFFF, false, 0xFF}, {true, 0xF000, true, -1},
      {true, 0xF400, true, -1},     {true, 0xF800, true, -1},     {true, 0xFC00, true, -1},
  };
  for (const Case& c : cases) {
    auto board = quiet_board();
    board->current_line = 100;
    if (c.write) {
      main_write(*board, c.address, 0x55);
    } else {
      EXPECT_EQ(main_read(*board, c.address), c.result) << std::hex << c.address;
    }
    EXPECT_EQ(board->last_rendered_line, c.renders ? 100 : -1) << std::hex << c.address << " write " << c.write;
    // A second access in the same scanline renders nothing more.
    if (c.renders) {
      board->frame_buffer[50 * kLineWidth] = 0x123456;
      main_read(*board, 0xF000);
      EXPECT_EQ(board->frame_buffer[50 * kLineWidth], 0x123456u);
    }
  }
}

TEST(BusCatchUp, CollisionWritesClearTheirEntry) {
  auto board = quiet_board();
  Board& b = *board;
  b.background_collision[0x05] = 1;
  b.background_collision_flag = 1;
  b.sprite_collision[0x123] = 1;
  b.sprite_collision_flag = 1;
  EXPECT_EQ(main_read(b, 0xF045), 0xFF);  // mirror of entry 5
  EXPECT_EQ(main_read(b, 0xF923), 0xFF);
  main_write(b, 0xF400, 0);
  EXPECT_EQ(main_read(b, 0xF005), 0x7F);
  main_write(b, 0xF0C5, 0);
  EXPECT_EQ(b.background_collision[0x05], 0);
  main_write(b, 0xFFFF, 0);
  EXPECT_EQ(main_read(b, 0xF923), 0x7F);
  main_write(b, 0xF923, 0);
  EXPECT_EQ(b.sprite_collision[0x123], 0);
  // The sound CPU's reads there are sound command reads, never collision reads.
  b.sprite_collision[0] = 1;
  b.sound_latch = 0x42;
  b.current_line = 10;
  const int rendered = b.last_rendered_line;
  EXPECT_EQ(sound_read(b, 0xF800), 0x42);
  EXPECT_EQ(b.last_rendered_line, rendered);
}

TEST(BusCatchUp, PageSelectWrites) {
  struct Case {
    uint8_t port_c;  // video RAM quarter in bits 1-2
    uint16_t address;
    bool renders;
  };
  const Case cases[] = {
      {0, 0xE740, true},  {0, 0xE742, true},  {0, 0xE744, true},  {0, 0xE746, true},
      {0, 0xE741, false}, {0, 0xE747, false}, {0, 0xE748, false}, {0, 0xE7C0, false},
      {0, 0xE7BA, false}, {1, 0xE740, true},  {2, 0xE740, false}, {6, 0xE740, false},
  };
  for (const Case& c : cases) {
    auto board = make_board();
    main_out(*board, 0x16, c.port_c);
    board->current_line = 60;
    main_write(*board, c.address, 3);
    EXPECT_EQ(board->last_rendered_line, c.renders ? 60 : -1) << std::hex << c.address << " port C " << int(c.port_c);
    // Reads never render.
    board->current_line = 70;
    main_read(*board, c.address);
    EXPECT_EQ(board->last_rendered_line, c.renders ? 60 : -1) << std::hex << c.address;
  }
}

TEST(BusCatchUp, PageSelectTakesEffectFromTheNextLine) {
  auto board = make_board();
  Board& b = *board;
  // Palette byte per background page: page 0 tiles show byte 0x11, page 2 tiles 0x22.
  for (int i = 0; i < 256; ++i) b.color_lut[i] = 0x010101u * static_cast<uint32_t>(i);
  for (int i = 0; i < 128; ++i) b.priority_prom[i] = 0x06;  // always the background
  b.palette_ram[0x400] = 0x11;
  // Page 2 holds tile word 0x03F8 (code 0x3F8, group 0x1F); that tile is pixel 7 everywhere.
  for (int row = 0; row < 8; ++row) {
    for (int plane = 0; plane < 3; ++plane) b.tile_rom[plane * 0x20000 + 0x3F8 * 8 + row] = 0xFF;
  }
  for (int o = 0x1000; o < 0x1800; o += 2) {
    b.video_ram[o] = 0xF8;  // word 0x03F8: code 0x3F8, attribute group 0x1F
    b.video_ram[o + 1] = 0x03;
  }
  b.palette_ram[0x400 + 0x1F * 8 + 7] = 0x22;
  b.current_line = 40;
  render_to_current_line(b);
  for (uint16_t reg : {uint16_t{0xE740}, uint16_t{0xE742}, uint16_t{0xE744}, uint16_t{0xE746}}) main_write(b, reg, 2);
  b.current_line = 41;
  render_to_current_line(b);
  EXPECT_EQ(b.frame_buffer[40 * kLineWidth + 100], 0x111111u);
  EXPECT_EQ(b.frame_buffer[41 * kLineWidth + 100], 0x222222u);
}

}  // namespace
