// Picture geometry and the software scaler (integer and 16.16 fixed-point arithmetic only).
#include "ui/presentation/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

void extract_picture(const uint32_t* frame_buffer, Picture& picture) {
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint32_t* line = frame_buffer + y * kLineWidth;
    uint32_t* out = picture.pixels + y * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) out[x] = line[2 * x];
  }
}

PictureRect picture_rect(int ow, int oh, int scale, bool fullscreen) {
  int tw = kPictureWidth * scale;
  int th = kPictureHeight * scale;
  if (fullscreen) {
    const int n = std::min(ow / kPictureWidth, oh / kPictureHeight);
    const int factor = n >= 2 ? n : 1;
    tw = kPictureWidth * factor;
    th = kPictureHeight * factor;
  }
  const int w = std::min(tw, ow);
  const int h = std::min(th, oh);
  return PictureRect{(ow - w) / 2, (oh - h) / 2, w, h};
}

uint32_t scanline_darken(uint32_t color, int scanline) {
  if (scanline != 25 && scanline != 50) return color;
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t c = (color >> shift) & 0xFF;
    const uint32_t d = scanline == 25 ? (3 * c) / 4 : c / 2;
    out |= d << shift;
  }
  return out;
}

void ScaleTables::prepare(int width, int height) {
  if (width == w && height == h) return;
  w = width;
  h = height;
  nearest_x.resize(static_cast<size_t>(std::max(w, 0)));
  bilinear_x.resize(nearest_x.size());
  nearest_y.resize(static_cast<size_t>(std::max(h, 0)));
  bilinear_y.resize(nearest_y.size());
  for (int i = 0; i < w; ++i) {
    nearest_x[i] = static_cast<int32_t>((static_cast<int64_t>(i) * kPictureWidth) / w);
    const int64_t sx = (0x800000LL + static_cast<int64_t>(i) * 0x1000000LL) / w - 0x8000;
    bilinear_x[i] = static_cast<int32_t>(std::clamp<int64_t>(sx, 0, 0xFF0000));
  }
  for (int j = 0; j < h; ++j) {
    nearest_y[j] = static_cast<int32_t>((static_cast<int64_t>(j) * kPictureHeight) / h);
    const int64_t sy = (0x700000LL + static_cast<int64_t>(j) * 0xE00000LL) / h - 0x8000;
    bilinear_y[j] = static_cast<int32_t>(std::clamp<int64_t>(sy, 0, 0xDF0000));
  }
  const size_t columns = nearest_x.size();
  left_x.resize(columns);
  right_x.resize(columns);
  right_weight.resize(columns);
  for (size_t i = 0; i < columns; ++i) {
    const int x0 = bilinear_x[i] >> 16;
    left_x[i] = static_cast<uint16_t>(x0);
    right_x[i] = static_cast<uint16_t>(std::min(x0 + 1, kPictureWidth - 1));
    right_weight[i] = static_cast<uint32_t>(bilinear_x[i] >> 8) & 0xFF;
  }
  for (std::vector<uint16_t>& row : blended) row.resize(columns * 3);
  blended_row[0] = blended_row[1] = -1;
  packed_source.resize(kPictureWidth);
  packed_row.resize(columns);
}

