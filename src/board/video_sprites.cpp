// Sprite line drawing: walks the sprite list and draws each sprite's source row for one line
// into the sprite line buffer, recording sprite-sprite collisions as pixels land.
#include <cstdint>
#include <cstring>

#include "board/board.h"
#include "board/video.h"

namespace {

constexpr int kSpriteEntries = 32;
constexpr int kSpriteEntrySize = 16;
constexpr uint8_t kListEnd = 0xFF;
constexpr int kMaxSourceBytes = 32768;

// Bit j set: a value of sprite entry j with non-zero colour was under the position written.
uint32_t hit_mask(uint32_t old_value) {
  return static_cast<uint32_t>((old_value & 0xFu) != 0) << ((old_value >> 4) & 0x1Fu);
}

// Writes `value` to positions lo and lo + 1 (those inside 0-511) and returns the entries hit.
uint32_t plot_pair(uint16_t* buffer, int lo, uint16_t value) {
  if (static_cast<unsigned>(lo) < kLineWidth - 1) {
    uint32_t old_pair = 0;
    std::memcpy(&old_pair, buffer + lo, sizeof old_pair);
    const uint32_t hits = hit_mask(old_pair & 0xFFFFu) | hit_mask(old_pair >> 16);
    const uint32_t new_pair = value | (static_cast<uint32_t>(value) << 16);
    std::memcpy(buffer + lo, &new_pair, sizeof new_pair);
    return hits;
  }
  int single = -1;
  if (lo == kLineWidth - 1) {
    single = lo;
  } else if (lo == -1) {
    single = 0;
  }
  if (single < 0) {
    return 0;
  }
  const uint32_t hits = hit_mask(buffer[single]);
  buffer[single] = value;
  return hits;
}

// Draws one line of sprite entry i whose source row starts at line address `address`.
// Pixel k lands at positions first + 2k * step and its neighbour; returns the entries hit.
uint32_t draw_one_sprite(const uint8_t* bank_rom, uint16_t* buffer, int index, uint32_t address,
                         bool flip, int x) {
  const bool reverse = (address & 0x8000u) != 0;
  // Lower position of pixel k's pair: normal X + 14 + 2k, flip 523 - X - 2k.
  int lo = flip ? 523 - x : x + 14;
  const int step = flip ? -2 : 2;
  const uint16_t base_value = static_cast<uint16_t>(index * 16);
  uint32_t hits = 0;
  for (int n = 0; n < kMaxSourceBytes; ++n) {
    const uint8_t source = bank_rom[address & 0x7FFFu];
    const bool low_first = (address & 0x8000u) != 0;
    const uint8_t pixels[2] = {
        static_cast<uint8_t>(low_first ? source & 0xF : source >> 4),
        static_cast<uint8_t>(low_first ? source >> 4 : source & 0xF),
    };
    for (const uint8_t colour : pixels) {
      if (colour == 15) {
        return hits;
      }
      // Past the line's far edge nothing more can show.
      if (flip ? lo < -1 : lo > kLineWidth - 1) {
        return hits;
      }
      if (colour != 0) {
        hits |= plot_pair(buffer, lo, static_cast<uint16_t>(base_value + colour));
      }
      lo += step;
    }
    address = (reverse ? address - 1 : address + 1) & 0xFFFFu;
  }
  return hits;
}

}  // namespace

void draw_sprite_line(Board& board, int line, bool flip, uint16_t* sprite_line_buffer) {
  std::memset(sprite_line_buffer, 0, kLineWidth * sizeof(uint16_t));
  for (int i = 0; i < kSpriteEntries; ++i) {
    const uint8_t* entry = board.sprite_ram + i * kSpriteEntrySize;
    const int top = entry[0];
    if (top == kListEnd) {
      return;
    }
    const int bottom = entry[1];
    int row = 0;
    if (flip) {
      if (line < 255 - bottom || line >= 255 - top) {
        continue;
      }
      row = line - (255 - bottom) + 1;
    } else {
      if (line < top + 1 || line > bottom) {
        continue;
      }
      row = line - top;
    }
    const int x = (entry[2] | (entry[3] << 8)) & 0x1FF;
    const int bank = ((entry[3] >> 7) & 1) + 2 * ((entry[3] >> 6) & 1);
    const uint32_t stride = entry[4] | (entry[5] << 8);
    const uint32_t start = entry[6] | (entry[7] << 8);
    const uint32_t address = (static_cast<uint32_t>(row) * stride + start) & 0xFFFFu;
    const uint32_t hits =
        draw_one_sprite(board.sprite_rom + bank * 0x8000, sprite_line_buffer, i, address, flip, x);
    if (hits != 0) {
      for (int j = 0; j < kSpriteEntries; ++j) {
        if ((hits >> j) & 1u) {
          board.sprite_collision[i * 32 + j] = 1;
        }
      }
      board.sprite_collision_flag = 1;
    }
  }
}
