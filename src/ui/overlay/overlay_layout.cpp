// Overlay sizes from the picture's size, and the placing of notice and indicator plates.
#include "ui/overlay/overlay_layout.h"

#include <algorithm>
#include <cmath>

namespace {

int scaled(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

OverlayMetrics overlay_metrics(const PictureRect& picture) {
  OverlayMetrics m;
  // The game's text row is picture.h / 28 high (8 of 224 picture pixels).
  const double unit = static_cast<double>(std::max(1, picture.h)) / kPictureHeight;
  m.font_px = std::clamp(scaled(8.0 * unit * 1.25), 13, 64);
  m.margin = std::max(3, scaled(3.0 * unit));
  m.padding = std::max(3, scaled(m.font_px * 0.25));
  m.spacing = std::max(2, scaled(m.font_px * 0.15));
  m.text_width_limit = std::max(32, picture.w - 2 * (m.margin + m.padding));
  m.left = picture.x + m.margin;
  m.right = picture.x + picture.w - m.margin;
  m.top = picture.y + scaled(kGameScoreRowsPx * unit) + m.margin;
  m.bottom = picture.y + picture.h - scaled(kGameStatusRowPx * unit) - m.margin;
  return m;
}

int layout_indicator_plates(const OverlayMetrics& m, const TextExtent* texts, const uint32_t* colours, int count,
                            OverlayPlate* out) {
  int row_top = m.top;
  int row_bottom = m.top;
  int right = m.right;
  for (int i = count - 1; i >= 0; --i) {
    OverlayPlate& p = out[i];
    p.w = texts[i].w + 2 * m.padding;
    p.h = texts[i].h + 2 * m.padding;
    p.padding = m.padding;
    p.colour = colours[i];
    p.opacity = 1.0f;
    // A full row (one plate at least on each) continues below.
    if (right != m.right && right - p.w < m.left) {
      right = m.right;
      row_top = row_bottom + m.spacing;
    }
    p.x = right - p.w;
    p.y = row_top;
    right = p.x - m.spacing;
    row_bottom = std::max(row_bottom, p.y + p.h);
  }
  return count > 0 ? row_bottom + m.spacing : m.top;
}

int layout_notice_plates(const OverlayMetrics& m, int top_limit, const TextExtent* texts, const float* opacity,
                         int count, OverlayPlate* out) {
  int bottom = m.bottom;
  int first = count;
  for (int i = count - 1; i >= 0; --i) {
    OverlayPlate& p = out[i];
    p = OverlayPlate{};
    const int h = texts[i].h + 2 * m.padding;
    // The newest notice is always shown; older ones only where they fit.
    if (i != count - 1 && bottom - h < top_limit) {
      for (int j = i; j >= 0; --j) out[j] = OverlayPlate{};
      break;
    }
    p.w = texts[i].w + 2 * m.padding;
    p.h = h;
    p.x = m.left;
    p.y = bottom - h;
    p.padding = m.padding;
    p.opacity = opacity[i];
    bottom = p.y - m.spacing;
    first = i;
  }
  return first;
}
