// What is drawn over the picture, rasterised without a window: in fullscreen the menu bar only
// while the pointer is at the top edge, the notices at the bottom-left of the picture and the
// state indicators at its top-right, at the size the overlay layout gives.
#include <gtest/gtest.h>
#include <imgui.h>

#include <utility>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/linux/imgui_layer.h"
#include "menu_frame.h"
#include "hosts/sdl/pacing.h"
#include "ui/overlay/indicators.h"
#include "ui/menus/menu_state.h"
#include "ui/overlay/overlay_layout.h"

namespace {

class Overlay : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  void SetUp() override {
    play_ = std::make_unique<Play>();
    host_ = std::make_unique<SdlHost>(*play_);
    play_->menu = &menu_;
    view_ = create_menu_view();
    menu_.view = view_;
    host_->video.menu_bar_height = menu_bar_height_of(*view_);
    play_->settings.fullscreen = true;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  }
  void TearDown() override {
    play_->menu = nullptr;
    destroy_menu_view(view_);
  }
  // One frame with the pointer at (x, y), rasterised onto a canvas of 0x55 bytes.
  void frame(float x, float y) {
    view_->pointer = {true, x, y};
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(x, y);
    ImGui::NewFrame();
    draw_overlay_widgets(*host_, *view_);
    ImGui::Render();
    pixels_.assign(static_cast<size_t>(kWidth) * kHeight * 4, 0x55);
    rasterise_frame(*view_, pixels_.data(), kWidth, kHeight);
  }
  // Pixels changed by the frame inside a rectangle.
  int painted(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + x) * 4];
        n += p[0] != 0x55 || p[1] != 0x55 || p[2] != 0x55;
      }
    return n;
  }

  // The first and one past the last row with a changed pixel between columns x0 and x1.
  std::pair<int, int> painted_rows(int x0, int x1) const {
    int first = -1, last = -1;
    for (int y = 0; y < kHeight; ++y) {
      if (painted(x0, y, x1, y + 1) == 0) continue;
      if (first < 0) first = y;
      last = y;
    }
    return {first, last + 1};
  }
  // Changed pixels with a strong blue cast (the fast-forward and rewind plates).
  int blue_pixels() const {
    int n = 0;
    for (size_t i = 0; i + 3 < pixels_.size(); i += 4) {
      const int b = pixels_[i], g = pixels_[i + 1], r = pixels_[i + 2];  // 0x00RRGGBB, little-endian
      n += b > r + 40 && b > g + 20;
    }
    return n;
  }

  std::unique_ptr<Play> play_;
  std::unique_ptr<SdlHost> host_;
  MenuState menu_;
  ImGuiMenuView* view_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(Overlay, FullscreenMenuBarFollowsThePointerAtTheTopEdge) {
  const int bar = host_->video.menu_bar_height;
  frame(640, 500);
  EXPECT_TRUE(view_->drawn.empty());
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), 0);
  frame(640, 1);
  EXPECT_FALSE(view_->drawn.empty());
  EXPECT_GT(painted(0, 0, kWidth, bar), kWidth * bar * 9 / 10);  // the whole bar
  EXPECT_EQ(painted(0, bar + 1, kWidth, kHeight), 0);
  frame(640, static_cast<float>(bar + 40));
  EXPECT_TRUE(view_->drawn.empty());
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), 0);
  // In a window the bar is always there.
  play_->settings.fullscreen = false;
  frame(640, 500);
  EXPECT_FALSE(view_->drawn.empty());
}

TEST_F(Overlay, NoticesSitAtTheBottomLeftOfThePicture) {
  // Fullscreen 1280 x 1024: the picture is 1024 x 896 at (128, 64); the text is the layout's size.
  const PictureRect full{128, 64, 1024, 896};
  const OverlayMetrics m = overlay_metrics(full);
  play_->notices.post("리셋", monotonic_now_ns());
  play_->notices.set_lasting("일시정지 중");
  frame(640, 500);
  // Two plates of one line each, stacked from the bottom-left corner above the status row.
  const int stack = 2 * (m.font_px + 2 * m.padding) + m.spacing + m.font_px / 2;
  const int inside = painted(m.left, m.bottom - stack, full.x + full.w / 2, m.bottom);
  EXPECT_GT(inside, 4000);
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), inside) << "drawn outside the bottom-left corner";
  const auto rows = painted_rows(0, kWidth);
  EXPECT_GE(rows.second - rows.first, 2 * m.font_px) << "the text does not grow with the picture";
  EXPECT_EQ(rows.second, m.bottom);
  // Windowed at scale 2: the picture lies below the menu bar, 512 x 448.
  play_->settings.fullscreen = false;
  play_->settings.scale = 2;
  const int bar = host_->video.menu_bar_height;
  ImGui::GetIO().DisplaySize = ImVec2(512, static_cast<float>(448 + bar));
  frame(600, 600);
  const OverlayMetrics m2 = overlay_metrics(PictureRect{0, bar, 512, 448});
  EXPECT_LT(m2.font_px, m.font_px);
  EXPECT_GT(painted(0, m2.bottom - stack, 300, m2.bottom), 500);
  EXPECT_EQ(painted(0, m2.bottom, kWidth, kHeight), 0) << "the notices cover the status row";
  play_->notices.clear();
  frame(600, 600);
  EXPECT_EQ(painted(0, bar, kWidth, kHeight), 0);
}

// The state indicators: coloured plates at the picture's top-right below the score rows, beside
// the notices without covering them; none when nothing is on.
TEST_F(Overlay, IndicatorsSitAtTheTopRightOfThePicture) {
  const PictureRect full{128, 64, 1024, 896};
  const OverlayMetrics m = overlay_metrics(full);
  play_->playback.fast_forward_on = true;
  frame(640, 500);
  const int row = m.font_px + 2 * m.padding;
  const int badge = painted(full.x + full.w / 2, m.top, m.right, m.top + row);
  EXPECT_GT(badge, 50 * row) << "no fast-forward plate";
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), badge) << "drawn outside the top-right corner";
  EXPECT_GT(blue_pixels(), badge / 2);
  // Rewinding replaces it; with a notice both show, apart.
  play_->playback.rewinding = true;
  play_->notices.set_lasting("일시정지 중");
  frame(640, 500);
  const int both = painted(0, 0, kWidth, kHeight);
  EXPECT_GT(both, badge);
  EXPECT_EQ(painted(0, m.top + row, kWidth, full.y + full.h / 2), 0);
  play_->playback = PlaybackState{};
  play_->notices.clear();
  frame(640, 500);
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), 0);
}

// Without a Korean font the indicators are drawn in English with the built-in font.
TEST_F(Overlay, IndicatorsInEnglishWithoutAKoreanFont) {
  play_->menu = nullptr;
  destroy_menu_view(view_);
  const char* const no_fonts[] = {nullptr};
  view_ = create_menu_view(no_fonts);
  menu_.view = view_;
  play_->menu = &menu_;
  ImGui::SetCurrentContext(view_->context);
  ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  EXPECT_EQ(view_->indicator_labels[static_cast<size_t>(Indicator::FastForward)], ">> Fast Forward");
  EXPECT_EQ(view_->indicator_labels[static_cast<size_t>(Indicator::Recording)], "REC");
  const OverlayMetrics m = overlay_metrics(PictureRect{128, 64, 1024, 896});
  play_->playback.fast_forward_on = true;
  frame(640, 500);
  const int badge = painted(128 + 512, m.top, m.right, m.top + m.font_px + 2 * m.padding);
  EXPECT_GT(badge, 1000);
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), badge);
}

}  // namespace
