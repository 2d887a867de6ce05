// Finding the rows of the game's cheats by their settings keys.
#include "game/game_settings.h"

#include <string_view>

int cheat_flag_index(const char* key) {
  for (std::size_t i = 0; i < kCheatFlagCount; ++i) {
    if (std::string_view(kCheatFlags[i].key) == key) return static_cast<int>(i);
  }
  return -1;
}

int cheat_selection_index(const char* key) {
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) {
    if (std::string_view(kCheatSelections[i].key) == key) return static_cast<int>(i);
  }
  return -1;
}
