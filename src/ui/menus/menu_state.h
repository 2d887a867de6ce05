// The menu bar's platform-free state: the menu tree, the check marks as last refreshed, the key
// configuration window's state. Play::menu points to it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "board/release.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_tree.h"

struct Play;
struct Settings;
// What a shell keeps behind its menus (windows, fonts, renderer backends): each shell derives its
// own record from this one (ImGuiMenuView on Linux, Win32MenuView on Windows) and owns it.
struct MenuView {};

// Check marks by command id, as set by the last refresh_menu_checks.
struct MenuChecks {
  std::array<bool, cmd::kLastId - cmd::kFirstId + 1> marks{};

  // Whether the item with this id is checked (false for ids outside the menu's range).
  bool checked(int id) const;
  // Sets or clears the mark of one id (ids outside the range are ignored).
  void set(int id, bool on);
};

struct MenuState {
  std::vector<MenuEntry> tree = build_menu_tree();
  MenuChecks checks;
  KeyConfigState key_config;
  MenuView* view = nullptr;            // owned by the shell; null without a display
  bool english_labels = false;         // labels are shown in their English fallback (no Hangul font)
};

// Whether the check-mark rule of item id holds for these settings and loop state.
bool menu_item_checked(const Settings& settings, bool paused, Release loaded_release, int id);
// Evaluates the rule of every item into checks.
void compute_menu_checks(MenuChecks& checks, const Settings& settings, bool paused,
                         Release loaded_release, bool fast_forward = false);
// Stores a command id in the pending-command slot, replacing one not yet taken.
void post_command(Play& play, int id);
