// The desktop program's menus for the page: the menu tree of the command table as JSON, the
// check marks, and the commands the machine carries out itself (DIP switches and cheats).
#pragma once

#include <string>

#include "hosts/web/web_machine.h"

// The menu tree as JSON: [{"label":..,"children":[{"id":..,"label":..,"key":..,"setting":..,
// "value":..},{"separator":true},..]},..]; labels in English when english is set.
std::string web_menu_json(bool english);
// Whether the item id is checked now (paused: the page's pause state).
bool web_command_checked(const WebMachine& machine, int id, bool paused);
// Carries out a DIP switch or cheat command; false when id is none of them (the page's own).
bool web_game_command(WebMachine& machine, int id);
