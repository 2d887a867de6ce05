/*
 * Rasterises ImGui triangles on the CPU. render_draw_data_soft walks the command lists, turns each
 * clip rectangle into whole canvas pixels and hands every index triple to draw_triangle. That
 * snaps the corners to a sub-pixel grid, tests pixel centres with integer edge functions and
 * either stores one packed colour or interpolates colour and texture alpha and passes them to
 * blend. No state is kept between calls, and later triangles blend over what earlier ones left in
 * the canvas, so the order of lists, commands and indices decides what ends up on top.
 */
#include "hosts/linux/imgui_soft_renderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace {

// Vertex positions in 1/16 pixel, so that the edge tests of neighbouring triangles agree
// exactly and no pixel of a shared edge is blended twice.
constexpr int kSubBits = 4;
constexpr int64_t kSub = 1 << kSubBits;

// An empty range has x0 >= x1 or y0 >= y1; both the command loop and draw_triangle test for this
// before touching pixels.
struct ClipBox {
  int x0, y0, x1, y1;  // half-open pixel range
};

// Channels stay in the 0 to 255 range, alpha included; draw_triangle divides alpha by 255 just
// before blending.
struct RgbaF {
  float r, g, b, a;
};

RgbaF unpack(ImU32 c) {
  return {static_cast<float>((c >> IM_COL32_R_SHIFT) & 0xFF),
          static_cast<float>((c >> IM_COL32_G_SHIFT) & 0xFF),
          static_cast<float>((c >> IM_COL32_B_SHIFT) & 0xFF),
          static_cast<float>((c >> IM_COL32_A_SHIFT) & 0xFF)};
}

// Bytes are assembled lowest first, matching write_pixel, so the masks and shifts of the canvas
// apply to a little-endian pixel value. Reading byte by byte also needs no alignment, which 3-byte
// pixels could not offer.
uint32_t read_pixel(const uint8_t* p, int bpp) {
  switch (bpp) {
    case 2: return static_cast<uint32_t>(p[0] | (p[1] << 8));
    case 3: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
    default: return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (p[3] << 24));
  }
}

void write_pixel(uint8_t* p, int bpp, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  if (bpp >= 3) p[2] = static_cast<uint8_t>(v >> 16);
  if (bpp >= 4) p[3] = static_cast<uint8_t>(v >> 24);
}

// One channel of a packed pixel, widened back to 8 bits.
int channel(uint32_t v, uint32_t mask, uint8_t shift, uint8_t loss) {
  // The top bits are copied into the empty low ones so that full intensity stays full. With a loss
  // of 3, raw 31 becomes 248, then 248 | 7 = 255; raw 16 becomes 128 | 4 = 132.
  const uint32_t raw = (v & mask) >> shift;
  const int value = static_cast<int>(raw << loss);
  return loss == 0 ? value : value | (value >> (8 - loss));
}

// Source-over blending of one pixel: r, g and b are 0 to 255 and not premultiplied, a is 0 to 1.
// Half-transparent 255 over 0 gives 127.5, and the added 0.5 makes the truncation round it to 128.
void blend(const SoftCanvas& c, uint8_t* p, float r, float g, float b, float a) {
  if (a <= 0.0f) return;
  const uint32_t old = read_pixel(p, c.bytes_per_pixel);
  const float keep = 1.0f - a;
  const auto mix = [&](float src, uint32_t mask, uint8_t shift, uint8_t loss) {
    const float dst = static_cast<float>(channel(old, mask, shift, loss));
    const int out = std::clamp(static_cast<int>(src * a + dst * keep + 0.5f), 0, 255);
    return (static_cast<uint32_t>(out) >> loss) << shift;
  };
  // Bits outside the three colour masks, such as an alpha or padding byte, are carried over
  // unchanged.
  const uint32_t other = old & ~(c.r_mask | c.g_mask | c.b_mask);
  write_pixel(p, c.bytes_per_pixel,
              other | mix(r, c.r_mask, c.r_shift, c.r_loss) | mix(g, c.g_mask, c.g_shift, c.g_loss) |
                  mix(b, c.b_mask, c.b_shift, c.b_loss));
}

// Takes the nearest texel without filtering. The clamp keeps u = 1.0 inside the row: with a width
// of 512 it would be column 512 and becomes 511. Without a texture the result is 1, so shapes are
// drawn with their vertex colours alone.
float sample_alpha(const SoftTexture& t, float u, float v) {
  if (t.alpha == nullptr || t.width <= 0 || t.height <= 0) return 1.0f;
  const int x = std::clamp(static_cast<int>(u * static_cast<float>(t.width)), 0, t.width - 1);
  const int y = std::clamp(static_cast<int>(v * static_cast<float>(t.height)), 0, t.height - 1);
  return static_cast<float>(t.alpha[static_cast<size_t>(y) * t.width + x]) / 255.0f;
}

