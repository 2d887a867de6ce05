// The viewers' decoding, written from the board's description: three bit planes per tile, the
// palette blocks at 0x200 (foreground) and 0x400 (background), eight tile pages of 32 x 32 words.
#include "debug/viewers.h"

#include "board/board.h"

namespace {

constexpr int kPlaneSize = 0x20000;
constexpr int kPageSelect = 0x740;  // the four quadrants' page registers in video RAM page 0

// A tile word's tile code and attribute (bits 0-5 palette group, bits 6-7 priority).
struct Tile {
  unsigned code;
  unsigned attribute;
};

Tile decode_word(unsigned w) {
  if ((w & 0x6000u) == 0x4000u) {
    return Tile{0x2000u + (w & 0x1FFu),
                0x38u | (((w >> 11) & 1u) << 6) | ((w >> 9) & 3u) | (((w >> 12) & 1u) << 2)};
  }
  const unsigned code = (w & 0x7FFu) | (((w >> 15) & 1u) << 11) | (((w >> 13) & 3u) << 12);
  // Codes 0x1000-0x1FFF share word bits 5-10 with the code: only the priority is left.
  const unsigned attribute = (w >> 5) & ((code >> 12) == 1 ? 0xC0u : 0xFFu);
  return Tile{code, attribute};
}

// The colour a palette entry shows: its palette byte through the colour table.
uint32_t entry_colour(const Board& board, unsigned index) { return board.color_lut[board.palette_ram[index & 0x7FFu]]; }

unsigned block_of(TileLayer layer) { return layer == TileLayer::foreground ? 0x200u : 0x400u; }

uint16_t tile_word(const Board& board, int page, unsigned column, unsigned row) {
  const unsigned offset = static_cast<unsigned>(page & 7) * 0x800u + 2u * (32u * (row & 31u) + (column & 31u));
  return static_cast<uint16_t>(board.video_ram[offset] | (board.video_ram[offset + 1] << 8));
}

// Draws one 256 x 256 page at (left, top) of an image `width` pixels wide.
void draw_page_at(const Board& board, int page, TileLayer layer, uint32_t clear, uint32_t* out, uint8_t* pixels,
                  int width, int left, int top) {
  uint8_t tile[64];
  for (unsigned row = 0; row < 32; ++row) {
    for (unsigned column = 0; column < 32; ++column) {
      const Tile word = decode_word(tile_word(board, page, column, row));
      tile_pixels(board, word.code, tile);
      for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
          const uint8_t p = tile[8 * r + c];
          const size_t at = static_cast<size_t>(top + 8 * static_cast<int>(row) + r) * static_cast<size_t>(width) +
                            static_cast<size_t>(left + 8 * static_cast<int>(column) + c);
          out[at] = p == 0 ? clear : layer_colour(board, layer, word.attribute & 0x3Fu, p);
          if (pixels != nullptr) pixels[at] = p;
        }
      }
    }
  }
}

}  // namespace

void tile_pixels(const Board& board, unsigned code, uint8_t out[64]) {
  code &= 0x3FFFu;
  for (unsigned r = 0; r < 8; ++r) {
    const uint8_t p0 = board.tile_rom[code * 8 + r];
    const uint8_t p1 = board.tile_rom[kPlaneSize + code * 8 + r];
    const uint8_t p2 = board.tile_rom[2 * kPlaneSize + code * 8 + r];
    for (unsigned c = 0; c < 8; ++c) {
      const unsigned bit = 7 - c;
      out[8 * r + c] = static_cast<uint8_t>(4 * ((p0 >> bit) & 1) + 2 * ((p1 >> bit) & 1) + ((p2 >> bit) & 1));
    }
  }
}

uint32_t layer_colour(const Board& board, TileLayer layer, unsigned group, unsigned pixel) {
  return entry_colour(board, block_of(layer) + (group & 0x3Fu) * 8 + (pixel & 7u));
}

void draw_tile(const Board& board, unsigned code, TileLayer layer, unsigned group, uint32_t* out, int stride) {
  uint8_t tile[64];
  tile_pixels(board, code, tile);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) out[r * stride + c] = layer_colour(board, layer, group, tile[8 * r + c]);
  }
}

void draw_tile_page(const Board& board, int page, TileLayer layer, uint32_t clear, uint32_t* out, uint8_t* pixels) {
  draw_page_at(board, page, layer, clear, out, pixels, 256, 0, 0);
}

void draw_background_plane(const Board& board, uint32_t clear, uint32_t* out, uint8_t* pixels) {
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const int page = board.video_ram[kPageSelect + 2 * quadrant] & 7;
    // Quadrant bit 0 is bit 8 of the column, bit 1 bit 8 of the row.
    draw_page_at(board, page, TileLayer::background, clear, out, pixels, 512, 256 * (quadrant & 1),
                 256 * (quadrant >> 1));
  }
}

void draw_palette(const Board& board, uint32_t out[0x600]) {
  for (unsigned i = 0; i < 0x600; ++i) out[i] = entry_colour(board, i);
}

std::vector<SpriteView> sprite_list(const Board& board) {
  std::vector<SpriteView> list;
  for (int i = 0; i < 32; ++i) {
    const uint8_t* e = board.sprite_ram + 16 * i;
    if (e[0] == 0xFF) break;
    SpriteView s;
    s.index = i;
    s.top = e[0];
    s.bottom = e[1];
    s.x = (e[2] | (e[3] << 8)) & 0x1FF;
    s.bank = ((e[3] >> 7) & 1) | (((e[3] >> 6) & 1) << 1);
    s.stride = e[4] | (e[5] << 8);
    s.start = e[6] | (e[7] << 8);
    // Row i of the sprite matrix: the earlier sprites this one drew over; column i: the later ones.
    for (int j = 0; j < 32; ++j) {
      if (board.sprite_collision[i * 32 + j] != 0) s.drew_over |= 1u << j;
      if (board.sprite_collision[j * 32 + i] != 0) s.drawn_over_by |= 1u << j;
    }
    list.push_back(s);
  }
  return list;
}
