// The menu bar as data: every popup, item and separator in order, with the command ids and the
// Korean labels (UTF-8) of the command table. Each platform builds its own menu from this one tree.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class MenuEntryKind : uint8_t { Item, Popup, Separator };

struct MenuEntry {
  MenuEntryKind kind = MenuEntryKind::Item;
  int id = 0;                       // command id of an item, 0 for popups and separators
  std::string label;                // UTF-8; "\t" separates the accelerator text of an item
  std::vector<MenuEntry> children;  // the entries of a popup, in order
};

// Number of coinage choices per coin slot.
inline constexpr int kCoinageCount = 15;
// Menu labels of the coinage choices, by item offset (ids 1700 + k and 1720 + k).
inline constexpr std::array<const char*, kCoinageCount> kCoinageLabels = {
    "4코인 / 1크레딧",        "3코인 / 1크레딧",        "2코인 / 1크레딧",
    "2코인 / 1크레딧 (5/3, 6/4)", "2코인 / 1크레딧 (4/3)", "1코인 / 1크레딧",
    "1코인 / 1크레딧 (2/3)",  "1코인 / 1크레딧 (4/5)",  "1코인 / 1크레딧 (5/6)",
    "2코인 / 3크레딧",        "1코인 / 2크레딧",        "1코인 / 3크레딧",
    "1코인 / 4크레딧",        "1코인 / 5크레딧",        "1코인 / 6크레딧"};
// The 4-bit DIP coinage code of each choice, by item offset (code 0 has no item).
inline constexpr std::array<uint8_t, kCoinageCount> kCoinageCodes = {7,  8, 9, 5,  4,  15, 1, 2,
                                                                     3,  6, 14, 13, 12, 11, 10};

// The five top-level menus ("파일", "설정", "게임 설정", "치트", "도움말") with all their entries.
std::vector<MenuEntry> build_menu_tree();

// The label of an item without its accelerator text ("일시정지\tP" gives "일시정지").
std::string menu_label_text(const std::string& label);
// The accelerator text of an item ("일시정지\tP" gives "P"), empty when there is none.
std::string menu_label_shortcut(const std::string& label);
