// The menu bar as data: every popup, item and separator in order, with the command ids and the
// Korean labels (UTF-8) of the command table. Each platform builds its own menu from this one tree.
#pragma once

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

// The five top-level menus ("파일", "설정", "게임 설정", "치트", "도움말") with all their entries.
std::vector<MenuEntry> build_menu_tree();

// The label of an item without its accelerator text ("일시정지\tP" gives "일시정지").
std::string menu_label_text(const std::string& label);
// The accelerator text of an item ("일시정지\tP" gives "P"), empty when there is none.
std::string menu_label_shortcut(const std::string& label);
