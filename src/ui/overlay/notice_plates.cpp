// Plate placement and blending of notices for front ends without a widget toolkit.
#include "ui/overlay/notice_plates.h"

#include <algorithm>
#include <cmath>

namespace {

// The plate's own opacity and the text's at one pixel (0-255 each).
uint32_t plate_alpha(const NoticePlate& plate) {
  return static_cast<uint32_t>(std::lround(kNoticePlateAlpha * std::clamp(plate.opacity, 0.0f, 1.0f)));
}
uint32_t text_alpha(const NoticePlate& plate, uint8_t coverage) {
  return static_cast<uint32_t>(std::lround(coverage * std::clamp(plate.opacity, 0.0f, 1.0f)));
}

// Over a channel value c: the plate's channel value k at alpha a, then white at alpha t (both of 255).
uint32_t over(uint32_t c, uint32_t k, uint32_t a, uint32_t t) {
  const uint32_t dark = (c * (255 - a) + k * a + 127) / 255;
  return (dark * (255 - t) + 255 * t + 127) / 255;
}

// The text's coverage at a pixel of the plate (px, py from its top-left corner).
uint8_t text_at(const NoticePlate& plate, const TextMask& text, int px, int py) {
  const int tx = px - plate.padding;
  const int ty = py - plate.padding;
  if (tx < 0 || ty < 0 || tx >= text.w || ty >= text.h) return 0;
  return text.coverage[static_cast<size_t>(ty) * static_cast<size_t>(text.w) + static_cast<size_t>(tx)];
}

}  // namespace

void blend_notice_plate(uint8_t* pixels, int pitch, int width, int height, int r_shift, int g_shift, int b_shift,
                        const NoticePlate& plate, const TextMask& text) {
  const uint32_t a = plate_alpha(plate);
  const int x0 = std::max(0, plate.x);
  const int x1 = std::min(width, plate.x + plate.w);
  const int y0 = std::max(0, plate.y);
  const int y1 = std::min(height, plate.y + plate.h);
  for (int y = y0; y < y1; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch));
    for (int x = x0; x < x1; ++x) {
      const uint32_t t = text_alpha(plate, text_at(plate, text, x - plate.x, y - plate.y));
      const uint32_t c = row[x];
      const uint32_t r = over((c >> r_shift) & 0xFF, (plate.colour >> 16) & 0xFF, a, t);
      const uint32_t g = over((c >> g_shift) & 0xFF, (plate.colour >> 8) & 0xFF, a, t);
      const uint32_t b = over((c >> b_shift) & 0xFF, plate.colour & 0xFF, a, t);
      const uint32_t keep = c & ~((0xFFu << r_shift) | (0xFFu << g_shift) | (0xFFu << b_shift));
      row[x] = keep | r << r_shift | g << g_shift | b << b_shift;
    }
  }
}

void notice_plate_rgba(const NoticePlate& plate, const TextMask& text, std::vector<uint8_t>& rgba) {
  rgba.assign(static_cast<size_t>(std::max(0, plate.w)) * static_cast<size_t>(std::max(0, plate.h)) * 4, 0);
  const uint32_t a = plate_alpha(plate);
  size_t k = 0;
  for (int y = 0; y < plate.h; ++y) {
    for (int x = 0; x < plate.w; ++x, k += 4) {
      const uint32_t t = text_alpha(plate, text_at(plate, text, x, y));
      // The plate's colour at a, then white at t, as one colour and alpha over any background:
      // alpha = 1 - (1 - a)(1 - t), colour = (plate a (1 - t) + white t) / alpha.
      const uint32_t alpha = 255 - ((255 - a) * (255 - t) + 127) / 255;
      for (int ch = 0; ch < 3; ++ch) {
        const uint32_t kc = (plate.colour >> (16 - 8 * ch)) & 0xFF;
        const uint32_t sum = (kc * a * (255 - t) + 127) / 255 + 255 * t;
        const uint32_t value = alpha == 0 ? 0 : (sum + alpha / 2) / alpha;
        rgba[k + static_cast<size_t>(ch)] = static_cast<uint8_t>(std::min<uint32_t>(255, value));
      }
      rgba[k + 3] = static_cast<uint8_t>(alpha);
    }
  }
}
