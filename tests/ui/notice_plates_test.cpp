// Notice plates of the front end without a widget toolkit: where they go, and how a plate and its
// text are blended into the picture (directly, or as an RGBA texture over it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/overlay/indicators.h"
#include "ui/overlay/notice_plates.h"

namespace {

constexpr int kPad = 4;  // the plates' padding in these cases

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

TEST(NoticePlates, PlateDarkensTextIsWhiteOutsideIsUntouched) {
  Image image(20, 20, 0xAAFFFFFF);  // white, with a byte outside the colour channels
  TextMask text = mask(4, 3);
  text.coverage[0] = 255;  // the text's top-left pixel fully covered
  text.coverage[1] = 128;
  const NoticePlate plate{2, 3, 4 + 2 * kPad, 3 + 2 * kPad, 1.0f, kPad};
  image.blend(plate, text);
  const uint32_t dark = (255 * (255 - kNoticePlateAlpha) + 127) / 255;  // white under the plate
  EXPECT_EQ(image.at(2, 3), 0xAA000000u | dark << 16 | dark << 8 | dark);
  EXPECT_EQ(image.at(2 + kPad, 3 + kPad), 0xAAFFFFFFu);  // covered text: white
  const uint32_t half = image.at(3 + kPad, 3 + kPad) & 0xFF;
  EXPECT_GT(half, dark);
  EXPECT_LT(half, 255u);
  EXPECT_EQ(image.at(1, 3), 0xAAFFFFFFu);   // left of the plate
  EXPECT_EQ(image.at(2, 2), 0xAAFFFFFFu);   // above it
  EXPECT_EQ(image.at(2 + plate.w, 3), 0xAAFFFFFFu);
  EXPECT_EQ(image.at(2, 3 + plate.h), 0xAAFFFFFFu);
}

// An indicator's plate tints what is under it with its colour; its text stays white.
TEST(NoticePlates, ColouredPlateTintsThePicture) {
  Image image(12, 12, 0x00FFFFFF);
  TextMask text = mask(2, 2);
  text.coverage[3] = 255;
  const NoticePlate plate{0, 0, 2 + 2 * kPad, 2 + 2 * kPad, 1.0f, kPad, 0xC01830};
  image.blend(plate, text);
  const auto mixed = [](uint32_t under, uint32_t colour) {
    return (under * (255 - kNoticePlateAlpha) + colour * kNoticePlateAlpha + 127) / 255;
  };
  EXPECT_EQ(image.at(0, 0), mixed(0xFF, 0xC0) << 16 | mixed(0xFF, 0x18) << 8 | mixed(0xFF, 0x30));
  EXPECT_EQ(image.at(kPad + 1, kPad + 1), 0x00FFFFFFu);  // the covered text pixel
  EXPECT_EQ(image.at(2 + 2 * kPad, 0), 0x00FFFFFFu);     // right of the plate
}

TEST(NoticePlates, FadedAndClippedPlates) {
  // Fully faded: nothing changes.
  Image faded(8, 8, 0x00336699);
  faded.blend(NoticePlate{0, 0, 8, 8, 0.0f}, mask(0, 0));
  for (uint32_t p : faded.px) EXPECT_EQ(p, 0x00336699u);
  // A plate reaching past every edge of a small image is cut to it (the sanitizer build checks
  // that nothing outside is written).
  Image small(5, 4, 0x00FFFFFF);
  small.blend(NoticePlate{-3, -2, 12, 10, 1.0f, kPad}, mask(3, 2, 255));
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
    uint32_t colour;  // the plate's (black for notices, a colour for indicators)
  };
  const Case cases[] = {{0x000000, 0, 1.0f, 0},        {0xFFFFFF, 0, 1.0f, 0},        {0x808080, 128, 1.0f, 0},
                        {0x204060, 255, 1.0f, 0},      {0xFFFFFF, 200, 0.5f, 0},      {0x102030, 64, 0.25f, 0},
                        {0x00FF00, 255, 0.0f, 0},      {0x000000, 0, 1.0f, 0xC01818}, {0xFFFFFF, 0, 1.0f, 0x1C48B0},
                        {0x808080, 100, 1.0f, 0x188C30}, {0x204060, 30, 0.5f, 0xC01818}};
  for (const Case& c : cases) {
    TextMask text = mask(1, 1, c.coverage);
    const NoticePlate plate{0, 0, 1 + 2 * kPad, 1 + 2 * kPad, c.opacity, kPad, c.colour};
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
                                              << int(c.coverage) << " opacity " << c.opacity << " colour " << std::hex << c.colour << std::dec << " at " << x << ","
                                              << y;
        }
      }
    }
  }
}

// The relative luminance of an 0xRRGGBB colour (sRGB, as the contrast of WCAG 2 measures it).
double luminance(uint32_t c) {
  const auto channel = [](uint32_t v) {
    const double x = static_cast<double>(v & 0xFF) / 255.0;
    return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c >> 16) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c);
}

// The white text of every plate (the notices' dark one and each indicator's colour) keeps a
// contrast of at least 4.5:1 with its plate over any picture, the brightest included.
TEST(NoticePlates, WhiteTextKeepsItsContrastOverAnyPicture) {
  std::vector<uint32_t> plate_colours = {0x000000};
  for (Indicator i : {Indicator::Recording, Indicator::Replay, Indicator::Rewind, Indicator::FastForward}) {
    plate_colours.push_back(indicator_colour(i));
  }
  const uint32_t pictures[] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0x00FF00, 0xFF0000, 0x808080, 0x000000};
  for (const uint32_t colour : plate_colours) {
    for (const uint32_t picture : pictures) {
      Image image(2, 1, picture);
      NoticePlate plate;
      plate.w = 2;
      plate.h = 1;
      plate.colour = colour;
      TextMask text = mask(2, 1);
      text.coverage[0] = 255;  // a pixel of the text, beside one of the plate alone
      image.blend(plate, text);
      const double text_l = luminance(image.at(0, 0));
      const double plate_l = luminance(image.at(1, 0));
      EXPECT_GE((text_l + 0.05) / (plate_l + 0.05), 4.5)
          << std::hex << "plate " << colour << " over " << picture << ": " << image.at(1, 0);
    }
  }
}

}  // namespace
