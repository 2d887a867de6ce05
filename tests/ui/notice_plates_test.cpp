// Notice plates of the front end without a widget toolkit: where they go, and how a plate and its
// text are blended into the picture (directly, or as an RGBA texture over it).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ui/notice_plates.h"

namespace {

TextMask mask(int w, int h, uint8_t fill = 0) {
  TextMask m;
  m.w = w;
  m.h = h;
  m.coverage.assign(static_cast<size_t>(w) * static_cast<size_t>(h), fill);
  return m;
}

// An image of XRGB pixels (red at 16, green at 8, blue at 0), all of one value.
struct Image {
  int w, h;
  std::vector<uint32_t> px;
  Image(int width, int height, uint32_t value) : w(width), h(height), px(static_cast<size_t>(width * height), value) {}
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y * w + x)]; }
  void blend(const NoticePlate& plate, const TextMask& text) {
    blend_notice_plate(reinterpret_cast<uint8_t*>(px.data()), w * 4, w, h, 16, 8, 0, plate, text);
  }
};

TEST(NoticePlates, StackUpwardsFromThePicturesBottomLeftCorner) {
  const PictureRect picture{100, 50, 512, 448};
  const TextMask first = mask(120, 17);
  const TextMask second = mask(60, 34);  // two wrapped lines
  const TextMask* texts[] = {&first, &second};
  const float opacity[] = {1.0f, 0.5f};
  NoticePlate plates[2];
  layout_notice_plates(picture, texts, opacity, 2, plates);
  // The last text sits on the corner, within the margin.
  EXPECT_EQ(plates[1].x, 100 + kNoticeMargin);
  EXPECT_EQ(plates[1].y + plates[1].h, 50 + 448 - kNoticeMargin);
  EXPECT_EQ(plates[1].w, 60 + 2 * kNoticePadding);
  EXPECT_EQ(plates[1].h, 34 + 2 * kNoticePadding);
  EXPECT_FLOAT_EQ(plates[1].opacity, 0.5f);
  // The one before it above, with the spacing between.
  EXPECT_EQ(plates[0].x, 100 + kNoticeMargin);
  EXPECT_EQ(plates[0].y + plates[0].h, plates[1].y - kNoticeSpacing);
  EXPECT_EQ(plates[0].w, 120 + 2 * kNoticePadding);
  EXPECT_FLOAT_EQ(plates[0].opacity, 1.0f);
  // Texts wrap inside the picture with the plate's margins and padding.
  EXPECT_EQ(notice_text_width_limit(picture), 512 - 2 * (kNoticeMargin + kNoticePadding));
  EXPECT_EQ(notice_text_width_limit(PictureRect{0, 0, 20, 20}), 32);
}

TEST(NoticePlates, PlateDarkensTextIsWhiteOutsideIsUntouched) {
  Image image(20, 20, 0xAAFFFFFF);  // white, with a byte outside the colour channels
  TextMask text = mask(4, 3);
  text.coverage[0] = 255;  // the text's top-left pixel fully covered
  text.coverage[1] = 128;
  const NoticePlate plate{2, 3, 4 + 2 * kNoticePadding, 3 + 2 * kNoticePadding, 1.0f};
  image.blend(plate, text);
  const uint32_t dark = (255 * (255 - kNoticePlateAlpha) + 127) / 255;  // white under the plate
  EXPECT_EQ(image.at(2, 3), 0xAA000000u | dark << 16 | dark << 8 | dark);
  EXPECT_EQ(image.at(2 + kNoticePadding, 3 + kNoticePadding), 0xAAFFFFFFu);  // covered text: white
  const uint32_t half = image.at(3 + kNoticePadding, 3 + kNoticePadding) & 0xFF;
  EXPECT_GT(half, dark);
  EXPECT_LT(half, 255u);
  EXPECT_EQ(image.at(1, 3), 0xAAFFFFFFu);   // left of the plate
  EXPECT_EQ(image.at(2, 2), 0xAAFFFFFFu);   // above it
  EXPECT_EQ(image.at(2 + plate.w, 3), 0xAAFFFFFFu);
  EXPECT_EQ(image.at(2, 3 + plate.h), 0xAAFFFFFFu);
}

TEST(NoticePlates, FadedAndClippedPlates) {
  // Fully faded: nothing changes.
  Image faded(8, 8, 0x00336699);
  faded.blend(NoticePlate{0, 0, 8, 8, 0.0f}, mask(0, 0));
  for (uint32_t p : faded.px) EXPECT_EQ(p, 0x00336699u);
  // A plate reaching past every edge of a small image is cut to it (the sanitizer build checks
  // that nothing outside is written).
  Image small(5, 4, 0x00FFFFFF);
  small.blend(NoticePlate{-3, -2, 12, 10, 1.0f}, mask(3, 2, 255));
  const uint32_t dark = (255 * (255 - kNoticePlateAlpha) + 127) / 255;
  EXPECT_EQ(small.at(0, 0) & 0xFF, dark);
  EXPECT_EQ(small.at(4, 3) & 0xFF, dark);
  EXPECT_EQ(small.at(1, 2) & 0xFF, 255u);  // text pixel (0, 0) lies at plate (4, 4) = image (1, 2)
}

// The RGBA form drawn as a texture with (source alpha, one minus source alpha) blending gives
// what blending straight into the picture gives, to within rounding.
TEST(NoticePlates, TextureFormMatchesDirectBlending) {
  struct Case {
    uint32_t background;
    uint8_t coverage;
    float opacity;
  };
  const Case cases[] = {{0x000000, 0, 1.0f},   {0xFFFFFF, 0, 1.0f},   {0x808080, 128, 1.0f},
                        {0x204060, 255, 1.0f}, {0xFFFFFF, 200, 0.5f}, {0x102030, 64, 0.25f},
                        {0x00FF00, 255, 0.0f}};
  for (const Case& c : cases) {
    TextMask text = mask(1, 1, c.coverage);
    const NoticePlate plate{0, 0, 1 + 2 * kNoticePadding, 1 + 2 * kNoticePadding, c.opacity};
    Image direct(plate.w, plate.h, c.background);
    direct.blend(plate, text);
    std::vector<uint8_t> rgba;
    notice_plate_rgba(plate, text, rgba);
    ASSERT_EQ(rgba.size(), static_cast<size_t>(plate.w * plate.h * 4));
    for (int y = 0; y < plate.h; ++y) {
      for (int x = 0; x < plate.w; ++x) {
        const size_t k = static_cast<size_t>((y * plate.w + x) * 4);
        for (int channel = 0; channel < 3; ++channel) {
          const int shift = 16 - 8 * channel;
          const double under = (c.background >> shift) & 0xFF;
          const double a = rgba[k + 3] / 255.0;
          const double textured = rgba[k + static_cast<size_t>(channel)] * a + under * (1.0 - a);
          const int blended = static_cast<int>((direct.at(x, y) >> shift) & 0xFF);
          EXPECT_NEAR(textured, blended, 1.5) << "background " << std::hex << c.background << std::dec << " coverage "
                                              << int(c.coverage) << " opacity " << c.opacity << " at " << x << ","
                                              << y;
        }
      }
    }
  }
}

}  // namespace
