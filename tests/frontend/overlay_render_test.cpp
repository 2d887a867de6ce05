// What is drawn over the picture, rasterised without a window: in fullscreen the menu bar only
// while the pointer is at the top edge, and the notices at the bottom-left of the picture.
#include <gtest/gtest.h>
#include <imgui.h>

#include <vector>

#include "frontend/sdl_host.h"
#include "frontend/imgui_layer.h"
#include "frontend/imgui_soft_renderer.h"
#include "frontend/pacing.h"
#include "ui/menu_state.h"

namespace {

class Overlay : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280;
  static constexpr int kHeight = 1024;

  void SetUp() override {
    app_ = std::make_unique<App>();
    host_ = std::make_unique<SdlHost>(*app_);
    app_->menu = &menu_;
    view_ = create_menu_view();
    menu_.view = view_;
    host_->video.menu_bar_height = menu_bar_height_of(*view_);
    app_->settings.fullscreen = true;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
  }
  void TearDown() override {
    app_->menu = nullptr;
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
    SoftCanvas canvas;
    canvas.pixels = pixels_.data();
    canvas.pitch = kWidth * 4;
    canvas.width = kWidth;
    canvas.height = kHeight;
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    view_->fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
    render_draw_data_soft(*ImGui::GetDrawData(), canvas, SoftTexture{alpha, w, h});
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

  std::unique_ptr<App> app_;
  std::unique_ptr<SdlHost> host_;
  MenuState menu_;
  MenuView* view_ = nullptr;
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
  app_->settings.fullscreen = false;
  frame(640, 500);
  EXPECT_FALSE(view_->drawn.empty());
}

TEST_F(Overlay, NoticesSitAtTheBottomLeftOfThePicture) {
  // Fullscreen 1280 x 1024: the picture is 1024 x 896 at (128, 64).
  app_->notices.post("리셋", monotonic_now_ns());
  app_->notices.set_lasting("일시정지 중");
  frame(640, 500);
  const int inside = painted(128, 960 - 80, 128 + 300, 960);
  EXPECT_GT(inside, 500);
  EXPECT_EQ(painted(0, 0, kWidth, kHeight), inside) << "drawn outside the bottom-left corner";
  // Windowed at scale 2: the picture lies below the menu bar, 512 x 448.
  app_->settings.fullscreen = false;
  app_->settings.scale = 2;
  ImGui::GetIO().DisplaySize = ImVec2(512, static_cast<float>(448 + host_->video.menu_bar_height));
  frame(600, 600);
  const int bottom = host_->video.menu_bar_height + 448;
  EXPECT_GT(painted(0, bottom - 80, 300, bottom), 500);
  EXPECT_EQ(painted(0, bottom, kWidth, kHeight), 0);
  app_->notices.clear();
  frame(600, 600);
  EXPECT_EQ(painted(0, host_->video.menu_bar_height, kWidth, kHeight), 0);
}

}  // namespace
