// Sprite line drawing: walks the sprite list and draws each sprite's source row for one line
// into the sprite line buffer, recording sprite-sprite collisions as pixels land.
//
// A row is read eight source bytes at a time: sixteen pixels, 32 buffer positions. Each such
// block is laid over the buffer's colour and owner bytes, sixteen positions at a time where
// SSE2 is available, keeping only the pixels before an end marker and the positions on the
// line. A row never reaches the 32,768-byte bound: it leaves the line after at most 17 blocks.
#include <algorithm>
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

// Inlined into both row loops, which keeps the block's colours in registers.
#if defined(__GNUC__)
#define VTRN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define VTRN_ALWAYS_INLINE inline
#endif

constexpr int kSpriteEntries = 32;
constexpr int kSpriteEntrySize = 16;
constexpr uint8_t kListEnd = 0xFF;

// Both nibbles of every byte of w swapped.
uint64_t nibbles_swapped(uint64_t w) {
  return ((w >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((w & 0x0F0F0F0F0F0F0F0Fu) << 4);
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

// The sixteen nibbles of w in the opposite order.
uint64_t nibbles_reversed(uint64_t w) {
  return nibbles_swapped(byte_reversed(w));
}

// The sixteen pixels of the eight source bytes from `address` on in drawing direction
// (decreasing when `reverse`), pixel k in bits 4k to 4k + 3. The 16-bit address wraps, the
// bank window offset is its low 15 bits, and each byte's nibble order follows bit 15 of its
// own address: high nibble first below 0x8000, low nibble first from 0x8000 on.
VTRN_ALWAYS_INLINE uint64_t load_block(const uint8_t* bank_rom, uint32_t address, bool reverse) {
  const uint32_t a = address & 0x7FFFu;
  if (reverse ? a >= 7 : a <= 0x7FF8) {
    // All eight in one half of the window: one read, one nibble order.
    uint64_t w = 0;
    if (reverse) {
      std::memcpy(&w, bank_rom + a - 7, sizeof w);
      w = byte_reversed(w);
    } else {
      std::memcpy(&w, bank_rom + a, sizeof w);
    }
    return (address & 0x8000u) != 0 ? w : nibbles_swapped(w);
  }
  const uint32_t step = reverse ? 0xFFFFu : 1u;  // -1 or +1 in 16 bits
  uint64_t pixels = 0;
  for (int b = 0; b < 8; ++b) {
    uint64_t source = bank_rom[address & 0x7FFFu];
    if ((address & 0x8000u) == 0) {
      source = ((source >> 4) | (source << 4)) & 0xFFu;
    }
    pixels |= source << (8 * b);
    address = (address + step) & 0xFFFFu;
  }
  return pixels;
}

// How many of the sixteen pixels come before the first end marker 15.
int pixels_before_end(uint64_t pixels) {
  const uint64_t markers = pixels & (pixels >> 1) & (pixels >> 2) & (pixels >> 3) & 0x1111111111111111u;
  return markers == 0 ? 16 : std::countr_zero(markers) / 4;
}

// True when the first pixel of the source byte at `address` is the end marker.
bool starts_with_end(const uint8_t* bank_rom, uint32_t address) {
  const unsigned source = bank_rom[address & 0x7FFFu];
  return ((address & 0x8000u) != 0 ? source & 0xFu : source >> 4) == 0xFu;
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
    owner_vector = _mm_set1_epi8(static_cast<char>(owner_index));
#endif
  }
};

#ifdef VTRN_VIDEO_SSE2
// The sprites named in the owner bytes of the lanes that no_hit leaves, as bits 1 << j: one
// round per different owner.
uint32_t overdrawn_sprites(__m128i owner, __m128i no_hit) {
  alignas(16) uint8_t owners[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(owners), owner);
  uint32_t lanes = ~static_cast<uint32_t>(_mm_movemask_epi8(no_hit)) & 0xFFFFu;
  uint32_t hits = 0;
  while (lanes != 0) {
    const uint8_t j = owners[std::countr_zero(lanes)];
    hits |= 1u << j;
    lanes &= ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(owner, _mm_set1_epi8(static_cast<char>(j)))));
  }
  return hits;
}

