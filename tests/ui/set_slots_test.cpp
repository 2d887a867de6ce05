// State slots and screenshots belong to the ROM set archive that made them: two sets of the same
// release never share a slot file or a screenshot name, and the slots named after the release
// (as older versions wrote them) are still read by the set that wrote them.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "board/save_state.h"
#include "romset/rom_set.h"
#include "support/menu_fixture.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_tree.h"
#include "ui/playback/playback.h"
#include "ui/playback/state_files.h"
#include "ui/run/actions.h"

namespace {

std::vector<char> bytes_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SetSlots : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    play_.settings.sound_enabled = false;
    use_set("vtrndk.zip", 0x11);
  }
  // Runs the archive name as a set whose first program byte is marker (so sets differ in identity).
  void use_set(const std::string& archive, uint8_t marker) {
    Board& board = session_->board_for_loading();
    board.program_rom[0] = marker;
    session_->rom_set_changed(rom_set_identity(board, Release::New));
    play_.loaded_release = Release::New;
    play_.loaded_archive = dir_ / archive;
  }
  std::filesystem::path slot(const std::string& name) const { return dir_ / name; }
  std::string newest_notice() const {
    const NoticeBoard& n = play_.notices;
    return n.timed_count == 0 ? std::string() : n.timed[static_cast<size_t>(n.timed_count - 1)].text;
  }
};

TEST_F(SetSlots, TwoSetsOfOneReleaseKeepTheirOwnSlots) {
  save_state_slot(play_, 4);
  ASSERT_TRUE(std::filesystem::exists(slot("vtrndk-4.sta")));
  const std::vector<char> demo_slot = bytes_of(slot("vtrndk-4.sta"));

  use_set("vtrntest.zip", 0x22);
  EXPECT_EQ(slot_read_path(play_, 4), slot("vtrntest-4.sta")) << "another set's slot is not this set's";
  load_state_slot(play_, 4);
  EXPECT_EQ(newest_notice(), "상태 4: 비어 있음");
  save_state_slot(play_, 4);
  EXPECT_TRUE(std::filesystem::exists(slot("vtrntest-4.sta")));
  EXPECT_EQ(bytes_of(slot("vtrndk-4.sta")), demo_slot) << "the demo's slot 4 was overwritten";

  // Each set loads its own slot 4.
  load_state_slot(play_, 4);
  EXPECT_EQ(newest_notice(), "상태 4 불러옴");
  use_set("vtrndk.zip", 0x11);
  load_state_slot(play_, 4);
  EXPECT_EQ(newest_notice(), "상태 4 불러옴");
}

TEST_F(SetSlots, SlotsNamedAfterTheReleaseAreReadByTheSetThatWroteThem) {
  // An older version named every new-release slot "vtrndk-N.sta", whatever the archive was called.
  use_set("vtrndk.zip", 0x33);
  save_state_slot(play_, 2);
  const std::vector<char> old_slot = bytes_of(slot("vtrndk-2.sta"));

  struct Case {
    const char* archive;
    uint8_t marker;
    bool reads_the_old_file;
  };
  const Case cases[] = {
      {"mydump.zip", 0x33, true},   // the set that wrote it, under its own archive name
      {"other.zip", 0x44, false},   // a different set: the old file is none of its business
      {"MyDump.ZIP", 0x33, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.archive);
    use_set(c.archive, c.marker);
    const std::string own = std::filesystem::path(c.archive).stem().string() + "-2.sta";
    EXPECT_EQ(slot_read_path(play_, 2), c.reads_the_old_file ? slot("vtrndk-2.sta") : slot(own));
    load_state_slot(play_, 2);
    EXPECT_EQ(newest_notice(), c.reads_the_old_file ? "상태 2 불러옴" : "상태 2: 비어 있음");
  }

  // Saving writes the set's own file; the old one stays as it was, and the own file is read from now on.
  use_set("mydump.zip", 0x33);
  save_state_slot(play_, 2);
  EXPECT_TRUE(std::filesystem::exists(slot("mydump-2.sta")));
  EXPECT_EQ(bytes_of(slot("vtrndk-2.sta")), old_slot);
  EXPECT_EQ(slot_read_path(play_, 2), slot("mydump-2.sta"));
}

// The label of slot's load item in the file menu.
std::string load_label(const std::vector<MenuEntry>& entries, int slot) {
  for (const MenuEntry& e : entries) {
    if (e.id == cmd::kStateLoadFirst + slot) return e.label;
    const std::string inside = load_label(e.children, slot);
    if (!inside.empty()) return inside;
  }
  return {};
}

TEST_F(SetSlots, AFailedLoadMarksTheSlotDamagedAtOnce) {
  menu_.tree = build_menu_tree();
  struct Case {
    const char* what;
    int slot;
    std::function<void(const std::filesystem::path&)> spoil;  // after the labels were made
  };
  const Case cases[] = {
      {"overwritten with other bytes", 3,
       [](const std::filesystem::path& path) {
         std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(4000, 'x');
       }},
      {"a state of another set put in its place", 5,
       [this](const std::filesystem::path& path) {
         use_set("vtrndk.zip", 0x77);
         save_state_slot(play_, 9);
         std::filesystem::rename(slot("vtrndk-9.sta"), path);
         use_set("vtrndk.zip", 0x11);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    save_state_slot(play_, c.slot);
    const std::string filled = load_label(menu_.tree, c.slot);
    ASSERT_EQ(filled.find("손상됨"), std::string::npos) << filled;
    c.spoil(slot("vtrndk-" + std::to_string(c.slot) + ".sta"));
    load_state_slot(play_, c.slot);
    EXPECT_NE(newest_notice().find("불러오기 실패"), std::string::npos) << newest_notice();
    EXPECT_EQ(load_label(menu_.tree, c.slot), "슬롯 " + std::to_string(c.slot) + "  (손상됨)");
    // Saved again, the slot is a good one.
    save_state_slot(play_, c.slot);
    EXPECT_EQ(load_label(menu_.tree, c.slot).find("손상됨"), std::string::npos);
  }
}

TEST_F(SetSlots, ScreenshotsAreNamedAfterTheArchive) {
  play_.screenshots_folder = dir_ / "shots";
  use_set("vtrntest.zip", 0x55);
  save_screenshot(play_);
  use_set("vtrndk.zip", 0x11);
  save_screenshot(play_);
  play_.loaded_archive.clear();  // nothing known: the release's name
  play_.loaded_release = Release::Old;
  save_screenshot(play_);
  std::vector<std::string> prefixes;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / "shots")) {
    const std::string name = entry.path().filename().string();
    prefixes.push_back(name.substr(0, name.find('_')));
  }
  std::sort(prefixes.begin(), prefixes.end());
  EXPECT_EQ(prefixes, (std::vector<std::string>{"vtrndk", "vtrnkod", "vtrntest"}));
}

}  // namespace
