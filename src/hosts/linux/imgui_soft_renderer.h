// Draws Dear ImGui's triangle lists into a plain pixel buffer (the SDL window surface of the
// software renderer), so menus and dialogs show without OpenGL.
#pragma once

#include <cstdint>

struct ImDrawData;

// A block of pixels of 2, 3 or 4 bytes in the packed layout of an SDL pixel format.
struct SoftCanvas {
  uint8_t* pixels = nullptr;
  int pitch = 0;  // bytes per row
  int width = 0;
  int height = 0;
  int bytes_per_pixel = 4;
  uint8_t r_shift = 16, g_shift = 8, b_shift = 0;
  uint8_t r_loss = 0, g_loss = 0, b_loss = 0;
  uint32_t r_mask = 0x00FF0000u, g_mask = 0x0000FF00u, b_mask = 0x000000FFu;
};

// The font atlas as one alpha byte per texel (ImFontAtlas::GetTexDataAsAlpha8).
struct SoftTexture {
  const uint8_t* alpha = nullptr;
  int width = 0;
  int height = 0;
};

// Rasterises every command of the draw data over the canvas with alpha blending, clipped to
// each command's clip rectangle and the canvas. Textured triangles read the font atlas.
void render_draw_data_soft(const ImDrawData& draw_data, const SoftCanvas& canvas,
                           const SoftTexture& texture);
