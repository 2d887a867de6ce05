// Notices and indicators drawn without a widget toolkit (the Windows build): each is a
// translucent plate (dark for notices, coloured for indicators) with its text in white, placed by
// the overlay layout as the Linux overlay places them. The platform draws each text into a
// coverage mask; blending the plates into a 32-bit image happens here, free of any window system.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/overlay/overlay_layout.h"

// A plate's opacity, of 255, at full opacity: nearly opaque, so the white text keeps its contrast
// over any picture, also at x1.
constexpr int kNoticePlateAlpha = 220;

// A text as drawn by the platform: per pixel, how much of it the glyphs cover (0-255).
struct TextMask {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> coverage;  // w * h, row by row
};

// A plate as placed by the overlay layout (ui/overlay_layout.h).
using NoticePlate = OverlayPlate;

// Blends a plate (its colour) and its text (white) into an image of 0x00RRGGBB-like pixels whose channels sit
// at the given shifts (pitch in bytes); parts outside the image are left out.
void blend_notice_plate(uint8_t* pixels, int pitch, int width, int height, int r_shift, int g_shift, int b_shift,
                        const NoticePlate& plate, const TextMask& text);
// The plate with its text as one RGBA image of plate.w x plate.h (bytes R, G, B, A; not
// premultiplied), for presenting it as a blended texture.
void notice_plate_rgba(const NoticePlate& plate, const TextMask& text, std::vector<uint8_t>& rgba);
