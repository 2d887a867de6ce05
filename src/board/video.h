// Video generator internals shared by the renderer units: tile word decoding, the per-line
// layer rows and the sprite line drawing. The public entry points are in board/board.h.
#pragma once

#include <cstdint>

struct Board;

// video_mode bits the renderer looks at.
constexpr uint8_t kVideoModeDisplayOff = 0x10;
constexpr uint8_t kVideoModeFlip = 0x80;

// Offsets in video RAM page 0 of the background registers.
constexpr int kPageSelectBase = 0x740;  // four registers at 0x740, 0x742, 0x744, 0x746
constexpr int kScrollYFlip = 0x784;
constexpr int kScrollYNormal = 0x7BA;
constexpr int kScrollXNormal = 0x7C0;
constexpr int kScrollXFlip = 0x7F6;

// Size of one tile ROM bit plane.
constexpr int kTilePlaneSize = 0x20000;

// A decoded tile word: which tile graphics to draw and its 8-bit attribute.
struct TileWord {
  uint16_t code;      // 0-0x3FFF; graphics row r of plane k at k * kTilePlaneSize + code * 8 + r
  uint8_t attribute;  // bits 0-5 palette group, bits 6-7 layer priority
};

// Decodes a 16-bit tile word into tile code and attribute (both layers use the same format).
TileWord decode_tile_word(uint16_t word);

// One line of a tile layer, prepared for compositing. Each entry carries the layer's
// palette index candidate already placed where the compositor picks it (see video_render.cpp)
// and the layer's contribution to the priority PROM index.
struct LayerRow {
  uint64_t lanes[264];
  uint8_t priority_bits[264];
};

// Foreground of line `line`: entry m belongs to frame-buffer pixels 2m and 2m + 1 (m = 0-255).
void fetch_foreground_row(const Board& board, int line, bool flip, LayerRow& row);

// Background of line `line`: entry (Q - first_column) belongs to every pixel x whose
// half-pixel column Q = (d0 + x) / 2 (rounded toward zero). Fills the row and returns d0;
// first_column receives the Q of pixel 0.
int fetch_background_row(const Board& board, int line, bool flip, LayerRow& row, int& first_column);

// Clears the sprite line buffer and draws every listed sprite that shows on `line`,
// recording sprite-sprite collisions in the board.
void draw_sprite_line(Board& board, int line, bool flip, uint16_t* sprite_line_buffer);
