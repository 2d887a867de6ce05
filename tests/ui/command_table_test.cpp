// The command table against the menu tree it labels, and every row's action against its own
// check mark.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "support/menu_fixture.h"
#include "ui/menus/command_table.h"
#include "ui/menus/commands.h"
#include "ui/menus/menu_tree.h"
#include "ui/keys/hot_keys.h"
#include "ui/menus/menu_ids.h"

namespace {

void collect_items(const std::vector<MenuEntry>& entries, std::map<int, std::vector<std::string>>& out) {
  for (const MenuEntry& e : entries) {
    if (e.kind == MenuEntryKind::Popup) collect_items(e.children, out);
    if (e.kind == MenuEntryKind::Item) out[e.id].push_back(e.label);
  }
}

TEST(CommandTable, EveryRowIsOneItemOfTheMenuWithItsLabelAndEveryItemIsARow) {
  std::map<int, std::vector<std::string>> items;
  collect_items(build_menu_tree(), items);
  for (const Command& c : command_table()) {
    if (c.place != CommandPlace::menu_tree) continue;  // the file menus' heads and the hot keys: below
    ASSERT_EQ(items.count(c.id), 1u) << "no menu item for command " << c.id;
    ASSERT_EQ(items[c.id].size(), 1u) << "command " << c.id << " appears more than once";
    EXPECT_EQ(items[c.id][0], c.label) << c.id;
    EXPECT_NE(c.action, nullptr) << c.id;
    items.erase(c.id);
  }
  for (const auto& [id, labels] : items) ADD_FAILURE() << "menu item " << id << " has no command";
}

// The rows outside the shared tree: 열기... and the recent sets that each program puts at the head
// of its file menu, and the commands only a hot key (or a dropped file) gives, each of them
// bound to a hot key.
TEST(CommandTable, RowsOutsideTheTreeAreTheFileMenusHeadsAndTheHotKeys) {
  std::map<int, std::vector<std::string>> items;
  collect_items(build_menu_tree(), items);
  std::vector<int> heads;
  for (const Command& c : command_table()) {
    if (c.place == CommandPlace::menu_tree) continue;
    EXPECT_EQ(items.count(c.id), 0u) << c.id;
    EXPECT_NE(c.action, nullptr) << c.id;
    if (c.place == CommandPlace::file_head) {
      heads.push_back(c.id);
      continue;
    }
    bool bound = c.id == cmd::kDroppedSet;
    for (const HotKey& hot : hot_key_table()) bound = bound || hot.command == c.id;
    EXPECT_TRUE(bound) << "command " << c.id << " is given by no hot key";
  }
  EXPECT_EQ(heads, (std::vector<int>{cmd::kOpenSet, cmd::kRecentSetFirst, cmd::kRecentSetFirst + 1,
                                     cmd::kRecentSetFirst + 2, cmd::kRecentSetFirst + 3, cmd::kRecentSetFirst + 4}));
  // Every hot key that is pressed gives a command of the table.
  for (const HotKey& hot : hot_key_table()) {
    if (hot.use == HotKeyUse::press) {
      EXPECT_NE(find_command(hot.command), nullptr) << hot.name;
    }
  }
}

TEST(CommandTable, FindsRowsByIdAndNothingElse) {
  for (const Command& c : command_table()) EXPECT_EQ(find_command(c.id), &c);
  EXPECT_EQ(find_command(0), nullptr);
  EXPECT_EQ(find_command(1000), nullptr);
  EXPECT_EQ(find_command(1903), nullptr);
}

// Rows whose action gives their setting the row's value: after the command exactly this row of
// the setting is checked.
bool is_choice(Setting s) {
  switch (s) {
    case Setting::Scale: case Setting::Filter: case Setting::Scanline: case Setting::RunAhead:
    case Setting::StateSlot: case Setting::CheatSelection: case Setting::Dip:
      return true;
    default:
      return false;
  }
}

// On/off rows that the command flips without a window or sound device.
bool is_plain_toggle(Setting s) {
  return s == Setting::Rewind || s == Setting::Paused ||
         s == Setting::CheatsEnabled || s == Setting::Cheat;
}

class CommandRows : public MenuFixture {};

TEST_F(CommandRows, EachChoiceChecksItsOwnRowAndNoOtherOfItsSetting) {
  int tried = 0;
  for (const Command& c : command_table()) {
    if (!is_choice(c.setting)) continue;
    dispatch_command(play_, c.id);
    ++tried;
    for (const Command& other : command_table()) {
      if (!same_setting(other, c)) continue;
      EXPECT_EQ(menu_.checks.checked(other.id), other.id == c.id)
          << "after command " << c.id << ", item " << other.id;
    }
  }
  EXPECT_EQ(tried, 94);
}

TEST_F(CommandRows, EachToggleFlipsItsCheckMarkAndBack) {
  int tried = 0;
  for (const Command& c : command_table()) {
    if (!is_plain_toggle(c.setting)) continue;
    refresh_menu_checks(play_);
    const bool before = menu_.checks.checked(c.id);
    dispatch_command(play_, c.id);
    EXPECT_EQ(menu_.checks.checked(c.id), !before) << c.id;
    dispatch_command(play_, c.id);
    EXPECT_EQ(menu_.checks.checked(c.id), before) << c.id;
    ++tried;
  }
  EXPECT_EQ(tried, 12);
}

}  // namespace
