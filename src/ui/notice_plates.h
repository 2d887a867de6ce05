// Notices drawn without a widget toolkit (the Windows build): each shown notice is a dark
// translucent plate with its text, stacked upwards from the bottom-left corner of the picture
// as the Linux overlay draws them. The platform draws each text into a coverage mask; placing
// the plates and blending them into a 32-bit image happens here, free of any window system.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/picture.h"

// Plate geometry, in output pixels.
constexpr int kNoticeMargin = 6;   // between the picture's edge and a plate, and ...
constexpr int kNoticePadding = 4;  // ... between a plate's edge and its text
constexpr int kNoticeSpacing = 3;  // between two stacked plates
constexpr int kNoticePlateAlpha = 170;  // of 255, at full opacity

// A text as drawn by the platform: per pixel, how much of it the glyphs cover (0-255).
struct TextMask {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> coverage;  // w * h, row by row
};

// Where one notice goes: its plate's rectangle and how opaque it is (0-1).
struct NoticePlate {
  int x = 0, y = 0, w = 0, h = 0;
  float opacity = 1.0f;
};

// The widest a notice's text may be drawn in a picture rectangle (texts wrap at it).
int notice_text_width_limit(const PictureRect& picture);
// Plates for count texts of the given sizes listed top to bottom: the last one sits on the
// picture's bottom-left corner, the others above it in order.
void layout_notice_plates(const PictureRect& picture, const TextMask* const* texts, const float* opacity, int count,
                          NoticePlate* out);
// Blends a plate and its text (white) into an image of 0x00RRGGBB-like pixels whose channels sit
// at the given shifts (pitch in bytes); parts outside the image are left out.
void blend_notice_plate(uint8_t* pixels, int pitch, int width, int height, int r_shift, int g_shift, int b_shift,
                        const NoticePlate& plate, const TextMask& text);
// The plate with its text as one RGBA image of plate.w x plate.h (bytes R, G, B, A; not
// premultiplied), for presenting it as a blended texture.
void notice_plate_rgba(const NoticePlate& plate, const TextMask& text, std::vector<uint8_t>& rgba);
