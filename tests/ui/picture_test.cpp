// Picture geometry, nearest and bilinear scaling, scanlines and pixel packing against hand-computed pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <vector>

#include "ui/presentation/picture.h"

namespace {

// Checks the path from an emulated frame to pixels in an output surface: placing the picture,
// picking or blending source texels, darkening odd rows and packing colours. The small rules are
// first pinned by hand-computed values. The last test then uses those per-pixel rules as the
// reference for draw_scaled_picture, so a change to a rule has to be made in the row-wise drawing
// as well. ScaleTables carry the source positions for one output size; they are filled by prepare
// or by a draw before scaled_pixel reads them.
struct RectCase {
  int ow, oh, scale;
  bool fullscreen;
  PictureRect expected;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// RectCase; otherwise a failing case is printed as raw bytes.
void PrintTo(const RectCase& c, std::ostream* os) {
  *os << c.ow << "x" << c.oh << " scale " << c.scale << (c.fullscreen ? " fullscreen" : " windowed");
}

class PictureRectTest : public ::testing::TestWithParam<RectCase> {};

TEST_P(PictureRectTest, PlacesThePicture) {
  const RectCase& c = GetParam();
  const PictureRect r = picture_rect(c.ow, c.oh, c.scale, c.fullscreen);
  EXPECT_EQ(r.x, c.expected.x);
  EXPECT_EQ(r.y, c.expected.y);
  EXPECT_EQ(r.w, c.expected.w);
  EXPECT_EQ(r.h, c.expected.h);
}

// Fullscreen ignores the scale and takes the largest whole factor that fits, centred: 1920x1080
// gives 1080 / 224 = 4, so 1024x896 at ((1920 - 1024) / 2, (1080 - 896) / 2) = (448, 92). An odd
// remainder rounds down, so 513x449 starts at 0. Where the wanted size does not fit, as with
// 800x600 at scale 4, the picture fills the whole output.
INSTANTIATE_TEST_SUITE_P(
    Outputs, PictureRectTest,
    ::testing::Values(RectCase{256, 224, 1, false, {0, 0, 256, 224}},
                      RectCase{768, 672, 3, false, {0, 0, 768, 672}},
                      RectCase{1920, 1080, 1, true, {448, 92, 1024, 896}},
                      RectCase{500, 400, 4, true, {122, 88, 256, 224}},
                      RectCase{513, 449, 1, true, {0, 0, 512, 448}},
                      RectCase{200, 100, 1, true, {0, 0, 200, 100}},     // squeezed, not cropped
                      RectCase{800, 600, 4, false, {0, 0, 800, 600}},
                      RectCase{1100, 900, 4, false, {38, 2, 1024, 896}}));

// At 25 percent 0xFF becomes 191 (0xBF), 0x80 becomes 96 (0x60) and 0x01 becomes 0. A setting of
// 30 leaves the colour as it is, just like 0.
TEST(Scanlines, DarkenEachChannelRoundingDown) {
  EXPECT_EQ(scanline_darken(0x00FF8001u, 25), 0x00BF6000u);
  EXPECT_EQ(scanline_darken(0x00FF8001u, 50), 0x007F4000u);
  EXPECT_EQ(scanline_darken(0x00FF8001u, 0), 0x00FF8001u);
  EXPECT_EQ(scanline_darken(0x00FF8001u, 30), 0x00FF8001u);
}

class Scaling : public ::testing::Test {
 protected:
  // Each pixel encodes its own position, red for x and green for y, so a wrong source texel shows
  // its coordinates in the failure message.
  void SetUp() override {
    picture_ = std::make_unique<Picture>();
    for (int y = 0; y < kPictureHeight; ++y)
      for (int x = 0; x < kPictureWidth; ++x)
        set(x, y, static_cast<uint32_t>((x << 16) | (y << 8) | ((x + y) & 0xFF)));
  }
  void set(int x, int y, uint32_t c) { picture_->pixels[y * kPictureWidth + x] = c; }
  uint32_t at(int x, int y) const { return picture_->pixels[y * kPictureWidth + x]; }
  std::unique_ptr<Picture> picture_;
  ScaleTables tables_;
};

// The frame is 512 pixels wide and each value is its own index, so picture pixel (x, y) must hold
// y * 512 + 2 * x.
TEST_F(Scaling, ExtractTakesEvenColumns) {
  std::vector<uint32_t> frame(224 * 512);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint32_t>(i);
  extract_picture(frame.data(), *picture_);
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(at(1, 0), 2u);
  EXPECT_EQ(at(255, 223), 223u * 512 + 510);
}

// The source position is the output position times the source size over the output size, rounded
// down: row 5 of 672 gives 5 * 224 / 672 = 1.
TEST_F(Scaling, NearestPicksIntegerSourcePositions) {
  tables_.prepare(768, 672);
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Nearest, 2, 2), at(0, 0));
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Nearest, 3, 5), at(1, 1));
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Nearest, 767, 671), at(255, 223));
  tables_.prepare(200, 100);  // squeezed: 199 * 256 / 200 = 254, 99 * 224 / 100 = 221
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Nearest, 199, 99), at(254, 221));
}