// Lays sixteen colours (0 leaves a position as it is) of sprite `index` over the buffer from
// colour_at / owner_at on. Returns the sprites written over.
VTRN_ALWAYS_INLINE uint32_t lay_sixteen(uint8_t* colour_at, uint8_t* owner_at, __m128i colour, __m128i index,
                            OverdrawGuess& guess) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i old_colour = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour_at));
  const __m128i old_owner = _mm_loadu_si128(reinterpret_cast<const __m128i*>(owner_at));
  const __m128i clear = _mm_cmpeq_epi8(colour, zero);
  const __m128i no_hit = _mm_or_si128(clear, _mm_cmpeq_epi8(old_colour, zero));
  // Clear lanes have colour 0, so OR keeps the old colour there.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(colour_at), _mm_or_si128(_mm_and_si128(clear, old_colour), colour));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(owner_at),
                   _mm_or_si128(_mm_and_si128(clear, old_owner), _mm_andnot_si128(clear, index)));
  if (_mm_movemask_epi8(no_hit) == 0xFFFF) {
    return 0;  // nothing drawn over another sprite here
  }
  if (_mm_movemask_epi8(_mm_or_si128(no_hit, _mm_cmpeq_epi8(old_owner, guess.owner_vector))) == 0xFFFF) {
    return 1u << guess.owner;
  }
  const uint32_t hits = overdrawn_sprites(old_owner, no_hit);
  guess.set(31u - static_cast<uint32_t>(std::countl_zero(hits)));
  return hits;
}
#endif

// Lays a block of sixteen pixels of sprite `index` (pixel k, bits 4k to 4k + 3 of `pixels`,
// on positions start + 2k and start + 2k + 1; colour 0 draws nothing) over the buffer,
// positions start + lane for lane_begin <= lane < lane_end only. Returns the sprites written
// over.
VTRN_ALWAYS_INLINE uint32_t lay_block(SpriteLine& line, int start, uint64_t pixels, int lane_begin, int lane_end,
                                      uint32_t index, OverdrawGuess& guess) {
#ifdef VTRN_VIDEO_SSE2
  const __m128i source = _mm_cvtsi64_si128(static_cast<long long>(pixels));
  const __m128i nibble = _mm_set1_epi8(0x0F);
  const __m128i in_order =
      _mm_unpacklo_epi8(_mm_and_si128(source, nibble), _mm_and_si128(_mm_srli_epi16(source, 4), nibble));
  __m128i first = _mm_unpacklo_epi8(in_order, in_order);
  __m128i second = _mm_unpackhi_epi8(in_order, in_order);
  if (lane_begin > 0 || lane_end < 32) {
    const __m128i after_begin = _mm_set1_epi8(static_cast<char>(lane_begin - 1));
    const __m128i end = _mm_set1_epi8(static_cast<char>(lane_end));
    const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i lane_second = _mm_add_epi8(lane, _mm_set1_epi8(16));
    first = _mm_and_si128(first, _mm_and_si128(_mm_cmpgt_epi8(lane, after_begin), _mm_cmpgt_epi8(end, lane)));
    second = _mm_and_si128(second,
                           _mm_and_si128(_mm_cmpgt_epi8(lane_second, after_begin), _mm_cmpgt_epi8(end, lane_second)));
  }
  const __m128i index_vector = _mm_set1_epi8(static_cast<char>(index));
  return lay_sixteen(line.colour_at(start), line.owner_at(start), first, index_vector, guess) |
         lay_sixteen(line.colour_at(start + 16), line.owner_at(start + 16), second, index_vector, guess);
#else
  (void)guess;
  uint8_t* colour_at = line.colour_at(start);
  uint8_t* owner_at = line.owner_at(start);
  uint32_t hits = 0;
  for (int lane = lane_begin; lane < lane_end; ++lane) {
    const auto colour = static_cast<uint8_t>((pixels >> (4 * (lane / 2))) & 0xFu);
    if (colour != 0) {
      if (colour_at[lane] != 0) {
        hits |= 1u << owner_at[lane];
      }
      colour_at[lane] = colour;
      owner_at[lane] = static_cast<uint8_t>(index);
    }
  }
  return hits;
#endif
}

