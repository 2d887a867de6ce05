// Tile word decoding and the per-line fetches of the foreground and background tile layers.
#include <cstdint>

#include "board/board.h"
#include "board/video.h"

namespace {

// Foreground entry lanes: the palette index 0x200 + (F AND 0x1FF) in bits 16-31.
constexpr uint64_t kForegroundLane = uint64_t{1} << 16;
// Background entry lanes: the palette index 0x400 + (G AND 0x1FF) in bits 32-47 and 48-63.
constexpr uint64_t kBackgroundLanes = (uint64_t{1} << 32) | (uint64_t{1} << 48);

// The eight pixels (column 0 first) of one graphics row of a tile, each 0-7.
struct TileRowPixels {
  uint8_t pixel[8];
};

TileRowPixels tile_row_pixels(const Board& board, uint16_t code, int row) {
  const int offset = code * 8 + row;
  const unsigned p0 = board.tile_rom[offset];
  const unsigned p1 = board.tile_rom[kTilePlaneSize + offset];
  const unsigned p2 = board.tile_rom[2 * kTilePlaneSize + offset];
  TileRowPixels out{};
  for (int c = 0; c < 8; ++c) {
    const int bit = 7 - c;
    out.pixel[c] = static_cast<uint8_t>((((p0 >> bit) & 1u) << 2) | (((p1 >> bit) & 1u) << 1) |
                                        ((p2 >> bit) & 1u));
  }
  return out;
}

uint16_t read_word(const Board& board, int offset) {
  return static_cast<uint16_t>(board.video_ram[offset] | (board.video_ram[offset + 1] << 8));
}

// The palette index candidate of the layer value and its priority contribution, for every
// pixel value 0-7 of one tile (layer value = attribute x 8 + pixel).
struct TileEntries {
  uint64_t lanes[8];
  uint8_t priority_bits[8];
};

TileEntries foreground_entries(const TileWord& tile) {
  TileEntries out{};
  const unsigned high = static_cast<unsigned>(tile.attribute >> 6);  // F >> 9
  for (unsigned pixel = 0; pixel < 8; ++pixel) {
    const unsigned value = tile.attribute * 8u + pixel;
    out.lanes[pixel] = (0x200u + (value & 0x1FFu)) * kForegroundLane;
    out.priority_bits[pixel] = static_cast<uint8_t>((pixel == 0 ? 2u : 0u) + 4u * high);
  }
  return out;
}

TileEntries background_entries(const TileWord& tile) {
  TileEntries out{};
  const unsigned high = static_cast<unsigned>(tile.attribute >> 6);  // G >> 9
  for (unsigned pixel = 0; pixel < 8; ++pixel) {
    const unsigned value = tile.attribute * 8u + pixel;
    out.lanes[pixel] = (0x400u + (value & 0x1FFu)) * kBackgroundLanes;
    out.priority_bits[pixel] = static_cast<uint8_t>((pixel == 0 ? 16u : 0u) + 32u * high);
  }
  return out;
}

}  // namespace

TileWord decode_tile_word(uint16_t w) {
  if ((w & 0x6000) == 0x4000) {
    const unsigned attribute = 0x38u | (((w >> 11) & 1u) << 6) | ((w >> 9) & 3u) | (((w >> 12) & 1u) << 2);
    return TileWord{static_cast<uint16_t>(0x2000 + (w & 0x1FF)), static_cast<uint8_t>(attribute)};
  }
  const unsigned code = (w & 0x7FFu) | (((w >> 15) & 1u) << 11) | (((w >> 13) & 3u) << 12);
  unsigned attribute = (w >> 5) & 0xFFu;
  if (code >= 0x1000 && code <= 0x1FFF) {
    attribute &= 0xC0u;
  }
  return TileWord{static_cast<uint16_t>(code), static_cast<uint8_t>(attribute)};
}

void fetch_foreground_row(const Board& board, int line, bool flip, LayerRow& row) {
  // Tile row v and, per tile column, the entries of u = 8 t + c; entry m serves u = m (normal)
  // or u = 255 - m (flip).
  const int v = flip ? 255 - line : line;
  const int map_row = (v >> 3) * 32;
  const int graphics_row = v & 7;
  for (int t = 0; t < 32; ++t) {
    const TileWord tile = decode_tile_word(read_word(board, 2 * (map_row + t)));
    const TileRowPixels pixels = tile_row_pixels(board, tile.code, graphics_row);
    const TileEntries entries = foreground_entries(tile);
    for (int c = 0; c < 8; ++c) {
      const int u = 8 * t + c;
      const int m = flip ? 255 - u : u;
      row.lanes[m] = entries.lanes[pixels.pixel[c]];
      row.priority_bits[m] = entries.priority_bits[pixels.pixel[c]];
    }
  }
}

int fetch_background_row(const Board& board, int line, bool flip, LayerRow& row, int& first_column) {
  int d0 = 0;
  int y = 0;
  if (flip) {
    d0 = (read_word(board, kScrollXFlip) & 0x1FF) - 1536;
    y = line + 1024 - board.video_ram[kScrollYFlip];
  } else {
    d0 = 502 - (read_word(board, kScrollXNormal) & 0x1FF);
    y = line + board.video_ram[kScrollYNormal];
  }
  // Q of pixel 0 and of pixel 511 (division rounds toward zero).
  const int q_first = d0 / 2;
  const int q_last = (d0 + 511) / 2;
  first_column = q_first;

  const int by = flip ? 255 - (y & 0xFF) : (y & 0xFF);
  const int map_row = (by >> 3) * 32;
  const int graphics_row = by & 7;
  const int quadrant_row = 2 * ((y >> 8) & 1);

  // Visit the columns in groups of eight that share one tile word (same Q >> 3).
  for (int group = q_first >> 3; group <= (q_last >> 3); ++group) {
    const int quadrant = quadrant_row + ((group >> 5) & 1);
    const int page = board.video_ram[kPageSelectBase + 2 * quadrant] & 7;
    const int tile_column = group & 31;
    const int bx_tile = flip ? 31 - tile_column : tile_column;
    const TileWord tile = decode_tile_word(read_word(board, page * 0x800 + 2 * (map_row + bx_tile)));
    const TileRowPixels pixels = tile_row_pixels(board, tile.code, graphics_row);
    const TileEntries entries = background_entries(tile);
    for (int k = 0; k < 8; ++k) {
      const int q = group * 8 + k;
      if (q < q_first || q > q_last) {
        continue;
      }
      const int column = flip ? 7 - k : k;
      const int pixel = pixels.pixel[column];
      row.lanes[q - q_first] = entries.lanes[pixel];
      row.priority_bits[q - q_first] = entries.priority_bits[pixel];
    }
  }
  return d0;
}
