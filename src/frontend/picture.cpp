// Picture geometry and the software scaler (integer and 16.16 fixed-point arithmetic only).
#include "frontend/picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

// Turns the frame buffer into the game picture and scales it into a pixel surface. extract_picture
// takes every second pixel of each 512-pixel line, picture_rect places the result in the output,
// and draw_scaled_picture fills that rectangle. For each output pixel it looks up the source
// through ScaleTables, optionally darkens it, and packs it into the surface's format. The tables
// must be prepared for the rectangle's size before scaled_pixel is used.
void extract_picture(const uint32_t* frame_buffer, Picture& picture) {
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint32_t* line = frame_buffer + y * 512;
    uint32_t* out = picture.pixels + y * kPictureWidth;
    for (int x = 0; x < kPictureWidth; ++x) out[x] = line[2 * x];
  }
}

PictureRect picture_rect(int ow, int oh, int scale, bool fullscreen) {
  int tw = kPictureWidth * scale;
  int th = kPictureHeight * scale;
  if (fullscreen) {
    // The largest whole factor that fits both axes, at least 1. For a 256x224 picture on 1920x1080
    // that is min(7, 4) = 4, giving 1024x896 at (448, 92).
    const int n = std::min(ow / kPictureWidth, oh / kPictureHeight);
    const int factor = n >= 2 ? n : 1;
    tw = kPictureWidth * factor;
    th = kPictureHeight * factor;
  }
  // Each axis is limited separately, so a small window squeezes the picture instead of cropping
  // it.
  const int w = std::min(tw, ow);
  const int h = std::min(th, oh);
  return PictureRect{(ow - w) / 2, (oh - h) / 2, w, h};
}

uint32_t scanline_darken(uint32_t color, int scanline) {
  // Other strengths leave the colour untouched. 25 keeps three quarters of each channel (255
  // becomes 191) and 50 keeps half (127); both clear the top byte.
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
  // The tables depend only on the output size, so they are rebuilt only when it changes. Sizes of
  // zero or less give empty tables and no division.
  if (width == w && height == h) return;
  w = width;
  h = height;
  nearest_x.resize(static_cast<size_t>(std::max(w, 0)));
  bilinear_x.resize(nearest_x.size());
  nearest_y.resize(static_cast<size_t>(std::max(h, 0)));
  bilinear_y.resize(nearest_y.size());
  for (int i = 0; i < w; ++i) {
    nearest_x[i] = static_cast<int32_t>((static_cast<int64_t>(i) * kPictureWidth) / w);
    // Maps pixel centres in 16.16: (i + 0.5) * 256 / w - 0.5. At w = 512, i = 1 gives 0x4000, a
    // quarter pixel; i = 0 gives -0x4000 and is clamped to 0. The constants contain the picture
    // size, 256 here and 224 for rows, so they must change along with it.
    const int64_t sx = (0x800000LL + static_cast<int64_t>(i) * 0x1000000LL) / w - 0x8000;
    bilinear_x[i] = static_cast<int32_t>(std::clamp<int64_t>(sx, 0, 0xFF0000));
  }
  for (int j = 0; j < h; ++j) {
    nearest_y[j] = static_cast<int32_t>((static_cast<int64_t>(j) * kPictureHeight) / h);
    const int64_t sy = (0x700000LL + static_cast<int64_t>(j) * 0xE00000LL) / h - 0x8000;
    bilinear_y[j] = static_cast<int32_t>(std::clamp<int64_t>(sy, 0, 0xDF0000));
  }
}

uint32_t scaled_pixel(const Picture& picture, const ScaleTables& tables, int filter, int i, int j) {
  if (filter != 1) return picture.pixels[tables.nearest_y[j] * kPictureWidth + tables.nearest_x[i]];
  const int32_t sx = tables.bilinear_x[i];
  const int32_t sy = tables.bilinear_y[j];
  const int x0 = sx >> 16;
  const int y0 = sy >> 16;
  const uint32_t fx = static_cast<uint32_t>(sx >> 8) & 0xFF;
  const uint32_t fy = static_cast<uint32_t>(sy >> 8) & 0xFF;
  // The last column and row blend with themselves instead of reading past the picture.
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
    // The four weights add up to 65536, so adding half of that and shifting by 16 rounds to
    // nearest and cannot exceed 255.
    const uint64_t value = (top * (256 - fy) + bottom * fy + 0x8000) >> 16;
    out |= static_cast<uint32_t>(value & 0xFF) << shift;
  }
  return out;
}

uint32_t pack_pixel(uint32_t color, const PixelLayout& l) {
  const uint32_t r = (color >> 16) & 0xFF;
  const uint32_t g = (color >> 8) & 0xFF;
  const uint32_t b = color & 0xFF;
  // Drops the low bits the format lacks, then moves each channel into place. With losses 3, 2, 3
  // and shifts 11, 5, 0, 0xFF8040 becomes 0xFC08.
  return ((r >> l.r_loss) << l.r_shift) | ((g >> l.g_loss) << l.g_shift) | ((b >> l.b_loss) << l.b_shift);
}

void draw_scaled_picture(const Picture& picture, ScaleTables& tables, int filter, int scanline,
                         const PictureRect& rect, const PixelLayout& layout, uint8_t* pixels, int pitch) {
  const int bpp = layout.bytes_per_pixel;
  if (bpp < 2 || bpp > 4 || rect.w <= 0 || rect.h <= 0) return;
  tables.prepare(rect.w, rect.h);
  for (int j = 0; j < rect.h; ++j) {
    // The pitch is in bytes. Nothing is clipped here, so the rectangle must lie within the
    // surface.
    uint8_t* row = pixels + static_cast<ptrdiff_t>(rect.y + j) * pitch + static_cast<ptrdiff_t>(rect.x) * bpp;
    // Counted from the rectangle's top, so the dark lines move with the picture.
    const bool darken = (j & 1) != 0;
    for (int i = 0; i < rect.w; ++i) {
      uint32_t color = scaled_pixel(picture, tables, filter, i, j);
      if (darken) color = scanline_darken(color, scanline);
      const uint32_t value = pack_pixel(color, layout);
      uint8_t* p = row + static_cast<ptrdiff_t>(i) * bpp;
      if (bpp == 2) {
        const uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(p, &v, 2);
      } else if (bpp == 3) {
        p[0] = static_cast<uint8_t>(value);
        p[1] = static_cast<uint8_t>(value >> 8);
        p[2] = static_cast<uint8_t>(value >> 16);
      } else {
        std::memcpy(p, &value, 4);
      }
    }
  }
}
