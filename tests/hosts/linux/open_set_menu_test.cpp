// "열기..." and the recent sets at the head of the file menu, and the file chooser, driven through
// ImGui frames without a window: choosing a recent set with the pointer or its number opens it,
// and the chooser walks folders with the keys and picks an archive with a double click.
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "hosts/linux/imgui_layer.h"
#include "hosts/linux/open_set_imgui.h"
#include "hosts/sdl/sdl_host.h"
#include "menu_frame.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "session/session.h"
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"
#include "ui/text/english_fallback.h"
#include "ui/settings/ini_file.h"
#include "ui/menus/commands.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_state.h"

namespace {

namespace fs = std::filesystem;

class OpenSetMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    newer_ = dir_ / "a" / path_from_utf8("신작.zip");
    older_ = dir_ / "b" / path_from_utf8("구작.zip");
    fs::create_directories(newer_.parent_path());
    fs::create_directories(older_.parent_path());
    write_rom_set_zip(newer_, Release::New);
    write_rom_set_zip(older_, Release::Old, generated_rom_images(2));
    board_ = std::make_unique<Board>();
    board_->power_on();
    std::string error;
    ASSERT_TRUE(load_rom_set(*board_, newer_, Release::New, error)) << error;
    session_ = std::make_unique<Session>(*board_, rom_set_identity(*board_, Release::New));
    play_.session = session_.get();
    play_.roms_dir = dir_.path;
    play_.settings.path = dir_ / "vtrnk.ini";
    open_view(korean_font_candidates());
  }
  void open_view(const char* const* fonts) {
    menu_.tree = build_menu_tree();
    play_.menu = &menu_;
    view_ = create_menu_view(fonts);
    if (!view_->korean_font) use_english_fallback_labels(menu_.tree);
    menu_.view = view_;
    ImGui::SetCurrentContext(view_->context);
    ImGui::GetIO().DisplaySize = ImVec2(512, 472);
  }
  void close_view() {
    play_.menu = nullptr;
    destroy_menu_view(view_);
    view_ = nullptr;
  }
  void TearDown() override {
    if (view_ != nullptr) close_view();
  }
  // One frame of the menu bar and the chooser under the pointer.
  void frame(ImVec2 mouse, bool down) { step_menu_frame(host_, *view_, mouse, down); }
  // What the main loop does with a chosen item between frames: the command dispatch.
  void run_pending_command() {
    const int id = play_.pending_command.exchange(0);
    if (id != 0) dispatch_command(play_, id);
  }
  // Keys pressed (and released) between two frames, as the menu's event handling notes them.
  void press(std::initializer_list<SDL_Keycode> keys) {
    for (SDL_Keycode key : keys) view_->pressed.add(key);
    frame(kAway, false);
    frame(kAway, false);
  }
  void click(ImVec2 p) {
    frame(p, false);
    frame(p, true);
    frame(p, false);
  }
  // The file menu opened with the pointer.
  void open_file_menu() {
    frame(kAway, false);
    const MenuItemRect* title = drawn(menu_.tree[0].label);
    ASSERT_NE(title, nullptr);
    const ImVec2 p = centre(*title);
    click(p);
    frame(p, false);
  }
  const MenuItemRect* drawn(const std::string& label) const { return drawn_item(*view_, label); }
  std::vector<std::string> file_menu_head(size_t count) const {
    std::vector<std::string> labels;
    for (size_t i = 0; i < count && i < menu_.tree[0].children.size(); ++i) {
      const MenuEntry& e = menu_.tree[0].children[i];
      labels.push_back(e.kind == MenuEntryKind::Separator ? "---" : e.label);
    }
    return labels;
  }
  static ImVec2 centre(const MenuItemRect& r) { return item_centre(r); }
  static bool any_popup_open() {
    return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  }
  std::string recent_file_value(int n) const {
    IniFile ini;
    ini.load(play_.settings.path);
    return ini.sections["States"]["Recent" + std::to_string(n)];
  }

  const ImVec2 kAway{-1, -1};
  TempDir dir_;
  fs::path newer_, older_;
  std::unique_ptr<Board> board_;
  std::unique_ptr<Session> session_;
  Play play_;
  SdlHost host_{play_};
  MenuState menu_;
  ImGuiMenuView* view_ = nullptr;
};

