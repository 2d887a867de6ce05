// Small helpers shared by the video and collision tests: a powered board with a colour table
// in which every palette byte has its own colour, and writers for tile words and sprites.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board.h"

namespace video_fixture {

// Priority PROM that reports no collisions and shows an opaque sprite, else an opaque
// foreground pixel, else the background.
inline void put_plain_priority(Board& board) {
  for (int index = 0; index < 256; ++index) {
    const bool sprite_clear = (index & 1) != 0;
    const bool foreground_clear = (index & 2) != 0;
    board.priority_prom[index] = static_cast<uint8_t>(4 | (!sprite_clear ? 0 : !foreground_clear ? 1 : 2));
  }
}

// A powered-on board whose colour table is one-to-one (red = low nibble, green = high nibble)
// with the plain priority PROM.
inline std::unique_ptr<Board> make_video_board() {
  auto board = std::make_unique<Board>();
  board->power_on();
  for (int v = 0; v < 256; ++v) {
    board->red_prom[v] = static_cast<uint8_t>(v & 0xF);
    board->green_prom[v] = static_cast<uint8_t>(v >> 4);
    board->blue_prom[v] = 0;
  }
  build_color_lut(*board);
  put_plain_priority(*board);
  return board;
}

inline void put_word(Board& board, int offset, uint16_t word) {
  board.video_ram[offset] = static_cast<uint8_t>(word & 0xFF);
  board.video_ram[offset + 1] = static_cast<uint8_t>(word >> 8);
}

// Sets one graphics row of a tile so that column c shows pixels[c] (0-7).
inline void put_tile_row(Board& board, int code, int row, const int (&pixels)[8]) {
  uint8_t planes[3] = {0, 0, 0};
  for (int c = 0; c < 8; ++c) {
    planes[0] = static_cast<uint8_t>(planes[0] | (((pixels[c] >> 2) & 1) << (7 - c)));
    planes[1] = static_cast<uint8_t>(planes[1] | (((pixels[c] >> 1) & 1) << (7 - c)));
    planes[2] = static_cast<uint8_t>(planes[2] | ((pixels[c] & 1) << (7 - c)));
  }
  for (int k = 0; k < 3; ++k) {
    board.tile_rom[k * 0x20000 + code * 8 + row] = planes[k];
  }
}

// Fills all eight rows of a tile with the same pixel value.
inline void fill_tile(Board& board, int code, int pixel) {
  const int pixels[8] = {pixel, pixel, pixel, pixel, pixel, pixel, pixel, pixel};
  for (int row = 0; row < 8; ++row) {
    put_tile_row(board, code, row, pixels);
  }
}

struct SpriteEntry {
  uint8_t top;
  uint8_t bottom;
  uint16_t x;  // 0-511
  int bank;    // 0-3
  uint16_t stride;
  uint16_t start;
};

inline void put_sprite(Board& board, int index, const SpriteEntry& s) {
  uint8_t* e = board.sprite_ram + 16 * index;
  e[0] = s.top;
  e[1] = s.bottom;
  e[2] = static_cast<uint8_t>(s.x & 0xFF);
  e[3] = static_cast<uint8_t>(((s.x >> 8) & 1) | ((s.bank & 1) << 7) | (((s.bank >> 1) & 1) << 6));
  e[4] = static_cast<uint8_t>(s.stride & 0xFF);
  e[5] = static_cast<uint8_t>(s.stride >> 8);
  e[6] = static_cast<uint8_t>(s.start & 0xFF);
  e[7] = static_cast<uint8_t>(s.start >> 8);
}

inline uint32_t pixel(const Board& board, int line, int x) { return board.frame_buffer[line * kLineWidth + x]; }

// The palette byte whose colour the pixel shows (the colour table is one-to-one), or -1.
inline int palette_byte_at(const Board& board, int line, int x) {
  const uint32_t colour = pixel(board, line, x);
  for (int v = 0; v < 256; ++v) {
    if (board.color_lut[v] == colour) {
      return v;
    }
  }
  return -1;
}

// A line renderer under test: the real one or the reference.
struct LineRenderer {
  const char* name;
  void (*render)(Board&, int);
};

}  // namespace video_fixture
