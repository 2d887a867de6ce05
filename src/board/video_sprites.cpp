// Sprite line drawing: walks the sprite list and draws each sprite's source row for one line
// into the sprite line buffer, recording sprite-sprite collisions as pixels land.
//
// Each sprite row is first decoded into the colours of the buffer positions it covers (up to
// the end marker or the far edge of the line), then laid over the buffer; eight positions at a
// time where SSE2 is available. In normal mode the row is decoded and laid eight source bytes
// at a time while they fit on the line, which is where most sprites spend their whole row.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

// SSE2 paths on x86-64 (define VTRN_VIDEO_PORTABLE to build the plain C++ paths instead).
#if !defined(VTRN_VIDEO_PORTABLE) && (defined(__x86_64__) || defined(_M_X64))
#include <emmintrin.h>
#define VTRN_VIDEO_SSE2 1
#endif

#include "board/board.h"
#include "board/video.h"

namespace {

constexpr int kSpriteEntries = 32;
constexpr int kSpriteEntrySize = 16;
constexpr uint8_t kListEnd = 0xFF;
constexpr int kMaxSourceBytes = 32768;
// Pixels of one sprite row that can matter: normal mode starts at position 14 or later,
// flip mode at 523 or earlier; either way no more than 263 pixels reach the line.
constexpr int kMaxRowPixels = 264;

// Room for the colours of one row: up to 263 pixels that matter, plus what the last
// eight-byte step may decode beyond them, each pixel on two positions.
constexpr int kRunSlots = 2 * (kMaxRowPixels + 24);

// The colours a sprite row puts on consecutive buffer positions first .. first + count - 1,
// stored at colour[offset ..].
struct SpriteRun {
  uint16_t colour[kRunSlots];
  int offset;
  int first;
  int count;
};

// For a source byte b: its two pixels each doubled, as four 16-bit colours in position order,
// high nibble first (entries 0-255) or low nibble first (entries 256-511).
constexpr std::array<uint64_t, 512> kDoubledPixels = [] {
  std::array<uint64_t, 512> table{};
  for (uint64_t b = 0; b < 256; ++b) {
    const uint64_t high = b >> 4;
    const uint64_t low = b & 0xF;
    table[b] = high | high << 16 | low << 32 | low << 48;
    table[256 + b] = low | low << 16 | high << 32 | high << 48;
  }
  return table;
}();

// Stores the sixteen pixels of eight source bytes (byte 0 first), each twice, as 16-bit
// colours: high nibble first, or low nibble first when low_first.
void store_sixteen_pixels(uint16_t* out, uint64_t bytes, bool low_first) {
#ifdef VTRN_VIDEO_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i source = _mm_cvtsi64_si128(static_cast<long long>(bytes));
  const __m128i low = _mm_and_si128(source, _mm_set1_epi8(0x0F));
  const __m128i high = _mm_and_si128(_mm_srli_epi16(source, 4), _mm_set1_epi8(0x0F));
  const __m128i pixels = low_first ? _mm_unpacklo_epi8(low, high) : _mm_unpacklo_epi8(high, low);
  const __m128i doubled_low = _mm_unpacklo_epi8(pixels, pixels);
  const __m128i doubled_high = _mm_unpackhi_epi8(pixels, pixels);
  __m128i* dst = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(dst, _mm_unpacklo_epi8(doubled_low, zero));
  _mm_storeu_si128(dst + 1, _mm_unpackhi_epi8(doubled_low, zero));
  _mm_storeu_si128(dst + 2, _mm_unpacklo_epi8(doubled_high, zero));
  _mm_storeu_si128(dst + 3, _mm_unpackhi_epi8(doubled_high, zero));
#else
  for (int b = 0; b < 8; ++b) {
    const uint64_t doubled = kDoubledPixels[(low_first ? 256u : 0u) + ((bytes >> (8 * b)) & 0xFFu)];
    std::memcpy(out + 4 * b, &doubled, sizeof doubled);
  }
#endif
}

// True when one of the sixteen nibbles of w is 15.
inline bool has_end_marker(uint64_t w) {
  return (w & (w >> 1) & (w >> 2) & (w >> 3) & 0x1111111111111111u) != 0;
}

// The eight bytes of w in the opposite order.
uint64_t byte_reversed(uint64_t w) {
#if defined(__GNUC__)
  return __builtin_bswap64(w);
#else
  uint64_t out = 0;
  for (int b = 0; b < 8; ++b) {
    out |= ((w >> (8 * b)) & 0xFFu) << (8 * (7 - b));
  }
  return out;
#endif
}

// The eight source bytes from `address` on in drawing direction, the first in the low byte.
uint64_t load_bytes_in_drawing_order(const uint8_t* bank_rom, uint32_t address, bool reverse) {
  uint64_t w = 0;
  if (!reverse) {
    std::memcpy(&w, bank_rom + (address & 0x7FFFu), sizeof w);
    return w;
  }
  std::memcpy(&w, bank_rom + (address & 0x7FFFu) - 7, sizeof w);
  return byte_reversed(w);
}

// Decodes one sprite row read from `address` on, decreasing when `reverse`: pixel k (drawing
// order) covers positions lo0 + 2k, + 1 in normal mode and lo0 - 2k, + 1 in flip mode. Stops
// at the end marker 15, after 32,768 source bytes, or once further pixels would lie wholly
// beyond the far edge of the line.
template <bool kFlip>
void decode_sprite_row(const uint8_t* bank_rom, uint32_t address, bool reverse, int lo0, SpriteRun& run) {
  // Pixels whose pair still touches 0-511 (more may be decoded; they are clipped later).
  const int needed =
      kFlip ? (lo0 < -1 ? 0 : (lo0 + 1) / 2 + 1) : (lo0 > kLineWidth - 1 ? 0 : (kLineWidth - 1 - lo0) / 2 + 1);
  const uint32_t direction = reverse ? 0xFFFFu : 1u;  // -1 or +1 in 16 bits
  // Normal mode fills colour[] upwards from 0, flip mode downwards from the top, so that
  // positions always increase along the array.
  int count = 0;
  int n = 0;
  while (n < kMaxSourceBytes && count < needed) {
    const uint32_t a = address & 0x7FFFu;
    const bool low_first = (address & 0x8000u) != 0;
    // Eight bytes at once while they lie in one half of the bank window (same nibble order,
    // no wrap) and hold no end marker.
    if (n + 8 <= kMaxSourceBytes && (reverse ? a >= 7 : a <= 0x7FF8)) {
      const uint64_t bytes = load_bytes_in_drawing_order(bank_rom, address, reverse);
      if (!has_end_marker(bytes)) {
        // Flip mode lays the pixels out right to left: last byte first, nibbles swapped.
        store_sixteen_pixels(run.colour + (kFlip ? kRunSlots - 2 * count - 32 : 2 * count),
                             kFlip ? byte_reversed(bytes) : bytes, low_first != kFlip);
        count += 16;
        n += 8;
        address = (address + 8 * direction) & 0xFFFFu;
        continue;
      }
    }
    const uint32_t source = bank_rom[a];
    if ((source & 0xF0u) == 0xF0u || (source & 0x0Fu) == 0x0Fu) {
      // An end marker: keep the pixel before it, if any, then stop.
      const uint32_t first = low_first ? source & 0xFu : source >> 4;
      if (first != 15) {
        const int slot = kFlip ? kRunSlots - 2 * count - 2 : 2 * count;
        run.colour[slot] = static_cast<uint16_t>(first);
        run.colour[slot + 1] = static_cast<uint16_t>(first);
        ++count;
      }
      break;
    }
    // Flip mode lays pixels out right to left, which swaps the order within the byte.
    const uint64_t doubled = kDoubledPixels[((low_first != kFlip) ? 256u : 0u) + source];
    std::memcpy(run.colour + (kFlip ? kRunSlots - 2 * count - 4 : 2 * count), &doubled, sizeof doubled);
    count += 2;
    ++n;
    address = (address + direction) & 0xFFFFu;
  }
  count = std::min(count, needed + 1);
  run.count = 2 * count;
  run.offset = kFlip ? kRunSlots - 2 * count : 0;
  run.first = kFlip ? lo0 - 2 * (count - 1) : lo0;
}

// Lays colours[0 .. count) of sprite `base` (index x 16) over buffer positions from `first`;
// colour 0 leaves a position as it is. Returns the sprites written over (bit j for sprite j).
uint32_t lay_run_scalar(uint16_t* buffer, const uint16_t* colours, int count, uint32_t base) {
  uint32_t hits = 0;
  for (int t = 0; t < count; ++t) {
    const uint32_t old = buffer[t];
    const uint32_t colour = colours[t];
    if (colour != 0) {
      if ((old & 0xFu) != 0) {
        hits |= 1u << ((old >> 4) & 31u);
      }
      buffer[t] = static_cast<uint16_t>(base + colour);
    }
  }
  return hits;
}

#ifdef VTRN_VIDEO_SSE2
// The same eight positions at a time. The collision bits 1 << j are made from float exponents:
// the float with exponent field j + 127 is 2^j, which truncates to the integer 1 << j (for
// j = 31 the conversion's out-of-range result 0x80000000 is again 1 << 31).
uint32_t lay_run(uint16_t* buffer, const uint16_t* colours, int count, uint32_t base) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low_nibble = _mm_set1_epi16(0xF);
  const __m128i index_mask = _mm_set1_epi16(31);
  const __m128i exponent_bias = _mm_set1_epi32(127);
  const __m128i base_value = _mm_set1_epi16(static_cast<int16_t>(base));
  __m128i bits = zero;
  int t = 0;
  for (; t + 8 <= count; t += 8) {
    const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + t));
    const __m128i colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + t));
    const __m128i clear = _mm_cmpeq_epi16(colour, zero);
    const __m128i empty = _mm_cmpeq_epi16(_mm_and_si128(old, low_nibble), zero);
    const __m128i no_hit = _mm_or_si128(clear, empty);
    const __m128i value = _mm_add_epi16(colour, base_value);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(buffer + t),
                     _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, value)));
    if (_mm_movemask_epi8(no_hit) == 0xFFFF) {
      continue;  // nothing drawn over another sprite here
    }
    const __m128i owner = _mm_and_si128(_mm_srli_epi16(old, 4), index_mask);
    const __m128i owner_low = _mm_unpacklo_epi16(owner, zero);
    const __m128i owner_high = _mm_unpackhi_epi16(owner, zero);
    const __m128i bit_low =
        _mm_cvttps_epi32(_mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(owner_low, exponent_bias), 23)));
    const __m128i bit_high =
        _mm_cvttps_epi32(_mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(owner_high, exponent_bias), 23)));
    bits = _mm_or_si128(bits, _mm_andnot_si128(_mm_unpacklo_epi16(no_hit, no_hit), bit_low));
    bits = _mm_or_si128(bits, _mm_andnot_si128(_mm_unpackhi_epi16(no_hit, no_hit), bit_high));
  }
  bits = _mm_or_si128(bits, _mm_shuffle_epi32(bits, 0x4E));
  bits = _mm_or_si128(bits, _mm_shuffle_epi32(bits, 0xB1));
  const uint32_t hits = static_cast<uint32_t>(_mm_cvtsi128_si32(bits));
  return hits | lay_run_scalar(buffer + t, colours + t, count - t, base);
}
#else
uint32_t lay_run(uint16_t* buffer, const uint16_t* colours, int count, uint32_t base) {
  return lay_run_scalar(buffer, colours, count, base);
}
#endif

