// The menu bar drawn into a software canvas: every popup opens under a simulated pointer, its
// entries are laid out inside the window, and the rasteriser stays inside the canvas.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/sdl_host.h"
#include "hosts/linux/imgui_layer.h"
#include "menu_frame.h"
#include "ui/menus/commands.h"
#include "ui/text/english_fallback.h"
#include "game/input_config.h"
#include "ui/keys/hot_keys.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_state.h"

namespace {

class MenuRender : public ::testing::Test {
 protected:
  static constexpr int kWidth = 512;
  static constexpr int kHeight = 472;

  void SetUp() override { open_view(korean_font_candidates()); }
  // Builds the view with these font candidates; without a Korean font the menus are in English.
  void open_view(const char* const* font_candidates) {
    play_.menu = &menu_;
    view_ = create_menu_view(font_candidates);
    if (!view_->korean_font) use_english_fallback_labels(menu_.tree);
    menu_.view = view_;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = ImVec2(kWidth, kHeight);
    // A guard band around the canvas catches writes outside it.
    pixels_.assign(static_cast<size_t>(kWidth) * (kHeight + 2) * 4, 0xAB);
  }
  void TearDown() override {
    play_.menu = nullptr;
    destroy_menu_view(view_);
  }
  void frame(ImVec2 mouse, bool down) {
    step_menu_frame(host_, *view_, mouse, down);
    rasterise_frame(*view_, pixels_.data() + kWidth * 4, kWidth, kHeight);  // one guard row above
  }
  const MenuItemRect* drawn(const MenuEntry& entry) const { return drawn_item(*view_, entry); }
  const MenuItemRect* drawn(const std::string& label) const { return drawn_item(*view_, label); }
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
            const MenuItemRect* c = drawn(child);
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
    EXPECT_EQ(play_.pending_command.load(), 0);
    EXPECT_TRUE(guard_rows_intact());
  }
  // One frame in a window of the smallest scale that grows while a menu is open, as the game
  // window does: the next frame has the size the menus asked for.
  void fitted_frame(ImVec2 mouse, bool down) {
    frame(mouse, down);  // drawn into the canvas too
    fit_display_to_menus(host_, *view_, ImVec2(256.0f, 224.0f + static_cast<float>(menu_bar_height_of(*view_))));
  }
  const MenuItemRect* popup_of(const MenuEntry& entry) const {
    for (const MenuItemRect& r : view_->popups) {
      if (r.entry == &entry) return &r;
    }
    return nullptr;
  }
  // Every entry of this open menu lies inside the window.
  void expect_entries_inside(const MenuEntry& menu) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    for (const MenuEntry& child : menu.children) {
      if (child.kind == MenuEntryKind::Separator) continue;
      const MenuItemRect* c = drawn(child);
      ASSERT_NE(c, nullptr) << menu.label << " / " << child.label;
      EXPECT_GE(c->x0, 0.0f) << menu.label << " / " << child.label;
      EXPECT_GE(c->y0, static_cast<float>(menu_bar_height_of(*view_)) - 1) << menu.label << " / " << child.label;
      EXPECT_LE(c->x1, display.x) << menu.label << " / " << child.label;
      EXPECT_LE(c->y1, display.y) << menu.label << " / " << child.label;
    }
  }
  // At the smallest scale every menu and submenu opens whole in the window (grown while a menu is
  // open), each submenu beside its menu without covering it; the menus never scroll.
  void open_every_menu_at_the_smallest_scale() {
    fitted_frame({-1, -1}, false);
    for (const MenuEntry& top : menu_.tree) {
      const MenuItemRect* bar = drawn(top.label);
      ASSERT_NE(bar, nullptr) << top.label;
      const ImVec2 top_point = centre(*bar);
      fitted_frame(top_point, false);
      fitted_frame(top_point, true);
      for (int k = 0; k < 3; ++k) fitted_frame(top_point, false);
      expect_entries_inside(top);
      const MenuItemRect* own = popup_of(top);
      ASSERT_NE(own, nullptr) << top.label;
      for (const MenuEntry& entry : top.children) {
        if (entry.kind != MenuEntryKind::Popup) continue;
        const MenuItemRect* item = drawn(entry);
        ASSERT_NE(item, nullptr) << top.label << " / " << entry.label;
        // (The rectangles are redrawn each frame: the point is taken once.)
        const ImVec2 point = centre(*item);
        for (int k = 0; k < 4; ++k) fitted_frame(point, false);
        const MenuItemRect* sub = popup_of(entry);
        ASSERT_NE(sub, nullptr) << entry.label << " did not open";
        own = popup_of(top);
        ASSERT_NE(own, nullptr) << top.label;
        const bool beside = sub->x0 >= own->x1 || sub->x1 <= own->x0;
        EXPECT_TRUE(beside) << entry.label << " at x " << sub->x0 << "-" << sub->x1 << " covers " << top.label
                            << " at x " << own->x0 << "-" << own->x1;
        EXPECT_LE(sub->x1, ImGui::GetIO().DisplaySize.x) << entry.label;
        EXPECT_LE(sub->y1, ImGui::GetIO().DisplaySize.y) << entry.label;
        expect_entries_inside(entry);
        // Whole: no scroll bar, every entry shown.
        ImGuiWindow* window = ImGui::FindWindowByName("##Menu_01");
        ASSERT_NE(window, nullptr) << entry.label;
        EXPECT_EQ(window->ScrollMax.y, 0.0f) << entry.label << " scrolls";
      }
      ImGuiWindow* window = ImGui::FindWindowByName("##Menu_00");
      ASSERT_NE(window, nullptr);
      EXPECT_EQ(window->ScrollMax.y, 0.0f) << top.label << " scrolls";
      // Escape closes the menus, and the window is its own size again.
      view_->close_menus = true;
      for (int k = 0; k < 2; ++k) fitted_frame({-1, -1}, false);
      EXPECT_FALSE(ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) << top.label;
      EXPECT_EQ(ImGui::GetIO().DisplaySize.x, 256.0f) << top.label;
    }
    EXPECT_EQ(play_.pending_command.load(), 0);
  }
  static ImVec2 centre(const MenuItemRect& r) { return item_centre(r); }
  bool guard_rows_intact() const {
    for (int i = 0; i < kWidth * 4; ++i) {
      if (pixels_[i] != 0xAB || pixels_[pixels_.size() - 1 - i] != 0xAB) return false;
    }
    return true;
  }

  Play play_;
  SdlHost host_{play_};
  MenuState menu_;
  ImGuiMenuView* view_ = nullptr;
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