// At equal sizes the sample points fall exactly on the texels, so the neighbours get no weight.
TEST_F(Scaling, BilinearAtScaleOneEqualsNearest) {
  tables_.prepare(256, 224);
  for (int j = 0; j < 224; j += 37)
    for (int i = 0; i < 256; i += 23)
      EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Bilinear, i, j), at(i, j)) << i << "," << j;
}

// Sampling goes by pixel centres: output column 1 lies at (1 + 0.5) / 2 - 0.5 = 0.25 of a texel,
// which is 0x4000 in 16.16 fixed point. Column 0 would lie at -0.25, hence the clamp.
TEST_F(Scaling, BilinearBlendsQuarterTexelAtScaleTwo) {
  set(0, 0, 0x000000);
  set(1, 0, 0xFF0000);
  set(0, 1, 0x0000FF);
  set(1, 1, 0x000000);
  tables_.prepare(512, 448);
  // Column 1: sx = 0x4000 (x0 0, fx 64); row 0: sy clamped to 0.  R = (255*64*256 + 0x8000) >> 16 = 64.
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Bilinear, 1, 0), 0x400000u);
  // Column 0: sx clamped to 0; row 1: sy = 0x4000 (fy 64).  B = 64.
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Bilinear, 0, 1), 0x000040u);
  // Column 1, row 1: R = (255*64*192 + 0x8000) >> 16 = 48, B = (255*192*64 + 0x8000) >> 16 = 48.
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Bilinear, 1, 1), 0x300030u);
  // The last column and row never blend in a texel beyond the picture.
  EXPECT_EQ(scaled_pixel(*picture_, tables_, Filter::Bilinear, 511, 447), at(255, 223));
}

