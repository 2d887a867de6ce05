// The one table of menu commands: for every command id its Korean label, the setting and value
// its check mark reflects, and what it does. The menu tree takes its labels from here, and
// dispatch_command and the check marks of both menu bars go through it.
#pragma once

#include <cstdint>
#include <span>

#include "board/release.h"
#include "ui/settings/settings.h"

struct Play;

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
  PauseOnFocusLoss,
  DeveloperMode,
  RunAhead,
  StateSlot,
  CheatsEnabled,
  Cheat,           // an on/off cheat: the row of kCheatFlags
  CheatSelection,  // a cheat selection: the row of kCheatSelections
  Dip,             // a DIP-switch setting: the row of kDipSettings
  FastForward,     // the menu's fast-forward toggle
};

struct Command;

// What a command does; it gets its own row for the setting and value.
using CommandAction = void (*)(Play& play, const Command& command);

// Where a command is given.
enum class CommandPlace : uint8_t {
  menu_tree,  // an item of the shared menu tree
  file_head,  // one of the items each program puts at the head of its file menu (열기..., recent sets)
  hot_key,    // only a hot key (or a dropped file) gives it
};

// Whether a replay refuses the command (it would make the board differ from its recording).
enum class ReplayGuard : uint8_t { allowed, refused };

// One command.
struct Command {
  int id = 0;                      // the id the menu item or hot key sends
  const char* label = "";          // Korean (UTF-8); "\t" separates the accelerator text
  Setting setting = Setting::None;  // what the check mark reflects
  int value = 0;                   // checked while the setting has this value; also the argument
  CommandAction action = nullptr;
  uint8_t row = 0;                 // which row of the game's table (Cheat, CheatSelection, Dip)
  CommandPlace place = CommandPlace::menu_tree;
  ReplayGuard guard = ReplayGuard::allowed;  // reset, DIP switches, cheats, state loads, ROM sets
};

// Whether two rows reflect the same setting (for the game's settings: the same row of its table).
inline bool same_setting(const Command& a, const Command& b) { return a.setting == b.setting && a.row == b.row; }

// The state the check marks are read from.
struct CheckSource {
  const Settings& settings;
  bool paused;
  Release loaded_release;
  bool fast_forward = false;  // the fast-forward toggle is on
};

// Every command of the menu bar, the file menus' heads and the hot keys, in id order.
std::span<const Command> command_table();
// The row of one command id; null when the id is no command.
const Command* find_command(int id);
// The current value of a setting (and row of the game's tables) as the table's rows compare it
// (0 or 1 for on/off settings).
int setting_value(const CheckSource& source, Setting setting, uint8_t row = 0);
// Whether the check mark of the row is set for this state.
bool command_checked(const Command& command, const CheckSource& source);
