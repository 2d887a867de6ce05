// Tile word decoding and the two tile layers: foreground placement in both screen modes,
// background scrolling (including the half-pixel column split), quadrants and page selects.
// Every picture case runs on the real renderer and on the reference renderer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board/board.h"
#include "board/video.h"
#include "reference_renderer.h"
#include "video_fixture.h"

namespace {

using video_fixture::LineRenderer;
using video_fixture::make_video_board;
using video_fixture::palette_byte_at;
using video_fixture::put_tile_row;
using video_fixture::put_word;

TEST(TileWord, DecodesCodeAndAttribute) {
  const struct {
    uint16_t word;
    uint16_t code;
    uint8_t attribute;
  } cases[] = {
      {0x1A37, 0x0237, 0xD1},  // group 0x11, priority 3
      {0x5E05, 0x2005, 0x7F},  // the 0x4000 form: group 0x3F, priority 1
      {0xA123, 0x1923, 0x00},  // code in 0x1000-0x1FFF keeps only attribute bits 6-7
      {0x9FFF, 0x0FFF, 0xFF},
      {0x4000, 0x2000, 0x38},
      {0x47FF, 0x21FF, 0x3B},
      {0x41FF, 0x21FF, 0x38},
      {0x6000, 0x3000, 0x00},  // bits 13-14 both set: not the 0x4000 form
      {0x3FE0, 0x17E0, 0xC0},  // 0x1000-0x1FFF again, priority bits survive
      {0x0FE0, 0x07E0, 0x7F},
      {0xFFFF, 0x3FFF, 0xFF},
  };
  for (const auto& c : cases) {
    const TileWord real = decode_tile_word(c.word);
    EXPECT_EQ(real.code, c.code) << std::hex << c.word;
    EXPECT_EQ(real.attribute, c.attribute) << std::hex << c.word;
    const reference::DecodedTile ref = reference::decode_tile(c.word);
    EXPECT_EQ(ref.code, c.code) << std::hex << c.word;
    EXPECT_EQ(ref.attribute, c.attribute) << std::hex << c.word;
  }
}

// The decoder the layer tables are built from agrees with the reference decoder on every word.
TEST(TileWord, EveryWordMatchesTheReference) {
  for (unsigned w = 0; w < 0x10000; ++w) {
    const TileWord real = decode_tile_word(static_cast<uint16_t>(w));
    const reference::DecodedTile ref = reference::decode_tile(static_cast<uint16_t>(w));
    ASSERT_EQ(real.code, ref.code) << std::hex << w;
    ASSERT_EQ(real.attribute, ref.attribute) << std::hex << w;
  }
}

// The per-layer decoding the fetches use (tile code and layer entry base in one table step)
// agrees with the bit-by-bit decoder on every possible word, for both layers.
TEST(TileWord, LayerDecodingMatchesTheBitByBitDecoder) {
  for (unsigned w = 0; w < 0x10000; ++w) {
    const TileWord bits = decode_tile_word(static_cast<uint16_t>(w));
    const LayerTile foreground = decode_layer_tile<kForegroundPriorityShift>(w);
    const LayerTile background = decode_layer_tile<kBackgroundPriorityShift>(w);
    ASSERT_EQ(foreground.code, bits.code) << std::hex << w;
    ASSERT_EQ(background.code, bits.code) << std::hex << w;
    ASSERT_EQ(foreground.base, ((bits.attribute & 0x3F) << 3) | ((bits.attribute >> 6) << 10)) << std::hex << w;
    ASSERT_EQ(background.base, ((bits.attribute & 0x3F) << 3) | ((bits.attribute >> 6) << 13)) << std::hex << w;
  }
}

class Layers : public ::testing::TestWithParam<LineRenderer> {
 protected:
  void render(Board& board, int line) { GetParam().render(board, line); }
};

// Foreground tile 0x1A37 (code 0x237, attribute 0xD1) whose column c shows pixel c on every
// graphics row: its pixel p shows palette entry 0x200 + ((0xD1 x 8 + p) AND 0x1FF) = 0x288 + p.
void put_foreground_columns_tile(Board& board, int map_row, int map_column) {
  const int columns[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int row = 0; row < 8; ++row) {
    put_tile_row(board, 0x237, row, columns);
  }
  put_word(board, 2 * (32 * map_row + map_column), 0x1A37);
  for (int p = 0; p < 8; ++p) {
    board.palette_ram[0x288 + p] = static_cast<uint8_t>(0xA0 + p);
  }
}

TEST_P(Layers, ForegroundPlacesTilesInBothModes) {
  auto board = make_video_board();
  put_foreground_columns_tile(*board, 2, 3);    // visible in normal mode on lines 16-23
  put_foreground_columns_tile(*board, 29, 3);   // a row only flip mode shows (lines 16-23 there)
  const struct {
    bool flip;
    int line;
    int x;
    int expected;  // palette byte; 0 where the tile is not
  } cases[] = {
      // Column 0 holds pixel 0, which is transparent: the background shows there.
      {false, 17, 48, 0},    {false, 17, 49, 0},    {false, 17, 50, 0xA1}, {false, 17, 58, 0xA5},
      {false, 17, 59, 0xA5},
      {false, 23, 63, 0xA7}, {false, 17, 64, 0},    {false, 17, 47, 0},    {false, 24, 58, 0},
      // Flip: u = 255 - x / 2, v = 255 - line; map row 29 column 3 covers u 24-31, v 232-239.
      {true, 22, 452, 0xA5}, {true, 22, 453, 0xA5}, {true, 22, 462, 0},    {true, 22, 461, 0xA1},
      {true, 16, 448, 0xA7}, {true, 23, 448, 0xA7}, {true, 24, 448, 0},    {true, 22, 464, 0},
  };
  for (const auto& c : cases) {
    board->video_mode = c.flip ? kVideoModeFlip : 0;
    render(*board, c.line);
    EXPECT_EQ(palette_byte_at(*board, c.line, c.x), c.expected)
        << "flip " << c.flip << " line " << c.line << " x " << c.x;
  }
}

// Fills all of page 0 (the foreground map, rows 28-31 included, which flip mode shows) with
// tile 0x7FF, whose graphics are blank: the background shows. Registers are set afterwards.
void clear_foreground(Board& board) {
  for (int cell = 0; cell < 32 * 32; ++cell) {
    put_word(board, 2 * cell, 0x07FF);
  }
}

// Background pages whose tile at map column tx (or row ty) has attribute tx (or ty) and
// whose pixels count the graphics column (or row), so that the shown palette byte is the
// background column bx (or row by) within its quadrant. Tile words 0x400 + 32 k: code
// 0x400 + 32 k, attribute 0x20 + k, palette entry 0x500 + 8 k + pixel.
void put_background_coordinates(Board& board, bool columns) {
  for (int k = 0; k < 32; ++k) {
    for (int row = 0; row < 8; ++row) {
      int pixels[8];
      for (int c = 0; c < 8; ++c) {
        pixels[c] = columns ? c : row;
      }
      put_tile_row(board, 0x400 + k * 32, row, pixels);
    }
  }
  for (int page = 1; page < 8; ++page) {
    for (int ty = 0; ty < 32; ++ty) {
      for (int tx = 0; tx < 32; ++tx) {
        put_word(board, page * 0x800 + 2 * (32 * ty + tx), static_cast<uint16_t>(0x400 | (columns ? tx : ty) << 5));
      }
    }
  }
  for (int v = 0; v < 256; ++v) {
    board.palette_ram[0x500 + v] = static_cast<uint8_t>(v);
  }
  clear_foreground(board);
  for (int q = 0; q < 4; ++q) {
    board.video_ram[0x740 + 2 * q] = 1;  // page 0 holds the registers; show page 1 everywhere
  }
}


void set_scroll(Board& board, bool flip, int x_scroll, int y_scroll) {
  put_word(board, flip ? kScrollXFlip : kScrollXNormal, static_cast<uint16_t>(x_scroll));
  board.video_ram[flip ? kScrollYFlip : kScrollYNormal] = static_cast<uint8_t>(y_scroll);
}

// With XS = 503-511 the first columns of the line start at negative D; D = -1, 0 and 1 all
// give Q = 0, so column 0 covers three pixels, every other column two.
TEST_P(Layers, BackgroundColumnZeroSpansThreePixelsForScroll503To511) {
  auto board = make_video_board();
  put_background_coordinates(*board, true);
  for (int xs = 503; xs <= 511; ++xs) {
    set_scroll(*board, false, xs, 0);
    render(*board, 5);
    const int d0 = 502 - xs;
    const int first = -1 - d0;  // pixel with D = -1
    for (int x = first; x < first + 3; ++x) {
      EXPECT_EQ(palette_byte_at(*board, 5, x), 0) << "XS " << xs << " x " << x;
    }
    EXPECT_EQ(palette_byte_at(*board, 5, first + 3), 1) << "XS " << xs;
    EXPECT_EQ(palette_byte_at(*board, 5, first + 4), 1) << "XS " << xs;
    EXPECT_EQ(palette_byte_at(*board, 5, first + 5), 2) << "XS " << xs;
    if (first >= 2) {  // Q = -1: column 255 of the other quadrant column
      EXPECT_EQ(palette_byte_at(*board, 5, first - 1), 255) << "XS " << xs;
      EXPECT_EQ(palette_byte_at(*board, 5, first - 2), 255) << "XS " << xs;
    }
  }
}

TEST_P(Layers, BackgroundScrollsInHalfPixelsAndWholeLines) {
  auto board = make_video_board();
  const struct {
    bool columns;  // columns or rows fixture
    bool flip;
    int x_scroll;
    int y_scroll;
    int line;
    int x;
    int expected;  // bx or by
  } cases[] = {
      // Normal: D0 = 502 - XS, Q = (D0 + x) / 2, bx = Q AND 0xFF.
      {true, false, 0, 0, 0, 0, 251},
      {true, false, 0, 0, 0, 9, 255},
      {true, false, 0, 0, 0, 10, 0},  // Q = 256: next quadrant column, bx 0
      {true, false, 502, 0, 0, 0, 0},
      {true, false, 502, 0, 0, 1, 0},
      {true, false, 502, 0, 0, 2, 1},
      {true, false, 501, 0, 0, 0, 0},  // D0 = 1: pixels 0 alone, then pairs 1-2, 3-4
      {true, false, 501, 0, 0, 1, 1},
      {true, false, 501, 0, 0, 2, 1},
      {true, false, 0x1F6, 0, 0, 0, 0},  // only the low 9 bits of the scroll word count
      {true, false, 0xFFF6, 0, 0, 0, 0},
      {true, false, 502, 0, 0, 511, 255},
      // Flip: D0 = XS - 1536 (always negative), bx = 255 - (Q AND 0xFF).
      {true, true, 0, 0, 0, 0, 255},
      {true, true, 0, 0, 0, 1, 254},
      {true, true, 0, 0, 0, 2, 254},
      {true, true, 0, 0, 0, 3, 253},
      {true, true, 1, 0, 0, 0, 254},
      {true, true, 1, 0, 0, 1, 254},
      {true, true, 1, 0, 0, 2, 253},
      // Rows: normal by = (L + YS) AND 0xFF; flip by = 255 - ((L + 1024 - YS) AND 0xFF).
      {false, false, 0, 0, 37, 100, 37},
      {false, false, 0, 0x30, 37, 100, 0x55},
      {false, false, 0, 0xF0, 37, 100, 0x15},
      {false, true, 0, 0, 37, 100, 218},
      {false, true, 0, 0x30, 37, 100, 255 - ((37 + 1024 - 0x30) & 0xFF)},
  };
  for (const auto& c : cases) {
    put_background_coordinates(*board, c.columns);
    board->video_mode = c.flip ? kVideoModeFlip : 0;
    set_scroll(*board, c.flip, c.x_scroll, c.y_scroll);
    render(*board, c.line);
    EXPECT_EQ(palette_byte_at(*board, c.line, c.x), c.expected)
        << (c.columns ? "columns" : "rows") << " flip " << c.flip << " XS " << c.x_scroll << " YS " << c.y_scroll
        << " line " << c.line << " x " << c.x;
  }
}

// Page p filled with tile word 0x100 + 32 p (code 0x100 + 32 p, attribute 8 + p) whose
// pixels are all 1: palette byte 0x10 + p at entry 0x400 + 8 (8 + p) + 1 shows which page a
// pixel comes from.
void put_marked_pages(Board& board) {
  const int ones[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  for (int page = 0; page < 8; ++page) {
    for (int row = 0; row < 8; ++row) {
      put_tile_row(board, (page << 5) | 0x100, row, ones);
    }
    for (int cell = 0; cell < 1024; ++cell) {
      put_word(board, page * 0x800 + 2 * cell, static_cast<uint16_t>(0x100 | (page << 5)));
    }
    board.palette_ram[0x400 + (8 + page) * 8 + 1] = static_cast<uint8_t>(0x10 + page);
  }
}

TEST_P(Layers, QuadrantsShowTheirSelectedPages) {
  auto board = make_video_board();
  put_marked_pages(*board);
  clear_foreground(*board);
  // The page-select registers live in page 0, written after it was filled.
  board->video_ram[0x740] = 0xF9;  // low 3 bits: page 1
  board->video_ram[0x742] = 2;
  board->video_ram[0x744] = 3;
  board->video_ram[0x746] = 4;
  const struct {
    bool flip;
    int x_scroll;
    int y_scroll;
    int line;
    int x;
    int page;
  } cases[] = {
      // Normal, XS 0: Q 251-255 for x 0-9, then 256 on (quadrant column 1). YS 200: Y >= 256
      // from line 56 (quadrant row 1).
      {false, 0, 200, 10, 0, 1},  {false, 0, 200, 10, 9, 1},  {false, 0, 200, 10, 10, 2},
      {false, 0, 200, 55, 511, 2}, {false, 0, 200, 56, 0, 3}, {false, 0, 200, 56, 10, 4},
      // Flip, XS 0: Q = -768 .. -513, bit 8 set up to x 511; Y = L + 1024 - YS has bit 8
      // set when (L - YS) AND 0x1FF >= 256.
      {true, 0, 0, 10, 0, 2},     {true, 0, 0, 10, 511, 1},   {true, 0, 20, 10, 0, 4},
      {true, 0, 20, 10, 511, 3},  {true, 0, 20, 20, 0, 2},
  };
  for (const auto& c : cases) {
    board->video_mode = c.flip ? kVideoModeFlip : 0;
    set_scroll(*board, c.flip, c.x_scroll, c.y_scroll);
    render(*board, c.line);
    EXPECT_EQ(palette_byte_at(*board, c.line, c.x), 0x10 + c.page)
        << "flip " << c.flip << " line " << c.line << " x " << c.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, Layers,
                         ::testing::Values(LineRenderer{"real", &::render_line},
                                           LineRenderer{"reference", &reference::render_line}),
                         [](const ::testing::TestParamInfo<LineRenderer>& param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
