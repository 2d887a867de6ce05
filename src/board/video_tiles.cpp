// Tile word decoding and the per-line fetches of the foreground and background tile layers.
// Each tile word is fetched and decoded once per line; its eight pixels are then spread over
// the frame-buffer pixels they cover.
#include <algorithm>
#include <array>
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

// spread_bits[b] has in byte c the bit (7 - c) of b: one tile plane row, column 0 first.
constexpr std::array<uint64_t, 256> kSpreadBits = [] {
  std::array<uint64_t, 256> table{};
  for (unsigned b = 0; b < 256; ++b) {
    uint64_t spread = 0;
    for (unsigned c = 0; c < 8; ++c) {
      spread |= static_cast<uint64_t>((b >> (7 - c)) & 1u) << (8 * c);
    }
    table[b] = spread;
  }
  return table;
}();

// The eight pixels (0-7) of graphics row `row` of a tile: byte c of the result is column c.
uint64_t tile_row_pixels(const Board& board, unsigned code, unsigned row) {
  const uint8_t* planes = board.tile_rom + code * 8 + row;
  return (kSpreadBits[planes[0]] << 2) | (kSpreadBits[planes[kTilePlaneSize]] << 1) |
         kSpreadBits[planes[2 * kTilePlaneSize]];
}

// The tile word at byte offset `offset` of video RAM.
unsigned read_word(const Board& board, unsigned offset) {
  return board.video_ram[offset] | (static_cast<unsigned>(board.video_ram[offset + 1]) << 8);
}

// Writes the entries of a tile's eight pixels (byte c of `pixels` = pixel c, each 0-7), each
// twice: base + pixel, plus clear_bit for pixel 0.
void store_doubled_entries(uint16_t* out, uint64_t pixels, uint16_t base, int clear_bit) {
#ifdef VTRN_VIDEO_SSE2
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_cvtsi64_si128(static_cast<long long>(pixels));
  const __m128i words = _mm_unpacklo_epi8(bytes, zero);
  const __m128i clear = _mm_and_si128(_mm_cmpeq_epi16(words, zero), _mm_set1_epi16(static_cast<int16_t>(clear_bit)));
  const __m128i entries = _mm_add_epi16(_mm_add_epi16(words, _mm_set1_epi16(static_cast<int16_t>(base))), clear);
  __m128i* dst = reinterpret_cast<__m128i*>(out);
  _mm_storeu_si128(dst, _mm_unpacklo_epi16(entries, entries));
  _mm_storeu_si128(dst + 1, _mm_unpackhi_epi16(entries, entries));
#else
  for (int c = 0; c < 8; ++c) {
    const unsigned pixel = static_cast<unsigned>(pixels >> (8 * c)) & 7u;
    const auto entry = static_cast<uint16_t>(base + pixel + (pixel == 0 ? static_cast<unsigned>(clear_bit) : 0u));
    out[2 * c] = entry;
    out[2 * c + 1] = entry;
  }
#endif
}

// The pixel bytes in the opposite column order.
uint64_t reversed(uint64_t pixels) {
#if defined(__GNUC__)
  return __builtin_bswap64(pixels);
#else
  uint64_t out = 0;
  for (int c = 0; c < 8; ++c) {
    out |= ((pixels >> (8 * c)) & 0xFFu) << (8 * (7 - c));
  }
  return out;
#endif
}

// True when the 64 bytes at a and b are equal.
bool same_64_bytes(const uint8_t* a, const uint8_t* b) {
#ifdef VTRN_VIDEO_SSE2
  __m128i equal = _mm_set1_epi8(-1);
  for (int offset = 0; offset < 64; offset += 16) {
    equal = _mm_and_si128(equal, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + offset)),
                                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offset))));
  }
  return _mm_movemask_epi8(equal) == 0xFFFF;
#else
  return std::memcmp(a, b, 64) == 0;
#endif
}

// The tile map row at video RAM offset `offset` decoded for the layer whose priority bits sit
// at kPriorityShift: the cached row while its copy matches those 64 bytes (whichever row they
// came from, the decoding is the same), else decoded anew.
template <int kPriorityShift>
const DecodedMapRow& decoded_map_row(const Board& board, DecodedMapRow& cache, unsigned offset) {
  const uint8_t* words = board.video_ram + offset;
  if (cache.valid && same_64_bytes(cache.words, words)) {
    return cache;
  }
  std::memcpy(cache.words, words, sizeof cache.words);
  for (unsigned t = 0; t < 32; ++t) {
    const LayerTile tile = decode_layer_tile<kPriorityShift>(words[2 * t] | (static_cast<unsigned>(words[2 * t + 1]) << 8));
    cache.code[t] = static_cast<uint16_t>(tile.code);
    cache.base[t] = tile.base;
  }
  cache.valid = true;
  return cache;
}