uint32_t scaled_pixel(const Picture& picture, const ScaleTables& tables, Filter filter, int i, int j) {
  if (filter != Filter::Bilinear) return picture.pixels[tables.nearest_y[j] * kPictureWidth + tables.nearest_x[i]];
  const int32_t sx = tables.bilinear_x[i];
  const int32_t sy = tables.bilinear_y[j];
  const int x0 = sx >> 16;
  const int y0 = sy >> 16;
  const uint32_t fx = static_cast<uint32_t>(sx >> 8) & 0xFF;
  const uint32_t fy = static_cast<uint32_t>(sy >> 8) & 0xFF;
  const int x1 = std::min(x0 + 1, kPictureWidth - 1);
  const int y1 = std::min(y0 + 1, kPictureHeight - 1);
  const uint32_t c00 = picture.pixels[y0 * kPictureWidth + x0];
  const uint32_t c10 = picture.pixels[y0 * kPictureWidth + x1];
  const uint32_t c01 = picture.pixels[y1 * kPictureWidth + x0];
  const uint32_t c11 = picture.pixels[y1 * kPictureWidth + x1];
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint64_t a = (c00 >> shift) & 0xFF;
    const uint64_t b = (c10 >> shift) & 0xFF;
    const uint64_t c = (c01 >> shift) & 0xFF;
    const uint64_t d = (c11 >> shift) & 0xFF;
    const uint64_t top = a * (256 - fx) + b * fx;
    const uint64_t bottom = c * (256 - fx) + d * fx;
    const uint64_t value = (top * (256 - fy) + bottom * fy + 0x8000) >> 16;
    out |= static_cast<uint32_t>(value & 0xFF) << shift;
  }
  return out;
}

uint32_t pack_pixel(uint32_t color, const PixelLayout& l) {
  const uint32_t r = (color >> 16) & 0xFF;
  const uint32_t g = (color >> 8) & 0xFF;
  const uint32_t b = color & 0xFF;
  return ((r >> l.r_loss) << l.r_shift) | ((g >> l.g_loss) << l.g_shift) | ((b >> l.b_loss) << l.b_shift);
}

namespace {

// Scanline darkening as a multiplier in quarters: c * m / 4 rounded down (4 = unchanged,
// 3 = 25 %, 2 = 50 %), the same values as scanline_darken.
uint32_t darken_quarters(int scanline, bool odd_row) {
  if (!odd_row) return 4;
  return scanline == 25 ? 3 : scanline == 50 ? 2 : 4;
}

// Writes one packed output row into the surface row (2, 3 or 4 bytes per pixel).
void store_row(const uint32_t* packed, int count, int bpp, uint8_t* out) {
  if (bpp == 4) {
    std::memcpy(out, packed, static_cast<size_t>(count) * 4);
  } else if (bpp == 3) {
    for (int i = 0; i < count; ++i) {
      out[3 * i] = static_cast<uint8_t>(packed[i]);
      out[3 * i + 1] = static_cast<uint8_t>(packed[i] >> 8);
      out[3 * i + 2] = static_cast<uint8_t>(packed[i] >> 16);
    }
  } else {
    for (int i = 0; i < count; ++i) {
      const uint16_t v = static_cast<uint16_t>(packed[i]);
      std::memcpy(out + 2 * i, &v, 2);
    }
  }
}

// Nearest: each output row is the packed source row gathered through the column table; an
// output row equal to one drawn before (same source row, same darkening) is copied from it.
void draw_nearest(const Picture& picture, ScaleTables& t, int scanline, const PictureRect& rect,
                  const PixelLayout& l, uint8_t* pixels, int pitch) {
  const int bpp = l.bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(rect.w) * static_cast<size_t>(bpp);
  int drawn_source[2] = {-1, -1};  // source row of the last row drawn, plain and darkened
  const uint8_t* drawn_at[2] = {nullptr, nullptr};
  uint32_t* packed = t.packed_source.data();
  uint32_t* row = t.packed_row.data();
  const int32_t* columns = t.nearest_x.data();
  for (int j = 0; j < rect.h; ++j) {
    uint8_t* out = pixels + static_cast<ptrdiff_t>(rect.y + j) * pitch + static_cast<ptrdiff_t>(rect.x) * bpp;
    const uint32_t m = darken_quarters(scanline, (j & 1) != 0);
    const int kind = m == 4 ? 0 : 1;
    const int sy = t.nearest_y[j];
    if (drawn_source[kind] == sy) {
      std::memcpy(out, drawn_at[kind], row_bytes);
      continue;
    }
    const uint32_t* source = picture.pixels + sy * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t c = source[x];
      const uint32_t r = (((c >> 16) & 0xFF) * m) >> 2;
      const uint32_t g = (((c >> 8) & 0xFF) * m) >> 2;
      const uint32_t b = ((c & 0xFF) * m) >> 2;
      packed[x] = ((r >> l.r_loss) << l.r_shift) | ((g >> l.g_loss) << l.g_shift) | ((b >> l.b_loss) << l.b_shift);
    }
    for (int i = 0; i < rect.w; ++i) row[i] = packed[columns[i]];
    store_row(row, rect.w, bpp, out);
    drawn_source[kind] = sy;
    drawn_at[kind] = out;
  }
}