struct LayoutCase {
  const char* name;
  // In the initialisers the bytes per pixel come first, then the bits dropped from red, green and
  // blue, then their left shifts. In RGB565, 0x80 becomes 128 >> 3 = 16 for red and blue, and 128
  // >> 2 = 32 for green.
  PixelLayout layout;
  uint32_t expected_white_half;  // 0x808080 packed
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class Packing : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(Packing, ShiftsAndLosses) {
  EXPECT_EQ(pack_pixel(0x808080, GetParam().layout), GetParam().expected_white_half) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Packing,
    ::testing::Values(LayoutCase{"XRGB8888", {4, 0, 0, 0, 16, 8, 0}, 0x808080u},
                      LayoutCase{"XBGR8888", {4, 0, 0, 0, 0, 8, 16}, 0x808080u},
                      LayoutCase{"RGB565", {2, 3, 2, 3, 11, 5, 0}, (16u << 11) | (32u << 5) | 16u},
                      LayoutCase{"RGB555", {2, 3, 3, 3, 10, 5, 0}, (16u << 10) | (16u << 5) | 16u}));

// Draws into a surface larger than the picture area and checks placement, format and scanlines.
TEST_F(Scaling, DrawPlacesPacksAndDarkensOddRows) {
  set(0, 0, 0x204080);
  // Covers columns 3 to 514 and rows 2 to 449 of a surface with 518 columns and 452 rows, which
  // leaves a border on every side.
  const PictureRect rect{3, 2, 512, 448};
  struct Case {
    PixelLayout layout;
  } cases[] = {{{4, 0, 0, 0, 16, 8, 0}}, {{3, 0, 0, 0, 16, 8, 0}}, {{2, 3, 2, 3, 11, 5, 0}}};
  for (const Case& c : cases) {
    const int bpp = c.layout.bytes_per_pixel;
    // Rounds the row length up to a multiple of 4 bytes: at 3 bytes per pixel 1554 becomes 1556,
    // so rows must be stepped by pitch and not by width.
    const int pitch = (518 * bpp + 3) & ~3;
    std::vector<uint8_t> surface(static_cast<size_t>(pitch) * 452, 0);
    draw_scaled_picture(*picture_, tables_, Filter::Nearest, 50, rect, c.layout, surface.data(), pitch);
    // Copies just the bytes of one pixel into a zeroed integer, which also works for 3-byte and
    // unaligned pixels. The comparison with pack_pixel relies on a little-endian machine.
    auto read = [&](int x, int y) {
      uint32_t v = 0;
      std::memcpy(&v, surface.data() + y * pitch + x * bpp, static_cast<size_t>(bpp));
      return v;
    };
    EXPECT_EQ(read(3, 2), pack_pixel(0x204080, c.layout)) << bpp;
    EXPECT_EQ(read(4, 2), pack_pixel(0x204080, c.layout)) << bpp;
    EXPECT_EQ(read(3, 3), pack_pixel(0x102040, c.layout)) << bpp;  // odd row at half
    EXPECT_EQ(read(2, 2), 0u) << bpp;                              // left border stays black
    EXPECT_EQ(read(515, 2), 0u) << bpp;                            // right border
    EXPECT_EQ(read(3, 450), 0u) << bpp;                            // bottom border
    // The last output pixel is picture column 511 and row 447, which map to texel (255, 223); row
    // 447 is odd, so it is darkened too.
    EXPECT_EQ(read(514, 449), pack_pixel(scanline_darken(at(255, 223), 50), c.layout)) << bpp;
  }
}

// Below two output rows per game line the scanlines would stripe the game's lines: none are drawn.
TEST_F(Scaling, NoScanlinesBelowTwoRowsPerGameLine) {
  struct Case {
    int height;
    int scanline;
    int shown;
  };
  // The limit is 2 * 224 = 448 output rows: 447 still gives no scanlines, while 448 shows the
  // requested strength.
  const Case cases[] = {{224, 50, 0}, {224, 25, 0}, {447, 50, 0}, {448, 50, 50}, {448, 25, 25}, {896, 25, 25},
                        {672, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(shown_scanline(c.scanline, c.height), c.shown) << c.height;
  set(0, 1, 0x204080);
  const PixelLayout layout{4, 0, 0, 0, 16, 8, 0};
  std::vector<uint8_t> surface(256 * 224 * 4, 0);
  // Asks for 50 percent at a height of 224, so the drawing itself has to apply the limit.
  draw_scaled_picture(*picture_, tables_, Filter::Nearest, 50, {0, 0, 256, 224}, layout, surface.data(), 256 * 4);
  uint32_t odd_row = 0;
  std::memcpy(&odd_row, surface.data() + 256 * 4, 4);
  EXPECT_EQ(odd_row, pack_pixel(0x204080, layout)) << "the game's line 1 at x1 is darkened";
}

// With one byte per pixel the draw must leave the surface as it was.
TEST_F(Scaling, OtherPixelSizesStayBlack) {
  std::vector<uint8_t> surface(256 * 224, 0);
  draw_scaled_picture(*picture_, tables_, Filter::Nearest, 0, {0, 0, 256, 224}, {1, 0, 0, 0, 0, 0, 0}, surface.data(), 256);
  for (uint8_t b : surface) ASSERT_EQ(b, 0);
}

// The row-wise scaler must give, pixel for pixel, what the per-pixel rules give: every filter and
// scanline setting, integer, squeezed and odd sizes, offsets and the three pixel sizes, on a
// picture of random colours (so every channel and weight combination is exercised).
TEST_F(Scaling, RowWiseDrawEqualsThePerPixelRules) {
  // A fixed seed makes every run draw the same colours, so a failure can be repeated. The unsigned
  // arithmetic wraps by design, and the shift by 8 keeps the upper 24 bits, as the low bits of
  // such a generator repeat quickly.
  uint32_t state = 0x13579BDFu;
  for (uint32_t& p : picture_->pixels) {
    state = state * 1664525u + 1013904223u;
    p = state >> 8;
  }
  const PixelLayout layouts[] = {{4, 0, 0, 0, 16, 8, 0}, {4, 0, 0, 0, 0, 8, 16}, {3, 0, 0, 0, 16, 8, 0},
                                 {2, 3, 2, 3, 11, 5, 0}};
  // The odd y offsets 1 and 3 make surface rows and picture rows differ in parity, so darkening
  // has to count from the top of the picture.
  const PictureRect rects[] = {{0, 0, 256, 224}, {1, 3, 512, 448}, {0, 0, 768, 672}, {5, 0, 1024, 896},
                               {2, 1, 200, 100}, {0, 0, 301, 517}, {0, 0, 1, 1}};
  for (const PictureRect& rect : rects) {
    for (const PixelLayout& layout : layouts) {
      const int bpp = layout.bytes_per_pixel;
      // Two spare columns and no rounding: 301 pixels at 3 bytes give a pitch of 909, so rows
      // start at odd addresses as well.
      const int pitch = (rect.x + rect.w + 2) * bpp;
      const size_t rows = static_cast<size_t>(rect.y + rect.h + 1);
      for (Filter filter : {Filter::Nearest, Filter::Bilinear}) {
        for (int scanline : {0, 25, 50}) {
          std::vector<uint8_t> surface(static_cast<size_t>(pitch) * rows, 0);
          ScaleTables tables;
          // Starts from fresh tables and fills them for this rectangle's size; the scaled_pixel
          // calls below depend on that.
          draw_scaled_picture(*picture_, tables, filter, scanline, rect, layout, surface.data(), pitch);
          int wrong = 0;
          for (int j = 0; j < rect.h && wrong == 0; ++j) {
            for (int i = 0; i < rect.w; ++i) {
              uint32_t expected = scaled_pixel(*picture_, tables, filter, i, j);
              // j counts from the top of the rectangle. Heights below 448 turn the strength into
              // 0, which leaves the colour unchanged.
              if ((j & 1) != 0) expected = scanline_darken(expected, shown_scanline(scanline, rect.h));
              expected = pack_pixel(expected, layout);
              uint32_t got = 0;
              std::memcpy(&got, surface.data() + (rect.y + j) * pitch + (rect.x + i) * bpp, static_cast<size_t>(bpp));
              if (got != expected) {
                ADD_FAILURE() << rect.w << "x" << rect.h << " bpp " << bpp << " filter " << static_cast<int>(filter) << " scanline "
                              << scanline << " at " << i << "," << j << ": " << std::hex << got << " != " << expected;
                ++wrong;
                // Together with the wrong == 0 condition of the outer loop this reports one
                // mismatch per combination instead of thousands.
                break;
              }
            }
          }
          // Nothing outside the rectangle is touched.
          for (int x = 0; x < pitch / bpp; ++x) {
            // Reads the spare row under the rectangle across its full width, including the columns
            // to the left and right of it.
            uint32_t below = 0;
            std::memcpy(&below, surface.data() + (rect.y + rect.h) * pitch + x * bpp, static_cast<size_t>(bpp));
            ASSERT_EQ(below, 0u);
          }
        }
      }
    }
  }
}

}  // namespace
