// The menu bar drawn into a software canvas: every popup opens under a simulated pointer, its
// entries are laid out inside the window, and the rasteriser stays inside the canvas.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <filesystem>
#include <string>
#include <vector>

#include "frontend/sdl_host.h"
#include "frontend/imgui_layer.h"
#include "frontend/imgui_soft_renderer.h"
#include "menu_frame.h"
#include "ui/commands.h"
#include "ui/english_fallback.h"
#include "ui/input_config.h"
#include "ui/key_config.h"
#include "ui/menu_state.h"

namespace {

class MenuRender : public ::testing::Test {
 protected:
  static constexpr int kWidth = 512;
  static constexpr int kHeight = 472;

  void SetUp() override { open_view(korean_font_candidates()); }
  // Builds the view with these font candidates; without a Korean font the menus are in English.
  void open_view(const char* const* font_candidates) {
    app_.menu = &menu_;
    view_ = create_menu_view(font_candidates);
    if (!view_->korean_font) use_english_fallback_labels(menu_.tree);
    menu_.view = view_;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
    // A guard band around the canvas catches writes outside it.
    pixels_.assign(static_cast<size_t>(kWidth) * (kHeight + 2) * 4, 0xAB);
  }
  void TearDown() override {
    app_.menu = nullptr;
    destroy_menu_view(view_);
  }
  void frame(ImVec2 mouse, bool down) {
    step_menu_frame(host_, *view_, mouse, down);
    SoftCanvas canvas;
    canvas.pixels = pixels_.data() + kWidth * 4;  // one guard row above
    canvas.pitch = kWidth * 4;
    canvas.width = kWidth;
    canvas.height = kHeight;
    unsigned char* alpha = nullptr;
    int w = 0, h = 0;
    view_->fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
    render_draw_data_soft(*ImGui::GetDrawData(), canvas, SoftTexture{alpha, w, h});
  }
  const MenuItemRect* drawn(const std::string& label) const {
    for (const MenuItemRect& r : view_->drawn) {
      if (r.entry->label == label) return &r;
    }
    return nullptr;
  }
  // Opens every menu and submenu under the pointer and checks each entry lies inside the window.
  void open_every_popup_inside_the_window() {
    frame({-1, -1}, false);
    const int bar_height = menu_bar_height_of(*view_);
    for (const MenuEntry& top : menu_.tree) {
      const MenuItemRect* bar = drawn(top.label);
      ASSERT_NE(bar, nullptr) << top.label;
      EXPECT_LE(bar->x1, kWidth) << top.label << " runs past the menu bar";
      const ImVec2 top_point = centre(*bar);
      for (size_t i = 0; i < top.children.size(); ++i) {
        const MenuEntry& entry = top.children[i];
        if (entry.kind == MenuEntryKind::Separator) continue;
        frame(top_point, false);
        frame(top_point, true);
        frame(top_point, false);
        frame(top_point, false);
        const MenuItemRect* r = drawn(entry.label);
        ASSERT_NE(r, nullptr) << top.label << " / " << entry.label;
        EXPECT_GE(r->y0, bar_height - 1) << entry.label;
        EXPECT_LE(r->y1, kHeight) << entry.label;
        if (entry.kind == MenuEntryKind::Popup) {
          for (int k = 0; k < 3; ++k) frame(centre(*r), false);
          for (const MenuEntry& child : entry.children) {
            if (child.kind == MenuEntryKind::Separator) continue;
            const MenuItemRect* c = nullptr;
            for (const MenuItemRect& d : view_->drawn) {
              if (d.entry == &child) c = &d;
            }
            ASSERT_NE(c, nullptr) << entry.label << " / " << child.label;
            EXPECT_GE(c->x0, 0.0f) << child.label;
            EXPECT_LE(c->x1, static_cast<float>(kWidth)) << child.label;
          }
        }
        // A click on the picture closes the menus again.
        frame({kWidth / 2.0f, kHeight - 4.0f}, false);
        frame({kWidth / 2.0f, kHeight - 4.0f}, true);
        frame({kWidth / 2.0f, kHeight - 4.0f}, false);
      }
    }
    EXPECT_EQ(app_.pending_command.load(), 0);
    EXPECT_TRUE(guard_rows_intact());
  }
  static ImVec2 centre(const MenuItemRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }
  bool guard_rows_intact() const {
    for (int i = 0; i < kWidth * 4; ++i) {
      if (pixels_[i] != 0xAB || pixels_[pixels_.size() - 1 - i] != 0xAB) return false;
    }
    return true;
  }