TEST_F(OpenSetMenu, RecentSetsFollowOpenAndOpenWhenChosenByPointerOrNumber) {
  const std::string newer = utf8_of(newer_), older = utf8_of(older_);
  const std::string a = utf8_of(newer_.parent_path()), b = utf8_of(older_.parent_path());
  const std::string first_item = menu_.tree[0].children[0].label;
  play_.settings.recent_sets = {older, newer};
  frame(kAway, false);
  EXPECT_EQ(file_menu_head(5), (std::vector<std::string>{"열기...\tCtrl+O", "1 구작.zip  (" + b + ")",
                                                         "2 신작.zip  (" + a + ")", "---", first_item}));

  // The second recent set chosen with the pointer: opened between frames, it heads the list.
  ASSERT_NO_FATAL_FAILURE(open_file_menu());
  const MenuItemRect* second = drawn("2 신작.zip  (" + a + ")");
  ASSERT_NE(second, nullptr);
  click(centre(*second));
  EXPECT_EQ(play_.pending_command.load(), cmd::kRecentSetFirst + 1) << "carried out by the main loop";
  EXPECT_TRUE(play_.roms_dir != newer_.parent_path()) << "not while the frame is drawn";
  run_pending_command();
  EXPECT_EQ(play_.pending_command.load(), 0) << "one choice opens once";
  EXPECT_EQ(play_.settings.recent_sets, (std::vector<std::string>{newer, older}));
  EXPECT_EQ(play_.roms_dir, newer_.parent_path());
  EXPECT_EQ(recent_file_value(1), newer);
  for (int k = 0; k < 3; ++k) frame(kAway, false);
  EXPECT_FALSE(any_popup_open());
  EXPECT_EQ(file_menu_head(4), (std::vector<std::string>{"열기...\tCtrl+O", "1 신작.zip  (" + a + ")",
                                                         "2 구작.zip  (" + b + ")", "---"}));

  // Its number chooses one while the file menu is open: the old release's set.
  ASSERT_NO_FATAL_FAILURE(open_file_menu());
  ASSERT_TRUE(any_popup_open());
  press({SDLK_2});
  EXPECT_FALSE(any_popup_open()) << "the menu closes";
  EXPECT_EQ(play_.pending_command.load(), cmd::kRecentSetFirst + 1);
  run_pending_command();
  EXPECT_EQ(play_.loaded_release, Release::Old);
  EXPECT_EQ(play_.settings.recent_sets, (std::vector<std::string>{older, newer}));
  EXPECT_EQ(recent_file_value(2), newer);

  // A number with no recent set behind it chooses nothing.
  ASSERT_NO_FATAL_FAILURE(open_file_menu());
  press({SDLK_3});
  EXPECT_EQ(play_.pending_command.load(), 0);
}

