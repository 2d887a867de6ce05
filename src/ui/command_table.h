// The one table of menu commands: for every command id its Korean label, the setting and value
// its check mark reflects, and what it does. The menu tree takes its labels from here, and
// dispatch_command and the check marks of both menu bars go through it.
#pragma once

#include <cstdint>
#include <span>

#include "ui/cheats.h"
#include "ui/settings.h"

struct App;

// The setting (or loop state) a menu item reflects with its check mark.
enum class Setting : uint8_t {
  None,  // never checked
  Paused,
  Scale,
  Fullscreen,
  Renderer,
  Filter,
  Scanline,
  LoadedRelease,
  Sound,
  Rewind,
  RunAhead,
  StateSlot,
  CheatsEnabled,
  InfiniteTime,
  InfiniteEnergy,
  InfinitePills,
  InfiniteMoney,
  InfiniteGauntlet,
  InfiniteHelmet,
  InfiniteBoots,
  InfiniteSubPower,
  AlwaysKey,
  Sword,
  BellCrystal,
  Shield,
  Armor,
  Boots,
  CoinA,
  CoinB,
  Cabinet,
  DemoSound,
  Lives,
  Bonus,
  Difficulty,
  TestMode,
  FastForward,  // the menu's fast-forward toggle
};

struct Command;

// What a command does; it gets its own row for the setting and value.
using CommandAction = void (*)(App& app, const Command& command);

// One menu command.
struct Command {
  int id = 0;                      // the id the menu item sends
  const char* label = "";          // Korean (UTF-8); "\t" separates the accelerator text
  Setting setting = Setting::None;  // what the check mark reflects
  int value = 0;                   // checked while the setting has this value; also the argument
  CommandAction action = nullptr;
};

// The state the check marks are read from.
struct CheckSource {
  const Settings& settings;
  bool paused;
  Release loaded_release;
  bool fast_forward = false;  // the fast-forward toggle is on
};

// Every command of the menu bar, in id order.
std::span<const Command> command_table();
// The row of one command id; null when the id is no command.
const Command* find_command(int id);
// The current value of a setting as the table's rows compare it (0 or 1 for on/off settings).
int setting_value(const CheckSource& source, Setting setting);
// Whether the check mark of the row is set for this state.
bool command_checked(const Command& command, const CheckSource& source);
// Where the value of a DIP setting lies: its bank, the mask of its bits and their shift.
struct DipField {
  DipBank bank = DipBank::A;
  uint8_t mask = 0;
  int shift = 0;
};

// The bits of a DIP setting (Cabinet ... TestMode, CoinA, CoinB); a zero mask for any other.
DipField dip_field(Setting setting);
// The field of an on/off cheat setting (CheatsEnabled ... AlwaysKey); null for any other.
bool Settings::*cheat_flag_field(Setting setting);
// The field of a cheat selection setting (Sword ... Boots); null for any other.
int Settings::*cheat_choice_field(Setting setting);
