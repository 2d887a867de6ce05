// Sprite line drawing: list end, visibility and row in both modes, banks, line address and
// direction, nibble order, clipping, the end marker, and overlaps. Every case runs on the
// real renderer and on the reference renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/video.h"
#include "reference_renderer.h"
#include "video_fixture.h"

namespace {

using video_fixture::LineRenderer;
using video_fixture::make_video_board;
using video_fixture::palette_byte_at;
using video_fixture::put_sprite;
using video_fixture::SpriteEntry;

// The tile layers stay transparent (all graphics zero) and palette entry v of the sprite
// block holds byte v, so the palette byte shown is the sprite value S (sprite x 16 + colour)
// for sprites 0-15, and 0 where no sprite pixel is.
std::unique_ptr<Board> make_sprite_board() {
  auto board = make_video_board();
  for (int v = 0; v < 0x100; ++v) {
    board->palette_ram[v] = static_cast<uint8_t>(v);
  }
  std::memset(board->sprite_ram, 0xFF, 16);  // empty list unless a test adds entries
  return board;
}

// The palette bytes of pixels first .. first + count - 1 of a line.
std::vector<int> span(const Board& board, int line, int first, int count) {
  std::vector<int> out;
  for (int x = first; x < first + count; ++x) {
    out.push_back(palette_byte_at(board, line, x));
  }
  return out;
}

void put_bytes(Board& board, int offset, std::initializer_list<uint8_t> bytes) {
  for (const uint8_t b : bytes) {
    board.sprite_rom[offset++] = b;
  }
}

class Sprites : public ::testing::TestWithParam<LineRenderer> {
 protected:
  void render(Board& board, int line) { GetParam().render(board, line); }
};

// The worked example: top 0x3F, bottom 0x4E, X 0x080, bank 0, stride 8, start 0x1000. On
// line 0x40 the row is 1, A = 0x1008, drawn from position 142, high nibble first.
TEST_P(Sprites, WorkedExampleOnLine0x40) {
  auto board = make_sprite_board();
  put_bytes(*board, 0x1008, {0x12, 0x34, 0x5F});
  put_sprite(*board, 0, SpriteEntry{0x3F, 0x4E, 0x080, 0, 8, 0x1000});
  board->sprite_ram[16] = 0xFF;
  render(*board, 0x40);
  EXPECT_EQ(span(*board, 0x40, 140, 14), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0}));
}

TEST_P(Sprites, VisibilityAndRowInBothModes) {
  auto board = make_sprite_board();
  // Row r of the sprite (stride 1, start 0x100) is the byte 0x100 + r: colour r + 1 (row 15
  // shows colour 0, transparent), then the end marker.
  for (int r = 0; r < 16; ++r) {
    board->sprite_rom[0x100 + r] = static_cast<uint8_t>(((r + 1) & 0xF) << 4 | 0xF);
  }
  std::memset(board->sprite_ram, 0xFE, 32);  // entries 0 and 1 listed but never visible
  board->sprite_ram[3 * 16] = 0xFF;
  const struct {
    bool flip;
    uint8_t top;
    uint8_t bottom;
    int line;
    int row;  // -1 = not drawn
  } cases[] = {
      // Normal: lines top + 1 .. bottom, row = line - top.
      {false, 0x10, 0x14, 0x10, -1}, {false, 0x10, 0x14, 0x11, 1}, {false, 0x10, 0x14, 0x14, 4},
      {false, 0x10, 0x14, 0x15, -1},
      // Flip: lines 255 - bottom .. 254 - top, row = line - (255 - bottom) + 1.
      {true, 0x40, 0x50, 174, -1}, {true, 0x40, 0x50, 175, 1}, {true, 0x40, 0x50, 176, 2},
      {true, 0x40, 0x50, 189, 15}, {true, 0x40, 0x50, 190, 16}, {true, 0x40, 0x50, 191, -1},
  };
  for (const auto& c : cases) {
    put_sprite(*board, 2, SpriteEntry{c.top, c.bottom, 100, 0, 1, 0x100});
    board->video_mode = c.flip ? kVideoModeFlip : 0;
    render(*board, c.line);
    const int colour = c.row < 0 ? 0 : (c.row + 1) & 0xF;  // row 15 and 16 are transparent/colour 1
    const int expected = colour == 0 ? 0 : 2 * 16 + colour;
    EXPECT_EQ(palette_byte_at(*board, c.line, c.flip ? 524 - 100 : 100 + 14), c.row == 16 ? 0 : expected)
        << "flip " << c.flip << " line " << c.line;
  }
}

