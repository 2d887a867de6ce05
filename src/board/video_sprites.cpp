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
#include <iterator>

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

// The sixteen pixels of eight source bytes (byte 0 first) as nibbles, pixel k in bits 4k to
// 4k + 3: the low nibble of each byte first when low_first, else the high one.
uint64_t pixels_in_order(uint64_t bytes, bool low_first) {
  if (low_first) {
    return bytes;
  }
  return ((bytes >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((bytes & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

// Bit 4j set where nibble j of w is the end marker 15.
uint64_t end_markers(uint64_t w) {
  return w & (w >> 1) & (w >> 2) & (w >> 3) & 0x1111111111111111u;
}

// How many of the sixteen pixels of eight source bytes (in drawing order, nibble order as in
// pixels_in_order) come before the first end marker, given their end_markers.
int pixels_before_end(uint64_t markers, bool low_first) {
  return markers == 0 ? 16 : std::countr_zero(pixels_in_order(markers, low_first)) / 4;
}

// The sprite a block expects to write over. A block first checks whether every position it
// writes over belongs to that sprite, which is the usual case, and works the owners out one
// by one only when not.
struct OverdrawGuess {
  uint32_t owner = 0;
#ifdef VTRN_VIDEO_SSE2
  __m128i owner_vector = _mm_setzero_si128();
#endif
  void set(uint32_t owner_index) {
    owner = owner_index;
#ifdef VTRN_VIDEO_SSE2
    owner_vector = _mm_set1_epi16(static_cast<int16_t>(owner_index));
#endif
  }
};

#ifdef VTRN_VIDEO_SSE2
// The sprites named in the owner lanes (sprite index x 16 + colour) not masked by no_hit, as
// bits 1 << j, made from float exponents as in lay_run.
uint32_t overdrawn_sprites(__m128i old, __m128i no_hit) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i exponent_bias = _mm_set1_epi32(127);
  const __m128i owner = _mm_and_si128(_mm_srli_epi16(old, 4), _mm_set1_epi16(31));
  const __m128i bit_low = _mm_cvttps_epi32(
      _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(_mm_unpacklo_epi16(owner, zero), exponent_bias), 23)));
  const __m128i bit_high = _mm_cvttps_epi32(
      _mm_castsi128_ps(_mm_slli_epi32(_mm_add_epi32(_mm_unpackhi_epi16(owner, zero), exponent_bias), 23)));
  __m128i bits = _mm_or_si128(_mm_andnot_si128(_mm_unpacklo_epi16(no_hit, no_hit), bit_low),
                              _mm_andnot_si128(_mm_unpackhi_epi16(no_hit, no_hit), bit_high));
  bits = _mm_or_si128(bits, _mm_shuffle_epi32(bits, 0x4E));
  bits = _mm_or_si128(bits, _mm_shuffle_epi32(bits, 0xB1));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(bits));
}

// Lays eight colours over buffer positions at..at + 7 (colour 0 leaves a position as it is).
// Returns the sprites written over.
inline uint32_t lay_eight(uint16_t* at, __m128i colour, __m128i base_value, OverdrawGuess& guess) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i clear = _mm_cmpeq_epi16(colour, zero);
  const __m128i empty = _mm_cmpeq_epi16(_mm_and_si128(old, _mm_set1_epi16(0xF)), zero);
  const __m128i no_hit = _mm_or_si128(clear, empty);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                   _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, _mm_add_epi16(colour, base_value))));
  if (_mm_movemask_epi8(no_hit) == 0xFFFF) {
    return 0;  // nothing drawn over another sprite here
  }
  const __m128i owner = _mm_and_si128(_mm_srli_epi16(old, 4), _mm_set1_epi16(31));
  if (_mm_movemask_epi8(_mm_or_si128(no_hit, _mm_cmpeq_epi16(owner, guess.owner_vector))) == 0xFFFF) {
    return 1u << guess.owner;
  }
  const uint32_t hits = overdrawn_sprites(old, no_hit);
  guess.set(31u - static_cast<uint32_t>(std::countl_zero(hits)));
  return hits;
}
#endif

// Lays the sixteen pixels of eight source bytes (pixel k, in the nibble order of
// pixels_in_order, is the colour of positions at + 2k and at + 2k + 1) over the buffer,
// positions at + lane for lane_begin <= lane < lane_end only. Returns the sprites written over.
uint32_t lay_block(uint16_t* at, uint64_t bytes, bool low_first, int lane_begin, int lane_end, uint32_t base,
                   OverdrawGuess& guess) {
#ifdef VTRN_VIDEO_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i source = _mm_cvtsi64_si128(static_cast<long long>(bytes));
  const __m128i low = _mm_and_si128(source, _mm_set1_epi8(0x0F));
  const __m128i high = _mm_and_si128(_mm_srli_epi16(source, 4), _mm_set1_epi8(0x0F));
  const __m128i in_order = low_first ? _mm_unpacklo_epi8(low, high) : _mm_unpacklo_epi8(high, low);
  const __m128i doubled_low = _mm_unpacklo_epi8(in_order, in_order);
  const __m128i doubled_high = _mm_unpackhi_epi8(in_order, in_order);
  __m128i colour[4] = {_mm_unpacklo_epi8(doubled_low, zero), _mm_unpackhi_epi8(doubled_low, zero),
                       _mm_unpacklo_epi8(doubled_high, zero), _mm_unpackhi_epi8(doubled_high, zero)};
  if (lane_begin > 0 || lane_end < 32) {
    const __m128i after_begin = _mm_set1_epi16(static_cast<int16_t>(lane_begin - 1));
    const __m128i end = _mm_set1_epi16(static_cast<int16_t>(lane_end));
    __m128i lane = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    for (__m128i& c : colour) {
      c = _mm_and_si128(c, _mm_and_si128(_mm_cmpgt_epi16(lane, after_begin), _mm_cmpgt_epi16(end, lane)));
      lane = _mm_add_epi16(lane, _mm_set1_epi16(8));
    }
  }
  const __m128i base_value = _mm_set1_epi16(static_cast<int16_t>(base));
  uint32_t hits = lay_eight(at, colour[0], base_value, guess);
  hits |= lay_eight(at + 8, colour[1], base_value, guess);
  hits |= lay_eight(at + 16, colour[2], base_value, guess);
  hits |= lay_eight(at + 24, colour[3], base_value, guess);
  return hits;
#else
  (void)guess;
  const uint64_t pixels = pixels_in_order(bytes, low_first);
  uint16_t colours[32];
  for (int lane = 0; lane < 32; ++lane) {
    colours[lane] = static_cast<uint16_t>((pixels >> (4 * (lane / 2))) & 0xFu);
  }
  return lay_run_scalar(at + lane_begin, colours + lane_begin, lane_end - lane_begin, base);
#endif
}

