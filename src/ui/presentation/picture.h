// The picture shown by the front end (kPictureWidth x kPictureHeight) and its scaling: geometry, nearest and bilinear filters, scanlines, pixel packing.
#pragma once

#include <cstdint>
#include <vector>

#include "board/board.h"  // kPictureWidth, kPictureHeight
#include "ui/settings/display_modes.h"

// 256 x 224 pixels of 0x00RRGGBB taken from the even columns of the frame buffer.
struct Picture {
  uint32_t pixels[kPictureWidth * kPictureHeight];
};

// Copies the even columns of a 224 x 512 frame buffer into the picture.
void extract_picture(const uint32_t* frame_buffer, Picture& picture);

struct PictureRect {
  int x, y, w, h;
};

// Where the picture is drawn in an output of ow x oh: integer scale (windowed) or the largest factor
// of at least 2 (fullscreen, else 1:1), clipped to the output and centred.
PictureRect picture_rect(int ow, int oh, int scale, bool fullscreen);

// A colour darkened for an odd output row: 25 -> 3/4, 50 -> 1/2 per channel; other values unchanged.
uint32_t scanline_darken(uint32_t color, int scanline);

// Column or row positions of the scaled picture, computed once per size, and the scaler's row
// buffers (allocated with the tables, so drawing a frame allocates nothing).
struct ScaleTables {
  int w = 0;
  int h = 0;
  std::vector<int32_t> nearest_x;  // source column per output column
  std::vector<int32_t> nearest_y;  // source row per output row
  std::vector<int32_t> bilinear_x;  // 16.16 source position per output column (clamped)
  std::vector<int32_t> bilinear_y;  // 16.16 source position per output row (clamped)

  // Bilinear columns split into the two source columns and the right one's weight (0-255).
  std::vector<uint16_t> left_x, right_x;
  std::vector<uint32_t> right_weight;
  // Two source rows blended horizontally (per channel, 8.8 fixed point, planar R, G, B), keyed
  // by their source row (-1 = empty); consecutive output rows share them.
  std::vector<uint16_t> blended[2];  // 3 x w values each
  int blended_row[2] = {-1, -1};
  std::vector<uint32_t> packed_source;  // one source row packed for the surface (nearest)
  std::vector<uint32_t> packed_row;     // one output row packed for the surface

  // Recomputes the tables when the size changed (allocates only then).
  void prepare(int width, int height);
};

// The filtered colour at output (i, j) of a W x H rectangle.
uint32_t scaled_pixel(const Picture& picture, const ScaleTables& tables, Filter filter, int i, int j);

// The layout of one pixel in an output surface.
struct PixelLayout {
  int bytes_per_pixel;  // 2, 3 or 4 are drawn; anything else stays black
  uint8_t r_loss, g_loss, b_loss;
  uint8_t r_shift, g_shift, b_shift;
};

// Packs 0x00RRGGBB into a surface pixel value.
uint32_t pack_pixel(uint32_t color, const PixelLayout& layout);

// The scanline darkening a picture drawn height pixels high gets: none below two output rows per
// game line (darkening every other game line would stripe the picture), else the setting.
int shown_scanline(int scanline, int height);
// Draws the scaled picture with scanlines (as shown_scanline gives them) into a surface already
// cleared to black.
void draw_scaled_picture(const Picture& picture, ScaleTables& tables, Filter filter, int scanline,
                         const PictureRect& rect, const PixelLayout& layout, uint8_t* pixels, int pitch);
