// The one table of menu commands: for every command id its Korean label, the setting and value
// its check mark reflects, and what it does. The menu tree takes its labels from here, and
// dispatch_command and the check marks of both menu bars go through it.
#pragma once

#include <cstdint>
#include <span>

#include "game/cheats.h"
#include "game/game_options.h"
#include "ui/settings/settings.h"

struct App;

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
