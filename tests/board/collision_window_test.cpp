// The main CPU's collision windows at 0xF000-0xFFFF: read values, mirroring, clearing, and the
// catch-up rendering that makes every access exact to the scanline.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "board/board_internal.h"
#include "video_fixture.h"

namespace {

using video_fixture::make_video_board;
using video_fixture::put_sprite;
using video_fixture::SpriteEntry;

// Sprite graphics at bank 0 offset 0: eight pixels of colour 1, then the end marker.
void put_short_sprite_graphics(Board& board) {
  std::memset(board.sprite_rom, 0x11, 4);
  board.sprite_rom[4] = 0xFF;
}

// Entries 3 and 7 overlap on lines 41-70 (stride 0 repeats the same source row).
void put_overlapping_sprites(Board& board) {
  put_short_sprite_graphics(board);
  for (int i = 0; i < 8; ++i) {
    put_sprite(board, i, SpriteEntry{0xF0, 0xF0, 0, 0, 0, 0});  // listed but never on screen
  }
  put_sprite(board, 3, SpriteEntry{40, 70, 100, 0, 0, 0});
  put_sprite(board, 7, SpriteEntry{40, 70, 104, 0, 0, 0});
  board.sprite_ram[8 * 16] = 0xFF;
}

TEST(CollisionWindow, AfterResetEveryEntryReads7E) {
  auto board = make_video_board();
  board->current_line = 0;
  for (uint32_t address = 0xF000; address < 0xF400; ++address) {
    ASSERT_EQ(collision_read(*board, static_cast<uint16_t>(address)), 0x7E) << std::hex << address;
  }
  for (uint32_t address = 0xF800; address < 0xFC00; ++address) {
    ASSERT_EQ(collision_read(*board, static_cast<uint16_t>(address)), 0x7E) << std::hex << address;
  }
}

TEST(CollisionWindow, OverlappingSpritesReadEntryAndFlag) {
  auto board = make_video_board();
  put_overlapping_sprites(*board);
  board->current_line = 41;
  EXPECT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0xFF);  // entry and flag
  EXPECT_EQ(collision_read(*board, 0xF800 + 3 * 32 + 7), 0xFE);  // flag only
  EXPECT_EQ(board->last_rendered_line, 41);
}

TEST(CollisionWindow, FlagWritesClearOnlyTheFlag) {
  auto board = make_video_board();
  put_overlapping_sprites(*board);
  std::memset(board->priority_prom, 0x00, sizeof board->priority_prom);  // every pixel: group 0 hit
  board->current_line = 45;
  ASSERT_EQ(collision_read(*board, 0xF000 + 3), 0xFF);
  ASSERT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0xFF);

  collision_write(*board, 0xF400);
  EXPECT_EQ(board->background_collision_flag, 0);
  EXPECT_EQ(collision_read(*board, 0xF000 + 3), 0x7F);
  EXPECT_EQ(collision_read(*board, 0xF000 + 4), 0x7E);

  collision_write(*board, 0xFC00);
  EXPECT_EQ(board->sprite_collision_flag, 0);
  EXPECT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0x7F);
  EXPECT_EQ(collision_read(*board, 0xF800 + 3 * 32 + 7), 0x7E);
}

TEST(CollisionWindow, BackgroundWindowRepeatsEvery64Bytes) {
  auto board = make_video_board();
  board->background_collision[0] = 1;
  board->background_collision[0x25] = 1;
  const struct {
    uint16_t address;
    uint8_t expected;
  } cases[] = {
      {0xF000, 0x7F}, {0xF040, 0x7F}, {0xF3C0, 0x7F}, {0xF025, 0x7F}, {0xF065, 0x7F},
      {0xF3E5, 0x7F}, {0xF001, 0x7E}, {0xF041, 0x7E}, {0xF3FF, 0x7E},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(collision_read(*board, c.address), c.expected) << std::hex << c.address;
  }
  board->sprite_collision[0x3FF] = 1;
  EXPECT_EQ(collision_read(*board, 0xFBFF), 0x7F);
  EXPECT_EQ(collision_read(*board, 0xF9FF), 0x7E);
}

