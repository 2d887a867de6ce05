// Line rendering: sprites, both tile layers and the priority PROM decision into the frame
// buffer, plus the catch-up that renders the lines the scheduler has reached.
//
// Compositing runs in two passes over the line: the first gathers, per pixel, the priority
// PROM index and the three palette index candidates (eight pixels at a time where SSE2 is
// available); the second looks up the PROM, picks the candidate, records collisions and
// stores the colour.
#include <algorithm>
#include <cstdint>

// SSE2 paths on x86-64 (define VTRN_VIDEO_PORTABLE to build the plain C++ paths instead).
#if !defined(VTRN_VIDEO_PORTABLE) && (defined(__x86_64__) || defined(_M_X64))
#include <emmintrin.h>
#define VTRN_VIDEO_SSE2 1
#endif

#include "board/board.h"
#include "board/video.h"

namespace {

// Per pixel: the priority PROM index and the palette index candidates, the sprite's in bits
// 0-15, the foreground's in bits 16-31 and the background's in bits 32-47 and 48-63, so that
// (P AND 3) x 16 is the shift that selects the candidate.
struct PixelInputs {
  uint8_t index[kLineWidth];
  uint8_t sprite[kLineWidth];  // sprite index of S (0 where S is clear)
  uint64_t candidates[kLineWidth];
};

// The scalar form of gather_span for one pixel.
inline void gather_pixel(PixelInputs& in, int x, uint32_t s, uint32_t f, uint32_t g) {
  in.index[x] = static_cast<uint8_t>(((f | g) >> 16) | (s >> 15));
  in.sprite[x] = static_cast<uint8_t>((s >> 4) & 31u);
  in.candidates[x] = (s & 0x7FFu) | static_cast<uint64_t>(f & 0xFFFFu) << 16 |
                     static_cast<uint64_t>(g & 0xFFFFu) * ((uint64_t{1} << 32) | (uint64_t{1} << 48));
}

// Fills index and candidates for pixels [x_begin, x_end); pixel x reads
// background[x + offset].
void gather_span(PixelInputs& in, const uint16_t* sprites, const uint32_t* foreground, const uint32_t* background,
                 int offset, int x_begin, int x_end) {
  int x = x_begin;
#ifdef VTRN_VIDEO_SSE2
  const __m128i low_half = _mm_set1_epi32(0xFFFF);
  const __m128i index_mask = _mm_set1_epi16(0x7FF);
  for (; x + 8 <= x_end; x += 8) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sprites + x));
    const __m128i f0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(foreground + x));
    const __m128i f1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(foreground + x + 4));
    const __m128i g0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(background + (x + offset)));
    const __m128i g1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(background + (x + offset + 4)));
    const __m128i layer_bits = _mm_packs_epi32(_mm_srli_epi32(_mm_or_si128(f0, g0), 16),
                                               _mm_srli_epi32(_mm_or_si128(f1, g1), 16));
    const __m128i index = _mm_or_si128(layer_bits, _mm_srli_epi16(s, 15));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(in.index + x), _mm_packus_epi16(index, index));
    const __m128i sprite_index = _mm_and_si128(_mm_srli_epi16(s, 4), _mm_set1_epi16(31));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(in.sprite + x), _mm_packus_epi16(sprite_index, sprite_index));
    const __m128i f = _mm_packs_epi32(_mm_and_si128(f0, low_half), _mm_and_si128(f1, low_half));
    const __m128i g = _mm_packs_epi32(_mm_and_si128(g0, low_half), _mm_and_si128(g1, low_half));
    const __m128i sprite = _mm_and_si128(s, index_mask);
    const __m128i sf_low = _mm_unpacklo_epi16(sprite, f);
    const __m128i sf_high = _mm_unpackhi_epi16(sprite, f);
    const __m128i gg_low = _mm_unpacklo_epi16(g, g);
    const __m128i gg_high = _mm_unpackhi_epi16(g, g);
    __m128i* out = reinterpret_cast<__m128i*>(in.candidates + x);
    _mm_storeu_si128(out, _mm_unpacklo_epi32(sf_low, gg_low));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(sf_low, gg_low));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(sf_high, gg_high));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(sf_high, gg_high));
  }
#endif
  for (; x < x_end; ++x) {
    gather_pixel(in, x, sprites[x], foreground[x], background[x + offset]);
  }
}

// Bytes of the collision scratch: entries 0-63 mirror background_collision (group x 32 +
// sprite index); pixels without a collision write at kNoCollision + sprite index instead.
constexpr int kNoCollision = 64;
constexpr int kCollisionScratch = kNoCollision + 32;

