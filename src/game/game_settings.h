// The player's choices about the game itself, shared by the desktop programs (which keep them in
// their settings file) and the libretro core (which takes them from its options): the release,
// the input wiring, the DIP switches and the cheats.
#pragma once

#include <array>
#include <cstdint>

#include "board/release.h"
#include "game/game_options.h"
#include "game/input_config.h"

// Every cheat selection off (-1, its first choice).
constexpr std::array<int, kCheatSelectionCount> no_cheat_selections() {
  std::array<int, kCheatSelectionCount> values{};
  for (int& value : values) value = -1;
  return values;
}

struct GameSettings {
  Release rom_release = Release::New;  // the release chosen in the menu
  InputConfig input;
  uint8_t dip_a = kDefaultDipA;
  uint8_t dip_b = kDefaultDipB;
  bool cheats_enabled = false;
  std::array<bool, kCheatFlagCount> cheat_flags{};                        // by row of kCheatFlags
  std::array<int, kCheatSelectionCount> cheat_choices = no_cheat_selections();  // values, by row of kCheatSelections
};

// The row index of the on/off cheat with this settings key; -1 when there is none.
int cheat_flag_index(const char* key);
// The row index of the cheat selection with this settings key; -1 when there is none.
int cheat_selection_index(const char* key);
