// The viewers, drawn without a window, against the renderer: with random tiles, palette and
// tile maps, every picture pixel the foreground shows is the foreground map's pixel, and every
// one the background shows is the background plane's, scrolled as the renderer scrolls it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "board/board.h"
#include "board/programs/test_rom.h"
#include "board/board_internal.h"
#include "board/video.h"
#include "debug/viewers.h"

namespace {

// Fills a board with repeatable random graphics, renders it, and compares the frame buffer with
// what the debugger's viewers draw from the same memory. Pixels where another layer or a clear
// colour may show are left out, and a minimum count of compared pixels keeps the tests from
// passing on nothing. The last test checks single tiles, palette entries and the decoded sprite
// list against values worked out by hand or from board memory.
struct Random {
  uint32_t state;
  // A linear congruential step modulo 2^32. The top byte is returned because the low bits of such
  // a generator repeat after short periods.
  uint8_t next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state >> 24);
  }
};

std::unique_ptr<Board> random_board(uint32_t seed, bool foreground_blank) {
  auto board = std::make_unique<Board>();
  board->power_on();
  test_rom::install(*board, test_rom::make_images("", "", "", ""));
  Random random{seed};
  for (uint8_t& b : board->tile_rom) b = random.next();
  for (uint8_t& b : board->palette_ram) b = random.next();
  for (uint8_t& b : board->video_ram) b = random.next();
  // No sprites.
  board->sprite_ram[0] = 0xFF;
  if (foreground_blank) {
    // Every foreground word names code 0x0FF, whose graphics are made blank.
    for (int plane = 0; plane < 3; ++plane) {
      // A tile has eight row bytes in each of three planes 0x20000 apart. Zeroing all 24 makes
      // every pixel of code 0xFF transparent.
      for (int r = 0; r < 8; ++r) board->tile_rom[plane * 0x20000 + 0xFF * 8 + r] = 0;
    }
    // 0x700 bytes are 896 words, or 28 rows of 32 tiles, each stored low byte first.
    for (int i = 0; i < 0x700; i += 2) {
      board->video_ram[i] = 0xFF;
      board->video_ram[i + 1] = 0x00;
    }
  }
  board->video_mode = 0;
  // The frame buffer reflects memory as it is now; a caller that changes video RAM afterwards has
  // to render again.
  for (int line = 0; line < kScreenLines; ++line) render_line(*board, line);
  return board;
}

TEST(Viewers, TheForegroundMapIsWhatTheRendererShows) {
  for (const uint32_t seed : {1u, 2u, 3u}) {
    const auto board = random_board(seed, false);
    std::vector<uint32_t> map(256 * 256);
    std::vector<uint8_t> pixels(256 * 256);
    draw_tile_page(*board, 0, TileLayer::foreground, 0, map.data(), pixels.data());
    int compared = 0;
    for (int line = 0; line < kScreenLines; ++line) {
      for (int u = 0; u < 256; ++u) {
        const uint16_t word = static_cast<uint16_t>(board->video_ram[2 * (32 * (line >> 3) + (u >> 3))] |
                                                    board->video_ram[2 * (32 * (line >> 3) + (u >> 3)) + 1] << 8);
        // The test's priority PROM shows an opaque foreground pixel of priority 1 or more.
        if (pixels[line * 256 + u] == 0 || (decode_tile_word(word).attribute >> 6) == 0) continue;
        // Each map pixel is two frame buffer pixels wide, hence 2 * u.
        ASSERT_EQ(board->frame_buffer[line * kLineWidth + 2 * u], map[line * 256 + u])
            << "seed " << seed << " line " << line << " u " << u;
        ++compared;
      }
    }
    EXPECT_GT(compared, 10000);
  }
}