struct FixedPoint {
  int64_t x, y;
};

// Coordinates become relative to the display origin and are rounded to the grid: x = 10.5 becomes
// 168. Equal vertex positions give equal fixed points, which the shared-edge rule relies on.
FixedPoint to_fixed(const ImVec2& p, const ImVec2& origin) {
  return {static_cast<int64_t>(std::lround((p.x - origin.x) * kSub)),
          static_cast<int64_t>(std::lround((p.y - origin.y) * kSub))};
}

// Twice the signed area of the triangle a, b, p in sub-pixel units. It is zero on the line through
// a and b, and positive on the right-hand side when going from a to b on screen.
int64_t edge(const FixedPoint& a, const FixedPoint& b, int64_t px, int64_t py) {
  return (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
}

// Top-left fill rule for triangles of positive area (clockwise on screen, y pointing down):
// top edges run to the right, left edges run upwards.
bool is_top_left(const FixedPoint& a, const FixedPoint& b) {
  return (a.y == b.y && b.x > a.x) || (b.y < a.y);
}

void draw_triangle(const SoftCanvas& canvas, const SoftTexture& texture, const ClipBox& clip,
                   const ImVec2& origin, const ImDrawVert* v0, const ImDrawVert* v1,
                   const ImDrawVert* v2) {
  FixedPoint p0 = to_fixed(v0->pos, origin);
  FixedPoint p1 = to_fixed(v1->pos, origin);
  FixedPoint p2 = to_fixed(v2->pos, origin);
  int64_t area = edge(p0, p1, p2.x, p2.y);
  // Triangles that collapse on the grid cover nothing, and a zero area would break the division
  // for inv_area.
  if (area == 0) return;
  if (area < 0) {  // make the winding consistent
    std::swap(p1, p2);
    // The vertices are swapped along with their points, so that each weight still belongs to the
    // right colour and texture position.
    std::swap(v1, v2);
    area = -area;
  }
  const int64_t min_x = std::min({p0.x, p1.x, p2.x}), max_x = std::max({p0.x, p1.x, p2.x});
  const int64_t min_y = std::min({p0.y, p1.y, p2.y}), max_y = std::max({p0.y, p1.y, p2.y});
  // The bounding box becomes a half-open pixel range cut to the clip box. A largest x of 35 lies
  // in pixel 2 (35 >> 4), so the exclusive end is 3.
  const int x0 = std::max(clip.x0, static_cast<int>(min_x >> kSubBits));
  const int y0 = std::max(clip.y0, static_cast<int>(min_y >> kSubBits));
  const int x1 = std::min(clip.x1, static_cast<int>((max_x >> kSubBits) + 1));
  const int y1 = std::min(clip.y1, static_cast<int>((max_y >> kSubBits) + 1));
  if (x0 >= x1 || y0 >= y1) return;

  // Each flag belongs to the edge opposite its vertex, in the same order as w0, w1 and w2 below.
  const bool tl0 = is_top_left(p1, p2), tl1 = is_top_left(p2, p0), tl2 = is_top_left(p0, p1);
  const RgbaF c0 = unpack(v0->col), c1 = unpack(v1->col), c2 = unpack(v2->col);
  const bool flat_colour = v0->col == v1->col && v1->col == v2->col;
  const bool flat_uv = v0->uv.x == v1->uv.x && v1->uv.x == v2->uv.x && v0->uv.y == v1->uv.y &&
                       v1->uv.y == v2->uv.y;
  // ImGui gives plain filled shapes a single texture position, so one sample serves the whole
  // triangle.
  const float flat_tex = flat_uv ? sample_alpha(texture, v0->uv.x, v0->uv.y) : 1.0f;
  const float inv_area = 1.0f / static_cast<float>(area);
  // An opaque flat triangle (backgrounds, frames) covers its pixels with one colour: blending
  // with an alpha of 1 gives exactly that colour, so it is packed once and stored.
  const bool opaque = flat_colour && flat_uv && c0.a == 255.0f && flat_tex == 1.0f;
  const auto pack = [&](float value, uint8_t shift, uint8_t loss) {
    return (static_cast<uint32_t>(value) >> loss) << shift;
  };
  const uint32_t opaque_value = pack(c0.r, canvas.r_shift, canvas.r_loss) |
                                pack(c0.g, canvas.g_shift, canvas.g_loss) |
                                pack(c0.b, canvas.b_shift, canvas.b_loss);
  const uint32_t colour_mask = canvas.r_mask | canvas.g_mask | canvas.b_mask;

  for (int y = y0; y < y1; ++y) {
    // Pixels are tested at their centre: row 10 is tested at 10 * 16 + 8 = 168.
    const int64_t py = (static_cast<int64_t>(y) << kSubBits) + kSub / 2;
    uint8_t* row = canvas.pixels + static_cast<ptrdiff_t>(y) * canvas.pitch;
    for (int x = x0; x < x1; ++x) {
      const int64_t px = (static_cast<int64_t>(x) << kSubBits) + kSub / 2;
      const int64_t w0 = edge(p1, p2, px, py);
      const int64_t w1 = edge(p2, p0, px, py);
      const int64_t w2 = edge(p0, p1, px, py);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      // A centre exactly on an edge counts only for a top or left edge. Of two triangles sharing
      // that edge one on each side, just one draws the pixel; otherwise translucent shapes would
      // show a seam.
      if ((w0 == 0 && !tl0) || (w1 == 0 && !tl1) || (w2 == 0 && !tl2)) continue;
      if (opaque) {
        uint8_t* p = row + static_cast<ptrdiff_t>(x) * canvas.bytes_per_pixel;
        write_pixel(p, canvas.bytes_per_pixel, (read_pixel(p, canvas.bytes_per_pixel) & ~colour_mask) | opaque_value);
        continue;
      }
      // The three edge values add up to the area, so the scaled weights add up to about 1 and each
      // is largest at its own vertex.
      const float b0 = static_cast<float>(w0) * inv_area;
      const float b1 = static_cast<float>(w1) * inv_area;
      const float b2 = static_cast<float>(w2) * inv_area;
      RgbaF c = c0;
      if (!flat_colour) {
        c = {c0.r * b0 + c1.r * b1 + c2.r * b2, c0.g * b0 + c1.g * b1 + c2.g * b2,
             c0.b * b0 + c1.b * b1 + c2.b * b2, c0.a * b0 + c1.a * b1 + c2.a * b2};
      }
      float tex = flat_tex;
      if (!flat_uv) {
        tex = sample_alpha(texture, v0->uv.x * b0 + v1->uv.x * b1 + v2->uv.x * b2,
                           v0->uv.y * b0 + v1->uv.y * b1 + v2->uv.y * b2);
      }
      blend(canvas, row + static_cast<ptrdiff_t>(x) * canvas.bytes_per_pixel, c.r, c.g, c.b,
            c.a / 255.0f * tex);
    }
  }
}

}  // namespace