TEST_P(Sprites, NoSpriteCanShowOnLineZeroInNormalMode) {
  auto board = make_sprite_board();
  put_bytes(*board, 0, {0x11, 0xFF});
  put_sprite(*board, 0, SpriteEntry{0, 10, 50, 0, 0, 0});
  board->sprite_ram[16] = 0xFF;
  render(*board, 0);
  EXPECT_EQ(span(*board, 0, 64, 4), (std::vector<int>{0, 0, 0, 0}));
  render(*board, 1);
  EXPECT_EQ(span(*board, 1, 64, 4), (std::vector<int>{1, 1, 1, 1}));
}

TEST_P(Sprites, ListEndsAtTop0xFF) {
  auto board = make_sprite_board();
  put_bytes(*board, 0, {0x11, 0xFF});
  for (int i = 0; i < 4; ++i) {
    put_sprite(*board, i, SpriteEntry{0, 100, static_cast<uint16_t>(40 * i), 0, 0, 0});
  }
  board->sprite_ram[2 * 16] = 0xFF;  // entries 2 and 3 are not drawn
  render(*board, 50);
  EXPECT_EQ(palette_byte_at(*board, 50, 14), 0x01);
  EXPECT_EQ(palette_byte_at(*board, 50, 54), 0x11);
  EXPECT_EQ(palette_byte_at(*board, 50, 94), 0);
  EXPECT_EQ(palette_byte_at(*board, 50, 134), 0);
  board->sprite_ram[0] = 0xFF;  // entry 0 ends the list: nothing at all
  render(*board, 50);
  EXPECT_EQ(span(*board, 50, 0, 512), std::vector<int>(512, 0));
}

TEST_P(Sprites, EndMarkerTransparencyStrideAndBanks) {
  auto board = make_sprite_board();
  put_bytes(*board, 0x0000, {0xF1});              // first pixel 15: nothing drawn
  put_bytes(*board, 0x0010, {0x20, 0x3F});        // 2, transparent, 3, end
  put_bytes(*board, 0x8000 * 2 + 0x20, {0x44, 0xFF});  // bank 2
  put_bytes(*board, 0x8000 * 1 + 0x20, {0x55, 0xFF});  // bank 1 at the same address
  put_sprite(*board, 0, SpriteEntry{0, 200, 0, 0, 0, 0x0000});
  put_sprite(*board, 1, SpriteEntry{0, 200, 100, 0, 0, 0x0010});  // stride 0: same row every line
  put_sprite(*board, 2, SpriteEntry{0, 200, 200, 2, 0, 0x0020});
  put_sprite(*board, 3, SpriteEntry{0, 200, 300, 1, 0, 0x0020});
  board->sprite_ram[4 * 16] = 0xFF;
  for (const int line : {1, 77, 200}) {
    render(*board, line);
    EXPECT_EQ(span(*board, line, 14, 4), (std::vector<int>{0, 0, 0, 0})) << line;
    EXPECT_EQ(span(*board, line, 114, 8), (std::vector<int>{0x12, 0x12, 0, 0, 0x13, 0x13, 0, 0})) << line;
    EXPECT_EQ(span(*board, line, 214, 4), (std::vector<int>{0x24, 0x24, 0x24, 0x24})) << line;
    EXPECT_EQ(span(*board, line, 314, 4), (std::vector<int>{0x35, 0x35, 0x35, 0x35})) << line;
  }
}