TEST_F(OpenSetMenu, OpenItemStartsTheChooserWhichWalksFoldersAndPicksAnArchive) {
  // The ROM folder: sub-folders a and b, a text file that is not listed.
  std::ofstream(dir_ / "notes.txt") << "x";
  ASSERT_NO_FATAL_FAILURE(open_file_menu());
  const MenuItemRect* open = drawn("열기...\tCtrl+O");
  ASSERT_NE(open, nullptr);
  click(centre(*open));
  EXPECT_EQ(play_.pending_command.load(), cmd::kOpenSet);
  run_pending_command();
  frame(kAway, false);
  ASSERT_TRUE(view_->chooser.open);
  EXPECT_TRUE(any_popup_open()) << "the game waits while the chooser is open, as with a menu";
  EXPECT_EQ(view_->chooser.listing.folder, dir_.path);
  EXPECT_EQ(view_->chooser.labels, (std::vector<std::string>{"..", "a/", "b/"}));
  EXPECT_EQ(view_->chooser.title, "ROM 세트 열기###open-set");

  // Down to b/, Enter: into b, where the old set is; Backspace goes back up with b/ selected.
  press({SDLK_DOWN});
  press({SDLK_DOWN});
  EXPECT_EQ(view_->chooser.selected, 2);
  press({SDLK_RETURN});
  EXPECT_EQ(view_->chooser.listing.folder, older_.parent_path());
  EXPECT_EQ(view_->chooser.labels, (std::vector<std::string>{"..", "구작.zip"}));
  press({SDLK_BACKSPACE});
  EXPECT_EQ(view_->chooser.listing.folder, dir_.path);
  EXPECT_EQ(view_->chooser.selected, 2);
  // Keys typed faster than the frames all count, in order: up to a/, into it, back up, End.
  press({SDLK_UP, SDLK_RETURN, SDLK_BACKSPACE, SDLK_END});
  EXPECT_EQ(view_->chooser.listing.folder, dir_.path);
  EXPECT_EQ(view_->chooser.selected, 2);
  press({SDLK_PAGEUP});
  EXPECT_EQ(view_->chooser.selected, 0);
  // Escape cancels: nothing is opened, the menus and the game are free again.
  press({SDLK_ESCAPE});
  EXPECT_FALSE(view_->chooser.open);
  EXPECT_FALSE(any_popup_open());
  EXPECT_TRUE(view_->open_path.empty());

  // Again (Ctrl+O asks the same), starting in the ROM folder; a double click opens folder a and
  // picks its archive.
  play_.roms_dir = newer_.parent_path();
  request_set_chooser(*view_);
  frame(kAway, false);
  frame(kAway, false);
  ASSERT_EQ(view_->chooser.labels, (std::vector<std::string>{"..", "신작.zip"}));
  const ImVec2 list_row(ImGui::GetIO().DisplaySize.x / 2, 0.0f);
  // The archive's row: the chooser's list rows are one text line apart below the folder line.
  ImGuiWindow* child = nullptr;
  for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
    if (std::string(w->Name).find("##entries") != std::string::npos) child = w;
  }
  ASSERT_NE(child, nullptr);
  const float row = ImGui::GetTextLineHeightWithSpacing();
  const ImVec2 archive(list_row.x, child->Pos.y + child->WindowPadding.y + row * 1.5f);
  click(archive);
  frame(archive, true);  // the second click of a double click
  frame(archive, false);
  frame(kAway, false);
  EXPECT_FALSE(view_->chooser.open);
  EXPECT_EQ(view_->open_path, newer_);
  ASSERT_TRUE(run_open_request(host_, *view_));
  EXPECT_EQ(play_.settings.recent_sets, std::vector<std::string>{utf8_of(newer_)});
}

// Without a Korean font the item and the chooser speak English.
TEST_F(OpenSetMenu, EnglishTextsWithoutAKoreanFont) {
  close_view();
  const char* const no_fonts[] = {nullptr};
  open_view(no_fonts);
  ASSERT_FALSE(view_->korean_font);
  play_.settings.recent_sets = {utf8_of(older_)};
  frame(kAway, false);
  EXPECT_EQ(menu_.tree[0].label, "File");
  EXPECT_EQ(menu_.tree[0].children[0].label, "Open...\tCtrl+O");
  request_set_chooser(*view_);
  frame(kAway, false);
  EXPECT_EQ(view_->chooser.title, "Open ROM Set###open-set");
  EXPECT_EQ(view_->chooser.open_button, "Open");
  EXPECT_EQ(view_->chooser.cancel_button, "Cancel");
  // A ROM folder that is gone: the chooser starts at home.
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::is_directory(home)) {
    EXPECT_EQ(chooser_start_folder(dir_ / "gone"), fs::path(home));
  }
  EXPECT_EQ(english_fallback("이 폴더를 읽을 수 없습니다"), "This folder cannot be read");
}

}  // namespace
