// Line rendering: sprites, both tile layers and the priority PROM decision into the frame
// buffer, plus the catch-up that renders the lines the scheduler has reached.
//
// Compositing runs in two passes over the line: the first gathers, per pixel, the priority
// PROM index, the sprite index and the three palette index candidates (eight pixels at a
// time where SSE2 is available); the second looks up the PROM, picks the candidate, records
// collisions and stores the candidate's colour from the board's palette colour cache.
#include <algorithm>
#include <cstdint>
#include <cstring>

// SSE2 paths on x86-64 (define VTRN_VIDEO_PORTABLE to build the plain C++ paths instead).
#if !defined(VTRN_VIDEO_PORTABLE) && (defined(__x86_64__) || defined(_M_X64))
#include <emmintrin.h>
#define VTRN_VIDEO_SSE2 1
#endif

#include "board/board_internal.h"
#include "board/video.h"

namespace {

// Per pixel, four 16-bit fields: the three palette index candidates (the sprite's 0-0x1FF,
// the foreground's 0x200-0x3FF, the background's 0x400-0x5FF) and a key holding the priority
// PROM index (bits 0-6) and the sprite index of S (bits 8-12, 0 where S is clear).
constexpr int kSpriteField = 0;
constexpr int kForegroundField = 1;
constexpr int kBackgroundField = 2;
constexpr int kKeyField = 3;

struct PixelInputs {
  uint16_t field[kLineWidth][4];
};

// The scalar form of gather_span for one pixel with sprite colour c and owner o.
inline void gather_pixel(PixelInputs& in, int x, unsigned c, unsigned o, unsigned f, unsigned g) {
  in.field[x][kSpriteField] = static_cast<uint16_t>(o << 4 | c);
  in.field[x][kForegroundField] = static_cast<uint16_t>(0x200u | (f & kLayerValueMask));
  in.field[x][kBackgroundField] = static_cast<uint16_t>(0x400u | (g & kLayerValueMask));
  in.field[x][kKeyField] = static_cast<uint16_t>((((f | g) >> 8) & 0x7Eu) | (c == 0 ? 1u : 0u) | o << 8);
}

// Fills the fields of pixels [x_begin, x_end); pixel x reads background[x + offset].
void gather_span(PixelInputs& in, const SpriteLine& sprites, const uint16_t* foreground, const uint16_t* background,
                 int offset, int x_begin, int x_end) {
  const uint8_t* colours = sprites.colours();
  const uint8_t* owners = sprites.owners();
  int x = x_begin;
#ifdef VTRN_VIDEO_SSE2
  const __m128i value_mask = _mm_set1_epi16(kLayerValueMask);
  const __m128i index_bits = _mm_set1_epi16(0x7E);
  const __m128i zero = _mm_setzero_si128();
  const __m128i one = _mm_set1_epi16(1);
  const __m128i background_range = _mm_set1_epi16(0x400);
  const __m128i foreground_range = _mm_set1_epi16(0x200);
  for (; x + 8 <= x_end; x += 8) {
    const __m128i colour = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(colours + x)), zero);
    const __m128i owner = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(owners + x)), zero);
    const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(foreground + x));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(background + (x + offset)));
    const __m128i layer_bits = _mm_and_si128(_mm_srli_epi16(_mm_or_si128(f, g), 8), index_bits);
    const __m128i sprite_clear = _mm_and_si128(_mm_cmpeq_epi16(colour, zero), one);
    const __m128i key = _mm_or_si128(_mm_or_si128(layer_bits, sprite_clear), _mm_slli_epi16(owner, 8));
    const __m128i s_index = _mm_or_si128(_mm_slli_epi16(owner, 4), colour);
    const __m128i f_index = _mm_or_si128(_mm_and_si128(f, value_mask), foreground_range);
    const __m128i g_index = _mm_or_si128(_mm_and_si128(g, value_mask), background_range);
    const __m128i sf_low = _mm_unpacklo_epi16(s_index, f_index);
    const __m128i sf_high = _mm_unpackhi_epi16(s_index, f_index);
    const __m128i gk_low = _mm_unpacklo_epi16(g_index, key);
    const __m128i gk_high = _mm_unpackhi_epi16(g_index, key);
    __m128i* out = reinterpret_cast<__m128i*>(in.field[x]);
    _mm_storeu_si128(out, _mm_unpacklo_epi32(sf_low, gk_low));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi32(sf_low, gk_low));
    _mm_storeu_si128(out + 2, _mm_unpacklo_epi32(sf_high, gk_high));
    _mm_storeu_si128(out + 3, _mm_unpackhi_epi32(sf_high, gk_high));
  }
#endif
  for (; x < x_end; ++x) {
    gather_pixel(in, x, colours[x], owners[x], foreground[x], background[x + offset]);
  }
}

// Bytes of the collision scratch: entries 0-63 mirror background_collision (group x 32 +
// sprite index); pixels without a collision write at kNoCollision + sprite index instead.
constexpr int kNoCollision = 64;
constexpr int kCollisionScratch = kNoCollision + 32;