// Bit 15 of the line address sets the direction for the whole line; the nibble order follows
// bit 15 of the current address as it moves.
TEST_P(Sprites, DirectionAndNibbleOrderFollowTheLineAddress) {
  auto board = make_sprite_board();
  put_bytes(*board, 0x0003, {0xF5, 0x43, 0x21});  // read backwards from 0x0005, low nibble first
  put_bytes(*board, 0x7FFE, {0x67, 0x89});
  put_bytes(*board, 0x0000, {0xA1});  // reached as 0x8000 (low first) or read at 0x8000
  put_bytes(*board, 0x0001, {0xFB});
  put_sprite(*board, 0, SpriteEntry{0, 200, 0, 0, 0, 0x8005});    // reverse from 0x8005
  put_sprite(*board, 1, SpriteEntry{0, 200, 100, 0, 0, 0x7FFF});  // forward across 0x8000
  put_sprite(*board, 2, SpriteEntry{0, 200, 200, 0, 0, 0x8000});  // reverse across 0x7FFF
  board->sprite_ram[3 * 16] = 0xFF;
  render(*board, 20);
  // Reverse: 0x8005 -> 0x21 low first (1, 2), 0x8004 -> 0x43 (3, 4), 0x8003 -> 0xF5 (5, end).
  EXPECT_EQ(span(*board, 20, 14, 12), (std::vector<int>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 0, 0}));
  // Forward: 0x7FFF -> 0x89 high first (8, 9), 0x8000 -> byte 0 = 0xA1 low first (1, 10),
  // 0x8001 -> 0xFB low first (11, end).
  EXPECT_EQ(span(*board, 20, 114, 12),
            (std::vector<int>{0x18, 0x18, 0x19, 0x19, 0x11, 0x11, 0x1A, 0x1A, 0x1B, 0x1B, 0, 0}));
  // Reverse from 0x8000: byte 0 = 0xA1 low first (1, 10), then 0x7FFF -> 0x89 high first
  // (8, 9), 0x7FFE -> 0x67 (6, 7), 0x7FFD -> 0 (transparent) ...
  EXPECT_EQ(span(*board, 20, 214, 12),
            (std::vector<int>{0x21, 0x21, 0x2A, 0x2A, 0x28, 0x28, 0x29, 0x29, 0x26, 0x26, 0x27, 0x27}));
}

// A line whose first eight source bytes end exactly at the edge of the window's half keeps its
// direction when it goes on into the other half, where only the nibble order changes; here
// the line goes on close to the right edge of the line.
TEST_P(Sprites, DirectionHoldsWhenEightBytesEndAtTheHalfEdge) {
  auto board = make_sprite_board();
  std::memset(board->sprite_rom + 0x7FF8, 0x11, 8);
  put_bytes(*board, 0x0000, {0x32, 0xF4});  // reached as 0x8000 and 0x8001: low nibble first
  std::memset(board->sprite_rom + 0x8000, 0x12, 8);  // bank 1, read back from 0x8007
  put_bytes(*board, 0x8000 + 0x7FFE, {0xF7, 0x56});  // bank 1, reached as 0x7FFF, 0x7FFE
  put_sprite(*board, 0, SpriteEntry{0, 50, 440, 0, 0, 0x7FF8});     // forward into 0x8000
  put_sprite(*board, 1, SpriteEntry{50, 100, 440, 1, 0, 0x8007});   // reverse into 0x7FFF
  board->sprite_ram[2 * 16] = 0xFF;
  render(*board, 20);
  std::vector<int> forward(32, 1);
  forward.insert(forward.end(), {2, 2, 3, 3, 4, 4, 0, 0});
  EXPECT_EQ(span(*board, 20, 454, 40), forward);
  render(*board, 60);
  std::vector<int> reverse;
  for (int k = 0; k < 8; ++k) {
    reverse.insert(reverse.end(), {0x12, 0x12, 0x11, 0x11});
  }
  reverse.insert(reverse.end(), {0x15, 0x15, 0x16, 0x16, 0, 0});
  EXPECT_EQ(span(*board, 60, 454, 38), reverse);
}

TEST_P(Sprites, ClippingAtBothEdges) {
  auto board = make_sprite_board();
  put_bytes(*board, 0, {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDF});
  put_sprite(*board, 0, SpriteEntry{0, 200, 0x1FF, 0, 0, 0});
  board->sprite_ram[16] = 0xFF;
  // Normal mode, X = 0x1FF: pixel 0 at 525, wholly clipped.
  render(*board, 10);
  EXPECT_EQ(span(*board, 10, 0, 512), std::vector<int>(512, 0));
  // Normal mode, X = 497: pixel 0 at 511 only (512 is clipped).
  put_sprite(*board, 0, SpriteEntry{0, 200, 497, 0, 0, 0});
  render(*board, 10);
  EXPECT_EQ(span(*board, 10, 508, 4), (std::vector<int>{0, 0, 0, 1}));
  // Flip mode, X = 0: pixel k at 524 - 2k and 523 - 2k; pixels 0-5 clipped, pixel 6
  // (colour 7) at 511 only, pixel 7 at 510 and 509, and so on.
  put_sprite(*board, 0, SpriteEntry{0, 200, 0, 0, 0, 0});
  board->video_mode = kVideoModeFlip;
  render(*board, 60);
  EXPECT_EQ(span(*board, 60, 504, 8), (std::vector<int>{0xB, 0xA, 0xA, 9, 9, 8, 8, 7}));
  // Flip mode, X = 500: pixel 0 at 24 and 23, pixel 11 (colour 12) at 2 and 1, pixel 12
  // (colour 13) at position 0 only.
  put_sprite(*board, 0, SpriteEntry{0, 200, 500, 0, 0, 0});
  render(*board, 60);
  EXPECT_EQ(span(*board, 60, 0, 4), (std::vector<int>{0xD, 0xC, 0xC, 0xB}));
  EXPECT_EQ(span(*board, 60, 23, 3), (std::vector<int>{1, 1, 0}));
}