TEST(Viewers, TheBackgroundPlaneScrolledIsWhatTheRendererShows) {
  struct Scroll {
    uint16_t x;
    uint8_t y;
  };
  for (const Scroll scroll : {Scroll{0, 0}, Scroll{0x123, 0x45}, Scroll{0x1FF, 0xFF}}) {
    // The foreground is blanked so that it cannot cover the plane being compared.
    auto board = random_board(7, true);
    // Horizontal scroll is a 9-bit value split over two bytes, low byte first, while the vertical
    // one takes a single byte.
    board->video_ram[kScrollXNormal] = static_cast<uint8_t>(scroll.x);
    board->video_ram[kScrollXNormal + 1] = static_cast<uint8_t>(scroll.x >> 8);
    board->video_ram[kScrollYNormal] = scroll.y;
    for (int i = 0; i < 4; ++i) board->video_ram[kPageSelectBase + 2 * i] = static_cast<uint8_t>(1 + 2 * i);
    // random_board rendered before the scroll and page registers were set, so the picture has to
    // be drawn again.
    for (int line = 0; line < kScreenLines; ++line) render_line(*board, line);
    std::vector<uint32_t> plane(512 * 512);
    std::vector<uint8_t> pixels(512 * 512);
    draw_background_plane(*board, 0, plane.data(), pixels.data());
    int compared = 0;
    for (int line = 0; line < kScreenLines; ++line) {
      const int y = (line + scroll.y) & 0x1FF;
      for (int x = 0; x < kLineWidth; ++x) {
        // d counts half-pixels and can be negative: scroll 0x1FF at x 0 gives 502 - 511 = -9,
        // which divides to -4 and wraps to column 508. A right shift instead of the division would
        // give -5 and column 507.
        const int d = 502 - (scroll.x & 0x1FF) + x;
        const int q = (d / 2) & 0x1FF;  // toward zero, then wrapped
        if (pixels[y * 512 + q] == 0) continue;  // the viewer shows its clear colour there
        ASSERT_EQ(board->frame_buffer[line * kLineWidth + x], plane[y * 512 + q]) << "line " << line << " x " << x;
        ++compared;
      }
    }
    EXPECT_GT(compared, 80000);
  }
}

TEST(Viewers, TilesPaletteAndSpriteList) {
  auto board = random_board(11, false);
  uint32_t tile[8 * 8];
  draw_tile(*board, 0x123, TileLayer::background, 5, tile, 8);
  uint8_t pixels[64];
  tile_pixels(*board, 0x123, pixels);
  // Background colours start at 0x400 with eight to a palette, so pixel value 3 in palette 5 is
  // entry 0x400 + 40 + 3 = 0x42B.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(tile[i], color_of(*board, 0x400 + 5 * 8 + pixels[i])) << i;
  uint32_t palette[0x600];
  draw_palette(*board, palette);
  EXPECT_EQ(palette[0x2AB], board->color_lut[board->palette_ram[0x2AB]]);

  // The first two bytes are top and bottom. In the first sprite 0x34 is the low part of x, and
  // 0x81 supplies both its ninth bit, giving 0x134, and bank 1. The last two bytes are the start
  // address, low byte first: 00 12 is 0x1200.
  const uint8_t entries[2][8] = {{10, 30, 0x34, 0x81, 4, 0, 0x00, 0x12}, {40, 50, 0xFF, 0x40, 2, 0, 0x80, 0x00}};
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 8; ++k) board->sprite_ram[16 * i + k] = entries[i][k];
  }
  // 0xFF as the first byte of an entry ends the list, so two sprites are reported.
  board->sprite_ram[32] = 0xFF;
  // The index is 32 times the sprite drawn on top plus the one beneath. The list shows it as bit
  // masks from both sides: sprite 0 is drawn over by 1 << 1 = 2, and sprite 1 drew over 1 << 0 =
  // 1.
  board->sprite_collision[1 * 32 + 0] = 1;
  const std::vector<SpriteView> list = sprite_list(*board);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].x, 0x134);
  EXPECT_EQ(list[0].bank, 1);
  EXPECT_EQ(list[0].start, 0x1200);
  EXPECT_EQ(list[0].drawn_over_by, 2u);
  EXPECT_EQ(list[1].x, 0xFF);
  EXPECT_EQ(list[1].bank, 2);
  EXPECT_EQ(list[1].top, 40);
  EXPECT_EQ(list[1].bottom, 50);
  EXPECT_EQ(list[1].drew_over, 1u);
}

}  // namespace