// True when the eight source bytes from `address` on in drawing direction lie in one half of
// the bank window (same nibble order, no wrap), so that they can be read as one block.
bool block_fits(uint32_t address, bool reverse) {
  const uint32_t a = address & 0x7FFFu;
  return reverse ? a >= 7 : a <= 0x7FF8;
}

// True when the first pixel, in drawing order, of the source byte at `address` is the end
// marker.
bool starts_with_end(const uint8_t* bank_rom, uint32_t address) {
  const unsigned source = bank_rom[address & 0x7FFFu];
  return ((address & 0x8000u) != 0 ? source & 0xFu : source >> 4) == 0xFu;
}

// Draws one line of a sprite in normal mode, eight source bytes (32 positions) at a time
// while they lie in one half of the bank window; an end marker keeps only the pixels before
// it, and positions past the right edge are left out. Whatever cannot be read as blocks goes
// through draw_sprite_row. Returns the sprites written over.
uint32_t draw_sprite_row_normal(const uint8_t* bank_rom, SpriteLine& line, uint32_t base, uint32_t address, int x,
                                OverdrawGuess& guess) {
  const bool reverse = (address & 0x8000u) != 0;
  const uint32_t step = reverse ? 0xFFF8u : 8u;  // -8 or +8 in 16 bits
  uint32_t hits = 0;
  int position = x + 14;
  while (position < kLineWidth && !starts_with_end(bank_rom, address)) {
    if (!block_fits(address, reverse)) {
      return hits | draw_sprite_row<false>(bank_rom, line.at(0), base, address, reverse, position - 14);
    }
    const uint64_t bytes = load_bytes_in_drawing_order(bank_rom, address, reverse);
    const bool low_first = (address & 0x8000u) != 0;
    const int drawn = pixels_before_end(end_markers(bytes), low_first);
    hits |= lay_block(line.at(position), bytes, low_first, 0, std::min(2 * drawn, kLineWidth - position), base,
                      guess);
    if (drawn < 16) {
      break;
    }
    position += 32;
    address = (address + step) & 0xFFFFu;
  }
  return hits;
}

// The same in flip mode, where the pixels run right to left from positions 523 - x and
// 524 - x: a block covers the 32 positions below `top`, its first pixel on the highest two.
uint32_t draw_sprite_row_flip(const uint8_t* bank_rom, SpriteLine& line, uint32_t base, uint32_t address, int x,
                              OverdrawGuess& guess) {
  const bool reverse = (address & 0x8000u) != 0;
  const uint32_t step = reverse ? 0xFFF8u : 8u;  // -8 or +8 in 16 bits
  uint32_t hits = 0;
  int top = 524 - x;  // highest position of the block's first pixel
  while (top >= 0 && !starts_with_end(bank_rom, address)) {
    if (!block_fits(address, reverse)) {
      return hits | draw_sprite_row<true>(bank_rom, line.at(0), base, address, reverse, 524 - top);
    }
    const uint64_t bytes = load_bytes_in_drawing_order(bank_rom, address, reverse);
    const bool low_first = (address & 0x8000u) != 0;
    const int drawn = pixels_before_end(end_markers(bytes), low_first);
    const int start = top - 31;
    const int lane_begin = std::max(32 - 2 * drawn, -start);
    const int lane_end = std::min(32, kLineWidth - start);
    if (lane_begin < lane_end) {
      // Right to left: the last byte first, its pixels in the opposite order.
      hits |= lay_block(line.at(start), byte_reversed(bytes), !low_first, lane_begin, lane_end, base, guess);
    }
    if (drawn < 16) {
      break;
    }
    top -= 32;
    address = (address + step) & 0xFFFFu;
  }
  return hits;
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

void draw_sprite_line(Board& board, int line, bool flip, SpriteLine& sprites) {
  std::fill(std::begin(sprites.slot), std::end(sprites.slot), kSpriteClear);
  OverdrawGuess guess;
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
    const uint32_t hits = flip ? draw_sprite_row_flip(bank_rom, sprites, base, address, x, guess)
                               : draw_sprite_row_normal(bank_rom, sprites, base, address, x, guess);
    record_sprite_hits(board, i, hits);
    // The next sprite most likely overlaps this one.
    guess.set(static_cast<uint32_t>(i));
  }
}