// Which accesses render first and what each write clears.
TEST(CollisionWindow, AccessesCatchUpExceptFlagWindowReads) {
  const struct {
    uint16_t address;
    bool write;
    bool renders;
    uint8_t read_value;  // for reads
  } cases[] = {
      {0xF000, false, true, 0x7E},  {0xF3FF, false, true, 0x7E},  {0xF400, false, false, 0xFF},
      {0xF7FF, false, false, 0xFF}, {0xF800, false, true, 0x7E},  {0xFBFF, false, true, 0x7E},
      {0xFC00, false, false, 0xFF}, {0xFFFF, false, false, 0xFF}, {0xF000, true, true, 0},
      {0xF400, true, true, 0},      {0xF800, true, true, 0},      {0xFC00, true, true, 0},
      {0xFFFF, true, true, 0},
  };
  for (const auto& c : cases) {
    auto board = make_video_board();
    board->current_line = 100;
    if (c.write) {
      collision_write(*board, c.address);
    } else {
      EXPECT_EQ(collision_read(*board, c.address), c.read_value) << std::hex << c.address;
    }
    EXPECT_EQ(board->last_rendered_line, c.renders ? 100 : -1) << std::hex << c.address << " write " << c.write;
  }
}

TEST(CollisionWindow, WritesClearTheAddressedEntryOrFlag) {
  auto board = make_video_board();
  std::memset(board->background_collision, 1, sizeof board->background_collision);
  std::memset(board->sprite_collision, 1, sizeof board->sprite_collision);
  board->background_collision_flag = 1;
  board->sprite_collision_flag = 1;
  collision_write(*board, 0xF000 + 0x40 * 5 + 0x11);  // mirror of entry 0x11
  collision_write(*board, 0xF800 + 0x2A5);
  EXPECT_EQ(board->background_collision[0x11], 0);
  EXPECT_EQ(board->background_collision[0x10], 1);
  EXPECT_EQ(board->sprite_collision[0x2A5], 0);
  EXPECT_EQ(board->sprite_collision[0x2A4], 1);
  EXPECT_EQ(board->background_collision_flag, 1);
  EXPECT_EQ(board->sprite_collision_flag, 1);
}

TEST(CollisionWindow, SecondReadInTheSameScanlineRendersNothingMore) {
  auto board = make_video_board();
  put_overlapping_sprites(*board);
  board->current_line = 100;
  collision_read(*board, 0xF800);
  ASSERT_EQ(board->last_rendered_line, 100);
  // Changing the picture now must not reach line 100 again.
  const uint32_t before = board->frame_buffer[100 * kLineWidth + 5];
  board->palette_ram[0] = 0x37;
  collision_read(*board, 0xF800);
  EXPECT_EQ(board->frame_buffer[100 * kLineWidth + 5], before);
  EXPECT_EQ(board->last_rendered_line, 100);
}

TEST(CollisionWindow, EntriesSurviveIntoTheNextFrame) {
  auto board = make_video_board();
  put_overlapping_sprites(*board);
  board->current_line = 223;
  render_to_current_line(*board);
  ASSERT_EQ(board->sprite_collision[7 * 32 + 3], 1);
  // Next frame: the sprites are gone, nothing clears the entry.
  board->sprite_ram[0] = 0xFF;
  board->last_rendered_line = -1;
  board->current_line = 223;
  EXPECT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0xFF);
}

// Entry 7 overlaps entry 3 on lines 41-50; the game then moves entry 7 so that it overlaps
// again from line 60. A clear during scanline 50 loses nothing and line 60 sets the entry again.
TEST(CollisionWindow, EntryClearedDuringScanline50IsSetAgainByLine60) {
  auto board = make_video_board();
  put_overlapping_sprites(*board);
  board->current_line = 50;
  collision_write(*board, 0xF800 + 7 * 32 + 3);
  EXPECT_EQ(board->last_rendered_line, 50);  // lines up to 50 were drawn before the clear
  EXPECT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0xFE);
  put_sprite(*board, 7, SpriteEntry{59, 70, 104, 0, 0, 0});
  board->current_line = 59;
  EXPECT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0xFE);
  board->current_line = 60;
  EXPECT_EQ(collision_read(*board, 0xF800 + 7 * 32 + 3), 0xFF);
}

}  // namespace