// A sprite row without an end marker draws until the line's far edge (a line reads at most
// 32,768 source bytes).
TEST_P(Sprites, RowWithoutEndMarkerDrawsToTheEdge) {
  auto board = make_sprite_board();
  std::memset(board->sprite_rom, 0x11, 0x8000);
  put_sprite(*board, 0, SpriteEntry{0, 200, 0, 0, 0, 0});
  board->sprite_ram[16] = 0xFF;
  render(*board, 10);
  EXPECT_EQ(span(*board, 10, 0, 14), std::vector<int>(14, 0));
  EXPECT_EQ(span(*board, 10, 14, 498), std::vector<int>(498, 1));
  board->video_mode = kVideoModeFlip;  // lines 55-223 in flip mode
  render(*board, 100);
  EXPECT_EQ(span(*board, 100, 0, 512), std::vector<int>(512, 1));
}

TEST_P(Sprites, LaterEntriesDrawOverEarlierOnesAndRecordTheCollision) {
  auto board = make_sprite_board();
  put_bytes(*board, 0, {0x11, 0x1F});
  put_bytes(*board, 0x10, {0x20, 0x2F});  // colour 2, transparent, colour 2
  put_sprite(*board, 3, SpriteEntry{0, 100, 100, 0, 0, 0});
  put_sprite(*board, 7, SpriteEntry{0, 100, 101, 0, 0, 0x10});
  for (int i : {0, 1, 2, 4, 5, 6}) {
    put_sprite(*board, i, SpriteEntry{0xF0, 0xF0, 0, 0, 0, 0});
  }
  board->sprite_ram[8 * 16] = 0xFF;
  render(*board, 50);
  // Entry 3 covers 114-119, entry 7 covers 115-116 and 119-120 (117-118 transparent).
  EXPECT_EQ(span(*board, 50, 113, 9), (std::vector<int>{0, 0x31, 0x72, 0x72, 0x31, 0x31, 0x72, 0x72, 0}));
  EXPECT_EQ(board->sprite_collision[7 * 32 + 3], 1);
  EXPECT_EQ(board->sprite_collision[3 * 32 + 7], 0);
  EXPECT_EQ(board->sprite_collision_flag, 1);
  int set = 0;
  for (const uint8_t e : board->sprite_collision) {
    set += e;
  }
  EXPECT_EQ(set, 1);
}

// Three entries on the same spot: each records only the entry whose pixel it covered.
TEST_P(Sprites, CollisionIsWithTheEntryDirectlyUnderneath) {
  auto board = make_sprite_board();
  put_bytes(*board, 0, {0x11, 0xFF});
  for (int i = 0; i < 3; ++i) {
    put_sprite(*board, i, SpriteEntry{0, 100, 200, 0, 0, 0});
  }
  board->sprite_ram[3 * 16] = 0xFF;
  render(*board, 50);
  EXPECT_EQ(board->sprite_collision[1 * 32 + 0], 1);
  EXPECT_EQ(board->sprite_collision[2 * 32 + 1], 1);
  EXPECT_EQ(board->sprite_collision[2 * 32 + 0], 0);
}

INSTANTIATE_TEST_SUITE_P(Renderers, Sprites,
                         ::testing::Values(LineRenderer{"real", &::render_line},
                                           LineRenderer{"reference", &reference::render_line}),
                         [](const ::testing::TestParamInfo<LineRenderer>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