// One source row blended horizontally for every output column: per channel
// a * (256 - fx) + b * fx, kept unrounded (the vertical step rounds once); each value fits 16
// bits. Red and blue are blended together in one 32-bit word, then stored planar (R, G, B).
void blend_row(const Picture& picture, const ScaleTables& t, int source_row, uint16_t* out) {
  const uint32_t* source = picture.pixels + source_row * kPictureWidth;
  const int w = t.w;
  uint16_t* red = out;
  uint16_t* green = out + w;
  uint16_t* blue = out + 2 * w;
  for (int i = 0; i < w; ++i) {
    const uint32_t a = source[t.left_x[i]];
    const uint32_t b = source[t.right_x[i]];
    const uint32_t fb = t.right_weight[i];
    const uint32_t fa = 256 - fb;
    const uint32_t red_blue = (a & 0xFF00FF) * fa + (b & 0xFF00FF) * fb;
    red[i] = static_cast<uint16_t>(red_blue >> 16);
    green[i] = static_cast<uint16_t>(((a >> 8) & 0xFF) * fa + ((b >> 8) & 0xFF) * fb);
    blue[i] = static_cast<uint16_t>(red_blue);
  }
}

// The slot of ScaleTables::blended holding source_row, filling a slot not holding keep first.
const uint16_t* blended_source_row(const Picture& picture, ScaleTables& t, int source_row, int keep) {
  for (int s = 0; s < 2; ++s) {
    if (t.blended_row[s] == source_row) return t.blended[s].data();
  }
  const int slot = t.blended_row[0] == keep ? 1 : 0;
  blend_row(picture, t, source_row, t.blended[slot].data());
  t.blended_row[slot] = source_row;
  return t.blended[slot].data();
}

// One channel of the vertical mix, (t * fa + b * fb + 0x8000) >> 16 with fa + fb = 256, in
// 16-bit arithmetic (eight lanes per SSE2 register): with t and b split into high and low
// bytes, high = th * fa + bh * fb and low = tl * fa + bl * fb each fit 16 bits, and the result
// is exactly (high + (low >> 8) + 128) >> 8. Then darkened by quarters without a multiply.
template <int kQuarters>
inline uint16_t mix_channel(uint16_t t, uint16_t b, uint16_t fa, uint16_t fb) {
  const auto high = static_cast<uint16_t>((t >> 8) * fa + (b >> 8) * fb);
  const auto low = static_cast<uint16_t>((t & 0xFF) * fa + (b & 0xFF) * fb);
  const auto v = static_cast<uint16_t>((high + (low >> 8) + 128) >> 8);
  if constexpr (kQuarters == 3) return static_cast<uint16_t>((v + (v << 1)) >> 2);
  if constexpr (kQuarters == 2) return static_cast<uint16_t>(v >> 1);
  return v;
}

