// The rows of the game's tables by the names the tests use: a cheat by its settings key, a DIP
// setting's menu item by its option key and choice label.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "game/game_settings.h"
#include "ui/menus/menu_ids.h"

// The on/off cheat with this settings key ("InfiniteTime") in the settings.
inline bool& cheat_flag(GameSettings& settings, const char* key) {
  const int row = cheat_flag_index(key);
  if (row < 0) std::abort();  // a test names a cheat the table does not have
  return settings.cheat_flags[static_cast<std::size_t>(row)];
}
inline bool cheat_flag(const GameSettings& settings, const char* key) {
  return cheat_flag(const_cast<GameSettings&>(settings), key);
}

// The value of the cheat selection with this settings key ("Sword") in the settings.
inline int& cheat_choice(GameSettings& settings, const char* key) {
  const int row = cheat_selection_index(key);
  if (row < 0) std::abort();
  return settings.cheat_choices[static_cast<std::size_t>(row)];
}
inline int cheat_choice(const GameSettings& settings, const char* key) {
  return cheat_choice(const_cast<GameSettings&>(settings), key);
}

// The menu id of the choice labelled korean of the DIP setting with this option key.
inline int dip_item(std::string_view option, std::string_view korean) {
  for (std::size_t row = 0; row < kDipSettingCount; ++row) {
    if (kDipSettings[row].option != option) continue;
    for (std::size_t k = 0; k < kDipSettings[row].choices.size(); ++k) {
      if (kDipSettings[row].choices[k].label.korean == korean) return cmd::dip_choice_id(row, k);
    }
  }
  std::abort();
}