void render_draw_data_soft(const ImDrawData& draw_data, const SoftCanvas& canvas,
                           const SoftTexture& texture) {
  if (canvas.pixels == nullptr || canvas.bytes_per_pixel < 2 || canvas.bytes_per_pixel > 4) {
    return;
  }
  const ImVec2 origin = draw_data.DisplayPos;
  for (int l = 0; l < draw_data.CmdListsCount; ++l) {
    const ImDrawList* list = draw_data.CmdLists[l];
    const ImDrawVert* vertices = list->VtxBuffer.Data;
    const ImDrawIdx* indices = list->IdxBuffer.Data;
    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback != nullptr) {
        // ImDrawCallback_ResetRenderState is a marker value and not a real function, so it must
        // not be called; there is no render state here to reset.
        if (command.UserCallback != ImDrawCallback_ResetRenderState) {
          command.UserCallback(list, &command);
        }
        continue;
      }
      // Fractional clip edges are widened to whole pixels: 3.4 to 7.2 becomes 3 to 8. The limits
      // 0, width and height are what keep draw_triangle's writes inside the canvas.
      const ClipBox clip{
          std::max(0, static_cast<int>(std::floor(command.ClipRect.x - origin.x))),
          std::max(0, static_cast<int>(std::floor(command.ClipRect.y - origin.y))),
          std::min(canvas.width, static_cast<int>(std::ceil(command.ClipRect.z - origin.x))),
          std::min(canvas.height, static_cast<int>(std::ceil(command.ClipRect.w - origin.y)))};
      if (clip.x0 >= clip.x1 || clip.y0 >= clip.y1) continue;
      // Indices count from the command's VtxOffset, and a trailing group of fewer than three is
      // ignored.
      for (unsigned i = 0; i + 2 < command.ElemCount; i += 3) {
        const ImDrawIdx* tri = indices + command.IdxOffset + i;
        const ImDrawVert* base = vertices + command.VtxOffset;
        draw_triangle(canvas, texture, clip, origin, base + tri[0], base + tri[1], base + tri[2]);
      }
    }
  }
}
