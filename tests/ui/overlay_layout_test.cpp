// The overlay's size and place for every picture size: text that grows with the picture, notices
// above the game's status row, indicators below its score rows, and the two never on each other.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <string>
#include <vector>

#include "ui/overlay/indicators.h"
#include "ui/overlay/overlay_layout.h"

namespace {

struct Screen {
  const char* name;
  int ow, oh, scale;
  bool fullscreen;
  int font_px;  // the expected text size
};

// Windowed scales x1-x4 and fullscreen on common monitors (largest whole factor of at least 2).
constexpr Screen kScreens[] = {
    {"x1", 256, 224, 1, false, 13},           {"x2", 512, 448, 2, false, 20},
    {"x3", 768, 672, 3, false, 30},           {"x4", 1024, 896, 4, false, 40},
    {"640x480", 640, 480, 1, true, 20},       {"1280x1024", 1280, 1024, 1, true, 40},
    {"1920x1080", 1920, 1080, 1, true, 40},   {"2560x1440", 2560, 1440, 1, true, 60},
    {"3840x2160", 3840, 2160, 1, true, 64},
};

bool overlap(const OverlayPlate& a, const OverlayPlate& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

TEST(OverlayLayout, TextGrowsWithThePictureAndKeepsOffTheGamesRows) {
  int last_height = 0;
  int last_font = 0;
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    const PictureRect p = picture_rect(s.ow, s.oh, s.scale, s.fullscreen);
    const OverlayMetrics m = overlay_metrics(p);
    EXPECT_EQ(m.font_px, s.font_px);
    if (p.h > last_height) {
      EXPECT_GE(m.font_px, last_font);
    }
    last_height = p.h;
    last_font = m.font_px;
    // A one-line notice takes between 4 and 9 % of the picture's height: readable at x1 without
    // covering a third of it, and no speck at x4 or on a large screen.
    const int line = m.font_px + 2 * m.padding;
    EXPECT_LE(line * 100, p.h * 9) << line << " of " << p.h;
    EXPECT_GE(line * 100, p.h * 4) << line << " of " << p.h;
    // The status row (the bottom text row) and the score rows (the top two) stay clear.
    const int row = p.h / 28;
    EXPECT_LE(m.bottom, p.y + p.h - row);
    EXPECT_GE(m.top, p.y + 2 * row);
    EXPECT_GT(m.bottom - m.top, p.h / 2);
    // Texts wrap inside the picture, plates start and end inside it.
    EXPECT_EQ(m.text_width_limit + 2 * (m.margin + m.padding), p.w);
    EXPECT_EQ(m.left, p.x + m.margin);
    EXPECT_EQ(m.right, p.x + p.w - m.margin);
    EXPECT_GT(m.margin, 0);
    EXPECT_GT(m.spacing, 0);
  }
}

TEST(OverlayLayout, NoticesStackUpwardsFromTheBottomLeft) {
  const OverlayMetrics m = overlay_metrics(PictureRect{100, 50, 512, 448});
  const TextExtent texts[] = {{120, 20}, {60, 40}};  // the second wraps onto two lines
  const float opacity[] = {1.0f, 0.5f};
  OverlayPlate plates[2];
  EXPECT_EQ(layout_notice_plates(m, m.top, texts, opacity, 2, plates), 0);
  // The last text sits on the corner above the status row.
  EXPECT_EQ(plates[1].x, m.left);
  EXPECT_EQ(plates[1].y + plates[1].h, m.bottom);
  EXPECT_EQ(plates[1].w, 60 + 2 * m.padding);
  EXPECT_EQ(plates[1].h, 40 + 2 * m.padding);
  EXPECT_EQ(plates[1].padding, m.padding);
  EXPECT_FLOAT_EQ(plates[1].opacity, 0.5f);
  EXPECT_EQ(plates[1].colour, 0u);
  // The one before it above, with the spacing between.
  EXPECT_EQ(plates[0].x, m.left);
  EXPECT_EQ(plates[0].y + plates[0].h, plates[1].y - m.spacing);
  EXPECT_EQ(plates[0].w, 120 + 2 * m.padding);
  EXPECT_FLOAT_EQ(plates[0].opacity, 1.0f);
}

TEST(OverlayLayout, OlderNoticesGiveWayWhenThePictureIsFull) {
  const OverlayMetrics m = overlay_metrics(PictureRect{0, 0, 256, 224});
  const TextExtent texts[] = {{50, 15}, {50, 15}, {200, 60}, {200, 60}};
  const float opacity[] = {1.0f, 1.0f, 1.0f, 1.0f};
  OverlayPlate plates[4];
  // Room for the two newest only: the older two are left out entirely.
  const int first = layout_notice_plates(m, m.bottom - 2 * (60 + 2 * m.padding) - m.spacing, texts, opacity, 4, plates);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(plates[0].w, 0);
  EXPECT_EQ(plates[1].h, 0);
  EXPECT_EQ(plates[3].y + plates[3].h, m.bottom);
  // The newest is shown even where nothing fits.
  EXPECT_EQ(layout_notice_plates(m, m.bottom, texts, opacity, 4, plates), 3);
  EXPECT_EQ(plates[3].h, 60 + 2 * m.padding);
  EXPECT_EQ(layout_notice_plates(m, m.top, texts, opacity, 0, plates), 0);
}

TEST(OverlayLayout, IndicatorsSitInARowAtTheTopRight) {
  const OverlayMetrics m = overlay_metrics(PictureRect{10, 20, 512, 448});
  const TextExtent texts[] = {{40, 20}, {70, 20}, {90, 20}};
  const uint32_t colours[] = {0xC01818, 0x188C30, 0x1C48B0};
  OverlayPlate plates[3];
  const int notices_top = layout_indicator_plates(m, texts, colours, 3, plates);
  EXPECT_EQ(plates[2].x + plates[2].w, m.right);
  EXPECT_EQ(plates[1].x + plates[1].w, plates[2].x - m.spacing);
  EXPECT_EQ(plates[0].x + plates[0].w, plates[1].x - m.spacing);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plates[i].y, m.top) << i;
    EXPECT_EQ(plates[i].w, texts[i].w + 2 * m.padding) << i;
    EXPECT_EQ(plates[i].colour, colours[i]) << i;
  }
  EXPECT_EQ(notices_top, m.top + 20 + 2 * m.padding + m.spacing);
  EXPECT_EQ(layout_indicator_plates(m, texts, colours, 0, plates), m.top);
  // In a narrow picture the row that is full continues below.
  const OverlayMetrics narrow = overlay_metrics(PictureRect{0, 0, 256, 224});
  const TextExtent wide[] = {{150, 15}, {150, 15}};
  layout_indicator_plates(narrow, wide, colours, 2, plates);
  EXPECT_EQ(plates[1].x + plates[1].w, narrow.right);
  EXPECT_EQ(plates[0].x + plates[0].w, narrow.right);
  EXPECT_EQ(plates[0].y, plates[1].y + plates[1].h + narrow.spacing);
}