template <bool kFlip>
void fetch_foreground(Board& board, int line, ForegroundRow& row) {
  // Normal: u = x / 2, v = line. Flip: u = 255 - x / 2, v = 255 - line.
  const unsigned v = static_cast<unsigned>(kFlip ? 255 - line : line);
  const unsigned map_row = (v >> 3) * 32;
  const DecodedMapRow& map =
      decoded_map_row<kForegroundPriorityShift>(board, board.foreground_map_row, 2 * map_row);
  // All tile graphics first, so that the ROM reads of the whole row overlap.
  uint64_t pixels[32];
  for (unsigned t = 0; t < 32; ++t) {
    pixels[t] = tile_row_pixels(board, map.code[t], v & 7);
  }
  // Tile t covers u = 8t .. 8t + 7, that is pixels 16t .. 16t + 15 (normal) or, right to
  // left, 496 - 16t .. 511 - 16t (flip).
  for (unsigned t = 0; t < 32; ++t) {
    if (kFlip) {
      store_doubled_entries(row.entry + 496 - 16 * t, reversed(pixels[t]), map.base[t], kForegroundClearBit);
    } else {
      store_doubled_entries(row.entry + 16 * t, pixels[t], map.base[t], kForegroundClearBit);
    }
  }
}

template <bool kFlip>
void fetch_background(Board& board, int line, BackgroundRow& row) {
  int d0 = 0;
  int y = 0;
  if (kFlip) {
    d0 = static_cast<int>(read_word(board, kScrollXFlip) & 0x1FF) - 1536;
    y = line + 1024 - board.video_ram[kScrollYFlip];
  } else {
    d0 = 502 - static_cast<int>(read_word(board, kScrollXNormal) & 0x1FF);
    y = line + board.video_ram[kScrollYNormal];
  }
  // Pixel x has D = d0 + x and column Q = D / 2 rounded toward zero, which is floor(E / 2) with
  // E = D + 1 for negative D and E = D otherwise. Column Q is stored at 2j and 2j + 1 with
  // j = Q - 8 x first_group, so pixel x reads index E - 16 x first_group.
  const int q_first = d0 / 2;
  const int q_last = (d0 + kLineWidth - 1) / 2;
  const int first_group = q_first >> 3;
  row.split = std::clamp(-d0, 0, kLineWidth);
  row.before_zero = d0 + 1 - 16 * first_group;
  row.from_zero = d0 - 16 * first_group;

  const unsigned by = static_cast<unsigned>(kFlip ? 255 - (y & 0xFF) : (y & 0xFF));
  const unsigned map_row = (by >> 3) * 32;
  const int quadrant_row = 2 * ((y >> 8) & 1);
  // This line's tile map row in each of its two quadrants (by quadrant column).
  const DecodedMapRow* maps[2];
  for (int column = 0; column < 2; ++column) {
    const unsigned page = board.video_ram[kPageSelectBase + 2 * (quadrant_row + column)] & 7u;
    maps[column] = &decoded_map_row<kBackgroundPriorityShift>(board, board.background_map_rows[column],
                                                               page * 0x800 + 2 * map_row);
  }

  // Columns come in groups of eight (same Q >> 3) that share one tile word; bit 8 of Q, the
  // quadrant column, is bit 5 of the group number. All tile graphics are read first, so that
  // the ROM reads of the whole row overlap.
  const int groups = (q_last >> 3) - first_group + 1;  // at most 34
  uint16_t bases[34];
  uint64_t pixels[34];
  for (int n = 0; n < groups; ++n) {
    const int group = first_group + n;
    const unsigned tile_column = static_cast<unsigned>(group & 31);
    const unsigned bx_tile = kFlip ? 31 - tile_column : tile_column;
    const DecodedMapRow& map = *maps[(group >> 5) & 1];
    bases[n] = map.base[bx_tile];
    pixels[n] = tile_row_pixels(board, map.code[bx_tile], by & 7);
  }
  // Group n holds columns Q = 8 (first_group + n) + k, k = 0-7, showing tile column k
  // (normal) or 7 - k (flip).
  for (int n = 0; n < groups; ++n) {
    store_doubled_entries(row.entry + 16 * n, kFlip ? reversed(pixels[n]) : pixels[n], bases[n], kBackgroundClearBit);
  }
}

}  // namespace

void fetch_foreground_row(Board& board, int line, bool flip, ForegroundRow& row) {
  if (flip) {
    fetch_foreground<true>(board, line, row);
  } else {
    fetch_foreground<false>(board, line, row);
  }
}

void fetch_background_row(Board& board, int line, bool flip, BackgroundRow& row) {
  if (flip) {
    fetch_background<true>(board, line, row);
  } else {
    fetch_background<false>(board, line, row);
  }
}