// What each of the 128 priority PROM outputs P means for compositing, one 16-bit entry per
// index: bits 0-7 the field that holds the pixel's colour (P AND 3), bits 8-15 the
// collision scratch offset of its sprite (32 x P bit 3 when P bit 2 is clear, kNoCollision
// otherwise). Sixteen entries at a time where SSE2 is available.
void decode_priority_prom(const uint8_t* prom, uint16_t* decoded) {
  int index = 0;
#ifdef VTRN_VIDEO_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i three = _mm_set1_epi8(3);
  const __m128i four = _mm_set1_epi8(4);
  const __m128i eight = _mm_set1_epi8(8);
  const __m128i none = _mm_set1_epi8(kNoCollision);
  for (; index < 128; index += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prom + index));
    const __m128i select = _mm_and_si128(p, three);
    // 0 sprite, 1 foreground, 2 and 3 background.
    const __m128i field = _mm_add_epi8(select, _mm_cmpeq_epi8(select, three));
    const __m128i reported = _mm_cmpeq_epi8(_mm_and_si128(p, four), zero);
    // Byte values stay below 0x40, so the 16-bit shift never carries into the next byte.
    const __m128i group_offset = _mm_slli_epi16(_mm_and_si128(p, eight), 2);
    const __m128i offset = _mm_or_si128(_mm_and_si128(reported, group_offset), _mm_andnot_si128(reported, none));
    __m128i* out = reinterpret_cast<__m128i*>(decoded + index);
    _mm_storeu_si128(out, _mm_unpacklo_epi8(field, offset));
    _mm_storeu_si128(out + 1, _mm_unpackhi_epi8(field, offset));
  }
#endif
  for (; index < 128; ++index) {
    const unsigned p = prom[index];
    const unsigned select = p & 3u;
    const unsigned field = select == 0 ? kSpriteField : select == 1 ? kForegroundField : kBackgroundField;
    const unsigned offset = (p & 4u) == 0 ? (p & 8u) << 2 : kNoCollision;
    decoded[index] = static_cast<uint16_t>(field | offset << 8);
  }
}

// Brings the palette colour cache up to date with palette_ram and color_lut.
void refresh_palette_colours(Board& board) {
  PaletteColours& cache = board.palette_colours;
  constexpr int kSlots = static_cast<int>(sizeof cache.palette_copy);
  if (!cache.valid || std::memcmp(cache.lut_copy, board.color_lut, sizeof cache.lut_copy) != 0) {
    std::memcpy(cache.lut_copy, board.color_lut, sizeof cache.lut_copy);
    std::memcpy(cache.palette_copy, board.palette_ram, kSlots);
    for (int slot = 0; slot < kSlots; ++slot) {
      cache.colour[slot] = board.color_lut[board.palette_ram[slot]];
    }
    cache.valid = true;
    return;
  }
  if (std::memcmp(cache.palette_copy, board.palette_ram, kSlots) == 0) {
    return;
  }
  constexpr int kChunk = 64;
  for (int first = 0; first < kSlots; first += kChunk) {
    if (std::memcmp(cache.palette_copy + first, board.palette_ram + first, kChunk) != 0) {
      std::memcpy(cache.palette_copy + first, board.palette_ram + first, kChunk);
      for (int slot = first; slot < first + kChunk; ++slot) {
        cache.colour[slot] = board.color_lut[board.palette_ram[slot]];
      }
    }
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
  if (board.picture_256 != nullptr) {
    uint32_t* narrow = board.picture_256 + line * kPictureWidth;
    std::fill(narrow, narrow + kPictureWidth, colour);
  } else {
    uint32_t* out = board.frame_buffer + line * kLineWidth;
    std::fill(out, out + kLineWidth, colour);
  }
}

}  // namespace

void render_line(Board& board, int line) {
  if (line < 0 || line >= kScreenLines) {
    return;
  }
  const bool flip = (board.video_mode & kVideoModeFlip) != 0;

  SpriteLine sprites;
  draw_sprite_line(board, line, flip, sprites);
  ForegroundRow foreground;
  fetch_foreground_row(board, line, flip, foreground);
  BackgroundRow background;
  fetch_background_row(board, line, flip, background);

  // Left of the split the background column index is one further on (Q rounds toward zero).
  PixelInputs inputs;
  const int split = background.split;
  gather_span(inputs, sprites, foreground.entry, background.entry, background.before_zero, 0, split);
  gather_span(inputs, sprites, foreground.entry, background.entry, background.from_zero, split, kLineWidth);

  uint16_t decoded_prom[128];
  decode_priority_prom(board.priority_prom, decoded_prom);

  refresh_palette_colours(board);
  const uint32_t* colours = board.palette_colours.colour;
  uint8_t collision_scratch[kCollisionScratch] = {};
  // One pixel's colour through the priority PROM, its collisions marked.
  const auto compose = [&](int x) {
    const uint16_t* fields = inputs.field[x];
    const unsigned key = fields[kKeyField];
    const unsigned decoded = decoded_prom[key & 0xFFu];
    // The low bytes (field number, PROM index) never carry into the high ones.
    collision_scratch[(decoded + key) >> 8] = 1;
    return colours[fields[decoded & 0xFFu]];
  };
  if (board.picture_256 == nullptr) {
    uint32_t* out = board.frame_buffer + line * kLineWidth;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 8
#endif
    for (int x = 0; x < kLineWidth; ++x) out[x] = compose(x);
  } else {
    // The host's picture line: every other pixel; the others only for their collisions.
    uint32_t* narrow = board.picture_256 + line * kPictureWidth;
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC unroll 4
#endif
    for (int x = 0; x < kLineWidth; x += 2) {
      narrow[x / 2] = compose(x);
      compose(x + 1);
    }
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