  App app_;
  SdlHost host_{app_};
  MenuState menu_;
  MenuView* view_ = nullptr;
  std::vector<uint8_t> pixels_;
};

TEST_F(MenuRender, EveryPopupOpensInsideTheWindow) { open_every_popup_inside_the_window(); }

// With no Korean font on the system the English menus open inside the window just the same.
TEST_F(MenuRender, EveryEnglishPopupOpensInsideTheWindow) {
  TearDown();
  menu_.tree = build_menu_tree();
  const char* const no_fonts[] = {nullptr};
  open_view(no_fonts);
  ASSERT_FALSE(view_->korean_font);
  EXPECT_EQ(menu_.tree[0].label, "File");
  open_every_popup_inside_the_window();
}

// At the smallest window size (256 pixels wide) the whole menu bar is on screen, in Korean and
// in English.
TEST_F(MenuRender, MenuBarFitsTheSmallestWindow) {
  const char* const no_fonts[] = {nullptr};
  for (const char* const* fonts : {korean_font_candidates(), &no_fonts[0]}) {
    TearDown();
    menu_.tree = build_menu_tree();
    open_view(fonts);
    ImGui::GetIO().DisplaySize = ImVec2(256, 224 + static_cast<float>(menu_bar_height_of(*view_)));
    frame({-1, -1}, false);
    for (const MenuEntry& top : menu_.tree) {
      const MenuItemRect* bar = drawn(top.label);
      ASSERT_NE(bar, nullptr) << top.label;
      EXPECT_LE(bar->x1, 256.0f) << top.label << " runs past the menu bar";
    }
  }
}

TEST_F(MenuRender, ClickingAnItemPostsItsCommand) {
  frame({-1, -1}, false);
  const ImVec2 settings = centre(*drawn("설정"));
  frame(settings, false);
  frame(settings, true);
  frame(settings, false);
  frame(settings, false);
  const ImVec2 scanlines = centre(*drawn("스캔라인"));
  for (int k = 0; k < 3; ++k) frame(scanlines, false);
  const MenuItemRect* item = drawn("25%");
  ASSERT_NE(item, nullptr);
  frame(centre(*item), false);
  frame(centre(*item), true);
  frame(centre(*item), false);
  EXPECT_EQ(app_.pending_command.load(), 1121);
}

TEST_F(MenuRender, EscapeThenAnotherMenuChoosesNothingByItself) {
  frame({-1, -1}, false);
  const ImVec2 help = centre(*drawn("도움말"));
  frame(help, false);
  frame(help, true);
  frame(help, false);
  for (int k = 0; k < 5; ++k) frame(help, false);
  view_->close_menus = true;  // Escape
  for (int k = 0; k < 5; ++k) frame(help, false);
  const ImVec2 game = centre(*drawn("게임 설정"));
  frame(game, false);
  frame(game, true);
  frame(game, false);
  for (int k = 0; k < 5; ++k) frame(game, false);
  const MenuItemRect* lives = drawn("목숨");
  ASSERT_NE(lives, nullptr);
  for (int k = 0; k < 5; ++k) frame(centre(*lives), false);
  EXPECT_EQ(app_.pending_command.load(), 0);
  EXPECT_NE(drawn("Free Play"), nullptr);
}

// Every text the menus, the message boxes, the about box and the key window show.
std::vector<std::string> every_shown_text(const std::vector<MenuEntry>& tree) {
  std::vector<std::string> texts{kAboutText, kKeyCaptureText, kKeyStatusIntro, kKeyWindowTitle,
                                 "전체 기본값", "패드 설정 지우기", "패드 다시 검색", "닫기",
                                 "확인", "J1 H0↑ H0↓ H0← H0→", "게임패드: 인식된 장치 없음",
                                 "키보드/게임패드 설정을 기본값으로 복원했습니다."};
  for (const LogicalInputInfo& input : kLogicalInputs) texts.push_back(input.label);
  std::vector<const std::vector<MenuEntry>*> pending{&tree};
  while (!pending.empty()) {
    const std::vector<MenuEntry>* entries = pending.back();
    pending.pop_back();
    for (const MenuEntry& e : *entries) {
      texts.push_back(e.label);
      pending.push_back(&e.children);
    }
  }
  return texts;
}

// Each character of the texts, as the view shows them, has a glyph in the view's font.
void expect_glyphs_for(const MenuView& view, const std::vector<std::string>& texts) {
  const ImFont* font = view.fonts->Fonts[0];
  for (const std::string& korean : texts) {
    const std::string text = shown_text(view, korean);
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
      unsigned int c = 0;
      p += ImTextCharFromUtf8(&c, p, end);
      if (c == '\n' || c == '\t') continue;
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(c)), nullptr)
          << "no glyph U+" << std::hex << c << " in \"" << text << "\"";
    }
  }
}

TEST_F(MenuRender, KoreanFontCoversEveryText) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/nanum/NanumGothic.ttf")) {
    GTEST_SKIP() << "fonts-nanum is not installed";
  }
  ASSERT_TRUE(view_->korean_font);
  expect_glyphs_for(*view_, every_shown_text(menu_.tree));
}

// Without a Korean font every text is shown in English, which the built-in font covers.
TEST_F(MenuRender, BuiltInFontCoversEveryEnglishText) {
  TearDown();
  menu_.tree = build_menu_tree();
  const char* const no_fonts[] = {nullptr};
  open_view(no_fonts);
  ASSERT_FALSE(view_->korean_font);
  const std::vector<std::string> texts = every_shown_text(build_menu_tree());
  expect_glyphs_for(*view_, texts);
}

}  // namespace