// Draws one line of a sprite, or the rest of one, from `address` on, in the direction the line
// address chose (`reverse`, kept when the address has since crossed into the other half of
// the bank window). Returns the sprites written over.
template <bool kFlip>
uint32_t draw_sprite_row(const uint8_t* bank_rom, uint16_t* buffer, uint32_t base, uint32_t address, bool reverse,
                         int x) {
  SpriteRun run;
  decode_sprite_row<kFlip>(bank_rom, address, reverse, kFlip ? 523 - x : x + 14, run);
  // Clip the run to positions 0-511.
  const int begin = std::max(run.first, 0);
  const int end = std::min(run.first + run.count, kLineWidth);
  if (begin >= end) {
    return 0;
  }
  return lay_run(buffer + begin, run.colour + run.offset + (begin - run.first), end - begin, base);
}

// The sixteen pixels of eight source bytes (byte 0 first) as nibbles in drawing order,
// pixel k in bits 4k to 4k + 3.
uint64_t pixels_in_drawing_order(uint64_t bytes, bool low_first) {
  if (low_first) {
    return bytes;
  }
  return ((bytes >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((bytes & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Draws one line of a sprite in normal mode. Eight source bytes (32 positions) at a time
// while they lie wholly on the line and in one half of the bank window; an end marker among
// them keeps only the pixels before it. The rest of the line, if any, goes through
// draw_sprite_row. Returns the sprites written over.
uint32_t draw_sprite_row_normal(const uint8_t* bank_rom, uint16_t* buffer, uint32_t base, uint32_t address, int x) {
  const bool reverse = (address & 0x8000u) != 0;
  const uint32_t step = reverse ? 0xFFF8u : 8u;  // -8 or +8 in 16 bits
  uint32_t hits = 0;
  int position = x + 14;
  while (position + 32 <= kLineWidth) {
    const uint32_t a = address & 0x7FFFu;
    if (reverse ? a < 7 : a > 0x7FF8) {
      break;
    }
    uint64_t pixels = pixels_in_drawing_order(load_bytes_in_drawing_order(bank_rom, address, reverse),
                                              (address & 0x8000u) != 0);
    const uint64_t markers = pixels & (pixels >> 1) & (pixels >> 2) & (pixels >> 3) & 0x1111111111111111u;
    if (markers != 0) {
      // Only the pixels before the first 15 are drawn.
      const int drawn = std::countr_zero(markers) / 4;
      if (drawn > 0) {
        uint16_t colours[32];
        store_sixteen_pixels(colours, pixels, true);
        hits |= lay_run(buffer + position, colours, 2 * drawn, base);
      }
      return hits;
    }
    uint16_t colours[32];
    store_sixteen_pixels(colours, pixels, true);
    hits |= lay_run(buffer + position, colours, 32, base);
    position += 32;
    address = (address + step) & 0xFFFFu;
  }
  return hits | draw_sprite_row<false>(bank_rom, buffer, base, address, reverse, position - 14);
}

void record_sprite_hits(Board& board, int index, uint32_t hits) {
  if (hits == 0) {
    return;
  }
  while (hits != 0) {
    board.sprite_collision[index * 32 + std::countr_zero(hits)] = 1;
    hits &= hits - 1;
  }
  board.sprite_collision_flag = 1;
}

}  // namespace

void draw_sprite_line(Board& board, int line, bool flip, uint16_t* sprite_line_buffer) {
  std::fill(sprite_line_buffer, sprite_line_buffer + kLineWidth, kSpriteClear);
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
    const uint8_t* bank_rom = board.sprite_rom + bank * 0x8000;
    const uint32_t base = static_cast<uint32_t>(i) * 16;
    const uint32_t hits = flip ? draw_sprite_row<true>(bank_rom, sprite_line_buffer, base, address,
                                                       (address & 0x8000u) != 0, x)
                               : draw_sprite_row_normal(bank_rom, sprite_line_buffer, base, address, x);
    record_sprite_hits(board, i, hits);
  }
}