// At the smallest scale (the default) every menu and submenu opens whole, submenus beside their
// menu, in Korean and in English.
TEST_F(MenuRender, EveryMenuOpensWholeAndBesideItsParentAtTheSmallestScale) {
  const char* const no_fonts[] = {nullptr};
  for (const char* const* fonts : {korean_font_candidates(), &no_fonts[0]}) {
    TearDown();
    menu_.tree = build_menu_tree();
    open_view(fonts);
    SCOPED_TRACE(view_->korean_font ? "Korean" : "English");
    pixels_.assign(static_cast<size_t>(kWidth) * (kHeight + 2) * 4, 0xAB);
    open_every_menu_at_the_smallest_scale();
    if (HasFatalFailure()) return;
  }
}

// The computed size of each menu is the one ImGui lays it out in (to the pixel, rounding aside),
// so the room the window grows by is neither short nor wasted.
TEST_F(MenuRender, ComputedMenuSizesMatchTheLayout) {
  frame({-1, -1}, false);
  for (const MenuEntry& top : menu_.tree) {
    const ImVec2 point = centre(*drawn(top.label));
    frame(point, false);
    frame(point, true);
    for (int k = 0; k < 3; ++k) frame(point, false);
    const MenuItemRect* own = popup_of(top);
    ASSERT_NE(own, nullptr) << top.label;
    const MenuSize size = menu_popup_size(top.children);
    EXPECT_NEAR(size.w, own->x1 - own->x0, 2.0f) << top.label;
    EXPECT_NEAR(size.h, own->y1 - own->y0, 2.0f) << top.label;
    frame({kWidth / 2.0f, kHeight - 4.0f}, true);
    frame({kWidth / 2.0f, kHeight - 4.0f}, false);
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
  EXPECT_EQ(play_.pending_command.load(), 1121);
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
  EXPECT_EQ(play_.pending_command.load(), 0);
  EXPECT_NE(drawn("Free Play"), nullptr);
}

// Every text the menus, the message boxes, the about box and the key window show.
std::vector<std::string> every_shown_text(const std::vector<MenuEntry>& tree) {
  std::vector<std::string> texts{kAboutText, kKeyCaptureText, kKeyStatusIntro, kKeyWindowTitle,
                                 "전체 기본값", "패드 설정 지우기", "패드 다시 검색", "닫기",
                                 "확인", "J1 H0↑ H0↓ H0← H0→", "게임패드: 인식된 장치 없음",
                                 "키보드/게임패드 설정을 기본값으로 복원했습니다.", "열기...\tCtrl+O",
                                 "ROM 세트 열기", "열기", "취소", "이 폴더를 읽을 수 없습니다",
                                 keys_help_text()};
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
void expect_glyphs_for(const ImGuiMenuView& view, const std::vector<std::string>& texts) {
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
