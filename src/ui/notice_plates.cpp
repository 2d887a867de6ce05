// Plate placement and blending of notices for front ends without a widget toolkit.
#include "ui/notice_plates.h"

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

// Over a channel value c: black at alpha a, then white at alpha t (both of 255).
uint32_t over(uint32_t c, uint32_t a, uint32_t t) {
  const uint32_t dark = (c * (255 - a) + 127) / 255;
  return (dark * (255 - t) + 255 * t + 127) / 255;
}

// The text's coverage at a pixel of the plate (px, py from its top-left corner).
uint8_t text_at(const TextMask& text, int px, int py) {
  const int tx = px - kNoticePadding;
  const int ty = py - kNoticePadding;
  if (tx < 0 || ty < 0 || tx >= text.w || ty >= text.h) return 0;
  return text.coverage[static_cast<size_t>(ty) * static_cast<size_t>(text.w) + static_cast<size_t>(tx)];
}

}  // namespace

int notice_text_width_limit(const PictureRect& picture) {
  return std::max(32, picture.w - 2 * (kNoticeMargin + kNoticePadding));
}

void layout_notice_plates(const PictureRect& picture, const TextMask* const* texts, const float* opacity, int count,
                          NoticePlate* out) {
  int bottom = picture.y + picture.h - kNoticeMargin;
  for (int i = count - 1; i >= 0; --i) {
    NoticePlate& p = out[i];
    p.w = texts[i]->w + 2 * kNoticePadding;
    p.h = texts[i]->h + 2 * kNoticePadding;
    p.x = picture.x + kNoticeMargin;
    p.y = bottom - p.h;
    p.opacity = opacity[i];
    bottom = p.y - kNoticeSpacing;
  }
}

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
      const uint32_t t = text_alpha(plate, text_at(text, x - plate.x, y - plate.y));
      const uint32_t c = row[x];
      const uint32_t r = over((c >> r_shift) & 0xFF, a, t);
      const uint32_t g = over((c >> g_shift) & 0xFF, a, t);
      const uint32_t b = over((c >> b_shift) & 0xFF, a, t);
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
      const uint32_t t = text_alpha(plate, text_at(text, x, y));
      // Black at a, then white at t, as one colour and alpha over any background:
      // alpha = 1 - (1 - a)(1 - t), colour = white's share of it.
      const uint32_t alpha = 255 - ((255 - a) * (255 - t) + 127) / 255;
      const uint32_t white = alpha == 0 ? 0 : (255 * t + alpha / 2) / alpha;
      rgba[k] = rgba[k + 1] = rgba[k + 2] = static_cast<uint8_t>(std::min<uint32_t>(255, white));
      rgba[k + 3] = static_cast<uint8_t>(alpha);
    }
  }
}
