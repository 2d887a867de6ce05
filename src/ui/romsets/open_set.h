// Opening a ROM set archive chosen by the player while the game runs (the file dialog, the list
// of recent sets, a file dropped onto the window).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/menus/menu_ids.h"

struct Play;

// Ids of the file menu's own items, the same in every host.
inline constexpr int kOpenSetItem = cmd::kOpenSet;               // 열기...
inline constexpr int kRecentSetItemFirst = cmd::kRecentSetFirst;  // the recent sets, newest first

// Loads the archive (as the release running now, else the other one). On success the board
// restarts with it, its folder becomes the ROM folder, the DIP switches and cheats are applied
// again, it heads the recent sets and the settings are saved; on failure the running game stays
// as it was and an error box says why. True when the set was loaded.
bool open_rom_archive(Play& play, const std::filesystem::path& archive);
// Puts a path (UTF-8) at the head of the recent list, without repeats, at most kRecentSetCount.
void remember_recent_set(std::vector<std::string>& recent, const std::string& path);
// Which recent set (0 = newest) the item id stands for; -1 when it is not one of them.
int recent_set_index(int id);
// Whether id is "열기..." or one of the recent sets.
bool is_open_item(int id);
// The label of recent set number index (0 = newest): "1 vtrnkod.zip  (/home/me/roms)"; the number
// is the item's key in the open menu.
std::string recent_set_label(size_t index, const std::string& utf8_path);