// With every indicator on and the most notices at once, at every size: nothing overlaps, and
// everything stays inside the picture between the game's rows.
TEST(OverlayLayout, IndicatorsAndNoticesNeverCoverEachOther) {
  for (const Screen& s : kScreens) {
    SCOPED_TRACE(s.name);
    const PictureRect p = picture_rect(s.ow, s.oh, s.scale, s.fullscreen);
    const OverlayMetrics m = overlay_metrics(p);
    // Texts measured as a font of that size would: about half a cell per Latin character.
    const auto extent = [&](int characters, int lines) {
      return TextExtent{std::min(m.text_width_limit, characters * m.font_px / 2), lines * (m.font_px + 2)};
    };
    const TextExtent badges[] = {extent(3, 1), extent(6, 1), extent(12, 1)};
    const uint32_t colours[] = {1, 2, 3};
    std::array<OverlayPlate, 3> indicators{};
    const int notices_top = layout_indicator_plates(m, badges, colours, 3, indicators.data());
    const TextExtent notices[] = {extent(12, 1), extent(60, 2), extent(30, 1), extent(15, 1)};
    const float opacity[] = {1, 1, 1, 1};
    std::array<OverlayPlate, 4> plates{};
    const int first = layout_notice_plates(m, notices_top, notices, opacity, 4, plates.data());
    EXPECT_LE(first, s.scale == 1 && !s.fullscreen ? 1 : 0);  // at x1 the lasting notice may give way
    for (int i = first; i < 4; ++i) {
      const OverlayPlate& n = plates[static_cast<size_t>(i)];
      EXPECT_GE(n.y, notices_top) << i;
      EXPECT_LE(n.y + n.h, m.bottom) << i;
      EXPECT_LE(n.x + n.w, p.x + p.w) << i;
      for (const OverlayPlate& b : indicators) EXPECT_FALSE(overlap(n, b)) << i;
    }
    for (const OverlayPlate& b : indicators) {
      EXPECT_GE(b.x, p.x);
      EXPECT_GE(b.y, m.top);
    }
  }
}

TEST(Indicators, FollowTheLoopState) {
  struct Case {
    IndicatorState state;
    std::vector<Indicator> shown;
  };
  using I = Indicator;
  const Case cases[] = {
      {{}, {}},
      {{true, false, false, false, false}, {I::Recording}},
      {{false, true, false, false, false}, {I::Replay}},
      {{true, true, false, false, false}, {I::Recording, I::Replay}},
      {{false, false, false, true, false}, {I::FastForward}},
      {{false, false, false, false, true}, {I::FastForward}},
      {{false, false, true, false, false}, {I::Rewind}},
      // Going back wins over fast-forward (the title says the same).
      {{false, false, true, true, true}, {I::Rewind}},
      {{true, true, false, true, true}, {I::Recording, I::Replay, I::FastForward}},
      {{true, false, true, false, false}, {I::Recording, I::Rewind}},
  };
  for (const Case& c : cases) {
    const IndicatorList list = active_indicators(c.state);
    ASSERT_EQ(list.count, static_cast<int>(c.shown.size()));
    for (int i = 0; i < list.count; ++i) EXPECT_EQ(list.items[static_cast<size_t>(i)], c.shown[static_cast<size_t>(i)]);
  }
  // Every indicator has its own label and a plate that is not the notices' black.
  const Indicator all[] = {I::Recording, I::Replay, I::Rewind, I::FastForward};
  for (Indicator a : all) {
    EXPECT_NE(indicator_colour(a), 0u);
    EXPECT_FALSE(std::string(indicator_text(a)).empty());
    for (Indicator b : all) {
      if (a != b) {
        EXPECT_STRNE(indicator_text(a), indicator_text(b));
      }
    }
  }
}

}  // namespace
