// Video generator internals shared by the renderer units: tile word decoding, the per-line
// layer rows and the sprite line drawing. The public entry points are in board/board.h.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "board/board_internal.h"

// The renderer reads sprite bytes and per-pixel keys as little-endian words.
static_assert(std::endian::native == std::endian::little, "the renderer needs a little-endian host");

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

// Decodes a 16-bit tile word into tile code and attribute (both layers use the same format);
// the layer fetches use tables built from it.
constexpr TileWord decode_tile_word(uint16_t w) {
  if ((w & 0x6000u) == 0x4000u) {
    return TileWord{static_cast<uint16_t>(0x2000u + (w & 0x1FFu)),
                    static_cast<uint8_t>(0x38u | (((w >> 11) & 1u) << 6) | ((w >> 9) & 3u) | (((w >> 12) & 1u) << 2))};
  }
  const unsigned code = (w & 0x7FFu) | (((w >> 15) & 1u) << 11) | (((w >> 13) & 3u) << 12);
  // Codes 0x1000-0x1FFF keep only attribute bits 6-7 (bits 5-10 of w serve as code bits).
  const unsigned attribute = (w >> 5) & ((code >> 12) == 1 ? 0xC0u : 0xFFu);
  return TileWord{static_cast<uint16_t>(code), static_cast<uint8_t>(attribute)};
}

// Layer entries as the compositor wants them, 16 bits each: bits 0-8 hold the layer value's
// low nine bits (attribute bits 0-5 x 8 + pixel; the palette index is 0x200 plus these for the
// foreground, 0x400 plus these for the background) and bits 9-14 the layer's part of the
// priority PROM index shifted left by 8: the foreground's (2 x (pixel = 0) + 4 x attribute
// bits 6-7) in bits 9-11, the background's (16 x (pixel = 0) + 32 x attribute bits 6-7) in
// bits 12-14. The index is then ((F OR G) >> 8) AND 0x7E plus the sprite's bit.
constexpr int kForegroundClearBit = 1 << 9;
constexpr int kBackgroundClearBit = 1 << 12;
constexpr int kLayerValueMask = 0x1FF;

// The layer entry base of an attribute: attribute bits 0-5 x 8, and bits 6-7 (the priority)
// at bit kPriorityShift (10 for the foreground, 13 for the background).
constexpr uint16_t layer_entry_base(unsigned attribute, int priority_shift) {
  return static_cast<uint16_t>(((attribute & 0x3Fu) << 3) | ((attribute >> 6) << priority_shift));
}

// A tile word as a layer fetch wants it: the tile code and the layer entry base.
struct LayerTile {
  unsigned code;
  uint16_t base;
};

// The part of a decoded tile word for one layer that the high byte h decides, one entry per
// h: bits 8-13 the tile code without its low 8 bits, bits 0-2 the mask of the word bits 5-7
// that become attribute bits 0-2 (0 or 7), bits 16-31 the layer entry base without them.
template <int kPriorityShift>
inline constexpr std::array<uint32_t, 256> kLayerWordHighParts = [] {
  std::array<uint32_t, 256> table{};
  for (unsigned h = 0; h < 256; ++h) {
    const TileWord high = decode_tile_word(static_cast<uint16_t>(h << 8));
    const TileWord with_low_attribute = decode_tile_word(static_cast<uint16_t>(h << 8 | 0xE0u));
    const unsigned low_attribute_mask = (with_low_attribute.attribute ^ high.attribute) & 7u;
    table[h] = high.code | low_attribute_mask | static_cast<uint32_t>(layer_entry_base(high.attribute, kPriorityShift))
                                                    << 16;
  }
  return table;
}();

// Decodes tile word w for the layer whose priority bits sit at kPriorityShift.
template <int kPriorityShift>
inline LayerTile decode_layer_tile(unsigned w) {
  const uint32_t high = kLayerWordHighParts<kPriorityShift>[(w >> 8) & 0xFFu];
  const unsigned low = w & 0xFFu;
  return LayerTile{(high & 0x3F00u) | low, static_cast<uint16_t>((high >> 16) | ((low >> 5) & high & 7u) << 3)};
}

constexpr int kForegroundPriorityShift = 10;
constexpr int kBackgroundPriorityShift = 13;

struct ForegroundRow {
  uint16_t entry[kLineWidth];  // one per frame-buffer pixel (pixels 2m and 2m + 1 are equal)
};

// Background entries, each written twice: pixel x uses entry[x + offset], where offset is
// before_zero for the pixels left of the column split around D = 0 (x < split) and
// from_zero for the rest (see fetch_background_row).
struct BackgroundRow {
  uint16_t entry[16 * 34];
  int split;
  int before_zero;
  int from_zero;
};

// Foreground of line `line` for every frame-buffer pixel.
void fetch_foreground_row(Board& board, int line, bool flip, ForegroundRow& row);

// Background of line `line` for every frame-buffer pixel.
void fetch_background_row(Board& board, int line, bool flip, BackgroundRow& row);

// Positions a sprite block of 32 may reach beyond either edge of the line.
constexpr int kSpriteLineMargin = 32;
constexpr int kSpriteLineSlots = kSpriteLineMargin + kLineWidth + kSpriteLineMargin;  // a multiple of 16

// The sprite line buffer: per position the colour (1-14) of the sprite pixel drawn there and
// the index of the sprite that drew it, both 0 where no sprite pixel was drawn (which reads
// as S = 0: transparent, sprite 0). A margin on both sides lets sprites be laid 32 positions
// at a time across the edges; nothing is ever drawn into the margins.
struct alignas(16) SpriteLine {
  uint8_t colour[kSpriteLineSlots];
  uint8_t owner[kSpriteLineSlots];

  uint8_t* colour_at(int position) { return colour + kSpriteLineMargin + position; }
  uint8_t* owner_at(int position) { return owner + kSpriteLineMargin + position; }
  const uint8_t* colours() const { return colour + kSpriteLineMargin; }
  const uint8_t* owners() const { return owner + kSpriteLineMargin; }
};

// Clears the sprite line buffer and draws every listed sprite that shows on `line`,
// recording sprite-sprite collisions in the board.
void draw_sprite_line(Board& board, int line, bool flip, SpriteLine& sprites);