// What each of the 128 priority PROM outputs means for compositing: the shift that selects
// the pixel's candidate ((P AND 3) x 16) and the collision scratch offset of its sprite
// (32 x P bit 3 when P bit 2 is clear, kNoCollision otherwise). Sixteen entries at a time
// where SSE2 is available.
void decode_priority_prom(const uint8_t* prom, uint8_t* select_shift, uint8_t* collision_offset) {
  int index = 0;
#ifdef VTRN_VIDEO_SSE2
  const __m128i three = _mm_set1_epi8(3);
  const __m128i four = _mm_set1_epi8(4);
  const __m128i eight = _mm_set1_epi8(8);
  const __m128i none = _mm_set1_epi8(kNoCollision);
  for (; index < 128; index += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prom + index));
    // Byte values stay below 0x40, so the 16-bit shifts never carry into the next byte.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(select_shift + index), _mm_slli_epi16(_mm_and_si128(p, three), 4));
    const __m128i reported = _mm_cmpeq_epi8(_mm_and_si128(p, four), _mm_setzero_si128());
    const __m128i group_offset = _mm_slli_epi16(_mm_and_si128(p, eight), 2);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(collision_offset + index),
                     _mm_or_si128(_mm_and_si128(reported, group_offset), _mm_andnot_si128(reported, none)));
  }
#endif
  for (; index < 128; ++index) {
    const unsigned p = prom[index];
    select_shift[index] = static_cast<uint8_t>((p & 3u) << 4);
    collision_offset[index] = static_cast<uint8_t>((p & 4u) == 0 ? (p & 8u) << 2 : kNoCollision);
  }
}

// Sets the sprite-background collision entries marked in the scratch.
void record_background_hits(Board& board, const uint8_t* scratch) {
  uint8_t any = 0;
  for (int entry = 0; entry < kNoCollision; ++entry) {
    board.background_collision[entry] |= scratch[entry];
    any |= scratch[entry];
  }
  board.background_collision_flag |= any;
}

void fill_line(Board& board, int line, uint32_t colour) {
  uint32_t* out = board.frame_buffer + line * kLineWidth;
  std::fill(out, out + kLineWidth, colour);
}

}  // namespace

void render_line(Board& board, int line) {
  if (line < 0 || line >= kScreenLines) {
    return;
  }
  const bool flip = (board.video_mode & kVideoModeFlip) != 0;

  uint16_t sprite_line_buffer[kLineWidth];
  draw_sprite_line(board, line, flip, sprite_line_buffer);
  ForegroundRow foreground;
  fetch_foreground_row(board, line, flip, foreground);
  BackgroundRow background;
  fetch_background_row(board, line, flip, background);

  // Left of the split the background column index is one further on (Q rounds toward zero).
  PixelInputs inputs;
  const int split = background.split;
  gather_span(inputs, sprite_line_buffer, foreground.entry, background.entry, background.before_zero, 0, split);
  gather_span(inputs, sprite_line_buffer, foreground.entry, background.entry, background.from_zero, split, kLineWidth);

  uint8_t select_shift[128];
  uint8_t collision_offset[128];
  decode_priority_prom(board.priority_prom, select_shift, collision_offset);

  const uint8_t* palette = board.palette_ram;
  const uint32_t* lut = board.color_lut;
  uint32_t* out = board.frame_buffer + line * kLineWidth;
  uint8_t collision_scratch[kCollisionScratch] = {};
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 8
#endif
  for (int x = 0; x < kLineWidth; ++x) {
    const unsigned index = inputs.index[x];
    const uint64_t candidates = inputs.candidates[x];
    collision_scratch[collision_offset[index] + inputs.sprite[x]] = 1;
    const unsigned palette_index = static_cast<unsigned>(candidates >> select_shift[index]) & 0x7FFu;
    out[x] = lut[palette[palette_index]];
  }
  record_background_hits(board, collision_scratch);
}

void render_to_current_line(Board& board) {
  const int target = std::clamp(board.current_line, 0, kScreenLines - 1);
  for (int line = std::max(board.last_rendered_line + 1, 0); line <= target; ++line) {
    if (board.video_mode & kVideoModeDisplayOff) {
      fill_line(board, line, color_of(board, 0));
    } else {
      render_line(board, line);
    }
  }
  board.last_rendered_line = std::max(board.last_rendered_line, target);
}