// One output row from two horizontally blended rows (planar R, G, B) and the lower row's
// weight, packed for the surface. Written so the compiler vectorises it.
// kXrgb: the layout is 32-bit 0x00RRGGBB (the usual X11 and Windows surface), packed with
// constant shifts; otherwise the layout's own shifts and losses.
template <int kQuarters, bool kXrgb>
void mix_rows(const uint16_t* top, const uint16_t* bottom, uint16_t fb, int w, const PixelLayout& l, uint32_t* row) {
  const uint32_t r_loss = l.r_loss, g_loss = l.g_loss, b_loss = l.b_loss;
  const uint32_t r_shift = l.r_shift, g_shift = l.g_shift, b_shift = l.b_shift;
  const auto fa = static_cast<uint16_t>(256 - fb);
  for (int i = 0; i < w; ++i) {
    const uint32_t r = mix_channel<kQuarters>(top[i], bottom[i], fa, fb);
    const uint32_t g = mix_channel<kQuarters>(top[w + i], bottom[w + i], fa, fb);
    const uint32_t b = mix_channel<kQuarters>(top[2 * w + i], bottom[2 * w + i], fa, fb);
    if constexpr (kXrgb) {
      row[i] = (r << 16) | (g << 8) | b;
    } else {
      row[i] = ((r >> r_loss) << r_shift) | ((g >> g_loss) << g_shift) | ((b >> b_loss) << b_shift);
    }
  }
}

template <int kQuarters>
void mix_rows(const uint16_t* top, const uint16_t* bottom, uint16_t fb, int w, const PixelLayout& l, uint32_t* row) {
  const bool xrgb = l.bytes_per_pixel == 4 && l.r_loss == 0 && l.g_loss == 0 && l.b_loss == 0 && l.r_shift == 16 &&
                    l.g_shift == 8 && l.b_shift == 0;
  if (xrgb) {
    mix_rows<kQuarters, true>(top, bottom, fb, w, l, row);
  } else {
    mix_rows<kQuarters, false>(top, bottom, fb, w, l, row);
  }
}

// Bilinear: the two horizontally blended source rows of each output row are mixed vertically
// with the row's weight, darkened and packed in one pass the compiler vectorises.
void draw_bilinear(const Picture& picture, ScaleTables& t, int scanline, const PictureRect& rect,
                   const PixelLayout& l, uint8_t* pixels, int pitch) {
  const int bpp = l.bytes_per_pixel;
  const int w = rect.w;
  t.blended_row[0] = t.blended_row[1] = -1;  // a new picture
  uint32_t* row = t.packed_row.data();
  for (int j = 0; j < rect.h; ++j) {
    const int32_t sy = t.bilinear_y[j];
    const int y0 = sy >> 16;
    const int y1 = std::min(y0 + 1, kPictureHeight - 1);
    const auto fb = static_cast<uint16_t>((sy >> 8) & 0xFF);
    const uint16_t* top = blended_source_row(picture, t, y0, y1);
    const uint16_t* bottom = blended_source_row(picture, t, y1, y0);
    const uint32_t m = darken_quarters(scanline, (j & 1) != 0);
    if (m == 4) {
      mix_rows<4>(top, bottom, fb, w, l, row);
    } else if (m == 3) {
      mix_rows<3>(top, bottom, fb, w, l, row);
    } else {
      mix_rows<2>(top, bottom, fb, w, l, row);
    }
    uint8_t* out = pixels + static_cast<ptrdiff_t>(rect.y + j) * pitch + static_cast<ptrdiff_t>(rect.x) * bpp;
    store_row(row, w, bpp, out);
  }
}

}  // namespace

int shown_scanline(int scanline, int height) { return height >= 2 * kPictureHeight ? scanline : 0; }

void draw_scaled_picture(const Picture& picture, ScaleTables& tables, Filter filter, int scanline,
                         const PictureRect& rect, const PixelLayout& layout, uint8_t* pixels, int pitch) {
  const int bpp = layout.bytes_per_pixel;
  scanline = shown_scanline(scanline, rect.h);
  if (bpp < 2 || bpp > 4 || rect.w <= 0 || rect.h <= 0) return;
  tables.prepare(rect.w, rect.h);
  if (filter == Filter::Bilinear) {
    draw_bilinear(picture, tables, scanline, rect, layout, pixels, pitch);
  } else {
    draw_nearest(picture, tables, scanline, rect, layout, pixels, pitch);
  }
}