// Draws one line of sprite `index` in normal mode from `address` on: pixel k on positions
// x + 14 + 2k and x + 15 + 2k, blocks left to right until an end marker or the right edge.
// The direction is the one the line address chose, kept when the address crosses into the
// other half of the bank window. Returns the sprites written over.
uint32_t draw_sprite_row_normal(const uint8_t* bank_rom, SpriteLine& line, uint32_t index, uint32_t address, int x,
                                OverdrawGuess& guess) {
  const bool reverse = (address & 0x8000u) != 0;
  const uint32_t step = reverse ? 0xFFF8u : 8u;  // -8 or +8 in 16 bits
  uint32_t hits = 0;
  for (int position = x + 14; position < kLineWidth; position += 32) {
    const uint64_t pixels = load_block(bank_rom, address, reverse);
    const int drawn = pixels_before_end(pixels);
    const int lane_end = std::min(2 * drawn, kLineWidth - position);
    if (lane_end > 0) {
      hits |= lay_block(line, position, pixels, 0, lane_end, index, guess);
    }
    address = (address + step) & 0xFFFFu;
    if (drawn < 16 || starts_with_end(bank_rom, address)) {
      break;
    }
  }
  return hits;
}

// The same in flip mode, where pixel k lies on positions 523 - x - 2k and 524 - x - 2k: each
// block covers the 32 positions up to `top`, its first pixel on the highest two, blocks right
// to left until an end marker or the left edge.
uint32_t draw_sprite_row_flip(const uint8_t* bank_rom, SpriteLine& line, uint32_t index, uint32_t address, int x,
                              OverdrawGuess& guess) {
  const bool reverse = (address & 0x8000u) != 0;
  const uint32_t step = reverse ? 0xFFF8u : 8u;  // -8 or +8 in 16 bits
  uint32_t hits = 0;
  for (int top = 524 - x; top >= 0; top -= 32) {
    const uint64_t pixels = load_block(bank_rom, address, reverse);
    const int drawn = pixels_before_end(pixels);
    const int start = top - 31;
    const int lane_begin = std::max(32 - 2 * drawn, -start);
    const int lane_end = std::min(32, kLineWidth - start);
    if (lane_begin < lane_end) {
      hits |= lay_block(line, start, nibbles_reversed(pixels), lane_begin, lane_end, index, guess);
    }
    address = (address + step) & 0xFFFFu;
    if (drawn < 16 || starts_with_end(bank_rom, address)) {
      break;
    }
  }
  return hits;
}

void clear_sprite_line(SpriteLine& sprites) {
#ifdef VTRN_VIDEO_SSE2
  // Plain stores: a string store's start-up costs more than this whole line (the empty asm
  // keeps the compiler from turning the loop back into one).
  static_assert(sizeof sprites.colour % 16 == 0 && sizeof sprites.owner % 16 == 0);
  __m128i zero = _mm_setzero_si128();
#if defined(__GNUC__)
  __asm__("" : "+x"(zero));
#endif
  for (size_t offset = 0; offset < sizeof sprites.colour; offset += 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(sprites.colour + offset), zero);
    _mm_store_si128(reinterpret_cast<__m128i*>(sprites.owner + offset), zero);
  }
#else
  std::memset(sprites.colour, 0, sizeof sprites.colour);
  std::memset(sprites.owner, 0, sizeof sprites.owner);
#endif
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
  clear_sprite_line(sprites);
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
    const uint32_t stride = entry[4] | (static_cast<uint32_t>(entry[5]) << 8);
    const uint32_t start = entry[6] | (static_cast<uint32_t>(entry[7]) << 8);
    const uint32_t address = (static_cast<uint32_t>(row) * stride + start) & 0xFFFFu;
    const uint8_t* bank_rom = board.sprite_rom + bank * 0x8000;
    const auto index = static_cast<uint32_t>(i);
    const uint32_t hits = flip ? draw_sprite_row_flip(bank_rom, sprites, index, address, x, guess)
                               : draw_sprite_row_normal(bank_rom, sprites, index, address, x, guess);
    record_sprite_hits(board, i, hits);
    // The next sprite most likely overlaps this one.
    guess.set(index);
  }
}
