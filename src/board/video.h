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
inline TileWord decode_tile_word(uint16_t w) {
  // Both forms are computed and one is picked without branching: tile words are too varied
  // for branch prediction.
  const unsigned special_code = 0x2000u + (w & 0x1FFu);
  const unsigned special_attribute = 0x38u | (((w >> 11) & 1u) << 6) | ((w >> 9) & 3u) | (((w >> 12) & 1u) << 2);
  const unsigned code = (w & 0x7FFu) | (((w >> 15) & 1u) << 11) | (((w >> 13) & 3u) << 12);
  // Codes 0x1000-0x1FFF keep only attribute bits 6-7 (bits 5-10 of w serve as code bits).
  const unsigned attribute_mask = (code >> 12) == 1 ? 0xC0u : 0xFFu;
  const unsigned attribute = (w >> 5) & attribute_mask;
  const unsigned special = 0u - static_cast<unsigned>((w & 0x6000u) == 0x4000u);
  return TileWord{static_cast<uint16_t>((special_code & special) | (code & ~special)),
                  static_cast<uint8_t>((special_attribute & special) | (attribute & ~special))};
}

// Layer entries as the compositor wants them: bits 0-15 hold the palette index the layer
// would show (0x200 + (F AND 0x1FF) for the foreground, 0x400 + (G AND 0x1FF) for the
// background) and bits 16-22 the layer's part of the priority PROM index shifted left by 16
// (foreground: 2 x (pixel = 0) + 4 x (F >> 9); background: 16 x (pixel = 0) + 32 x (G >> 9)).
struct ForegroundRow {
  uint32_t entry[512];  // one per frame-buffer pixel (pixels 2m and 2m + 1 are equal)
};

// Background entries, each written twice: pixel x uses entry[x + offset], where offset is
// before_zero for the pixels left of the column split around D = 0 (x < split) and
// from_zero for the rest (see fetch_background_row).
struct BackgroundRow {
  uint32_t entry[16 * 34];
  int split;
  int before_zero;
  int from_zero;
};

// Foreground of line `line` for every frame-buffer pixel.
void fetch_foreground_row(const Board& board, int line, bool flip, ForegroundRow& row);

// Background of line `line` for every frame-buffer pixel.
void fetch_background_row(const Board& board, int line, bool flip, BackgroundRow& row);

// The sprite line buffer holds sprite index x 16 + colour where a sprite pixel was drawn and
// kSpriteClear (taken as the value 0: transparent, sprite 0) where none was: bit 15 set is the
// "no sprite" bit of the priority PROM index, and the low 9 bits are the palette index.
constexpr uint16_t kSpriteClear = 0x8000;

// Clears the sprite line buffer and draws every listed sprite that shows on `line`,
// recording sprite-sprite collisions in the board.
void draw_sprite_line(Board& board, int line, bool flip, uint16_t* sprite_line_buffer);
