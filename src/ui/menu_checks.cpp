/*
 * Works out which menu items carry a check mark from the settings, the pause state and the loaded
 * set. menu_item_checked decides for one id, compute_menu_checks stores the answer for the whole
 * id range in MenuChecks, and refresh_menu_checks does this for the app's menu. The marks are
 * stored copies, so they must be refreshed after a setting changes. Two small helpers show message
 * boxes and post a command id for later.
 */
#include <algorithm>

#include "ui/app_state.h"
#include "ui/commands.h"
#include "ui/menu_state.h"
#include "ui/settings.h"

namespace {

// Selections whose off item is id `off` and whose items after it stand for these values.
bool selection_checked(int value, int off_id, std::initializer_list<int> values, int id) {
  // Any negative value means off. Otherwise the items count up from off_id + 1 in the order of the
  // list: with off_id 1550 and values 0, 7, 8, 9, 10, item 1552 is checked when the value is 7.
  if (id == off_id) return value < 0;
  int item = off_id + 1;
  for (int v : values) {
    if (id == item++) return value == v;
  }
  return false;
}

bool cheat_flag(const Settings& s, int id) {
  switch (id) {
    case 1502: return s.infinite_time;
    case 1503: return s.infinite_energy;
    case 1504: return s.infinite_pills;
    case 1505: return s.infinite_money;
    case 1506: return s.infinite_gauntlet;
    case 1507: return s.infinite_helmet;
    case 1508: return s.infinite_boots;
    case 1509: return s.infinite_sub_power;
    case 1510: return s.always_key;
    default: return false;
  }
}

}  // namespace

// Ids outside the command range read as unchecked, and set ignores them, so neither method indexes
// outside marks.
bool MenuChecks::checked(int id) const {
  if (id < cmd::kFirstId || id > cmd::kLastId) return false;
  return marks[static_cast<size_t>(id - cmd::kFirstId)];
}

void MenuChecks::set(int id, bool on) {
  if (id < cmd::kFirstId || id > cmd::kLastId) return;
  marks[static_cast<size_t>(id - cmd::kFirstId)] = on;
}

// Only reads its arguments. The id ranges are tested first, then the switch handles single ids; an
// id that matches neither is unchecked.
bool menu_item_checked(const Settings& s, bool paused, bool loaded_old_set, int id) {
  const int a = s.dip_a;
  const int b = s.dip_b;
  if (id >= cmd::kCoinAFirst && id < cmd::kCoinAFirst + kCoinageCount) {
    // The low four bits of dip_b hold coinage A and the high four coinage B. An item's position
    // picks its code from kCoinageCodes, so the menu order must follow that table.
    return (b & 0x0F) == kCoinageCodes[static_cast<size_t>(id - cmd::kCoinAFirst)];
  }
  if (id >= cmd::kCoinBFirst && id < cmd::kCoinBFirst + kCoinageCount) {
    return ((b >> 4) & 0x0F) == kCoinageCodes[static_cast<size_t>(id - cmd::kCoinBFirst)];
  }
  if (id >= cmd::kCheatFlagFirst && id <= cmd::kCheatFlagLast) return cheat_flag(s, id);
  // The scale is the id less 1100, so 1103 is checked at scale 3.
  if (id >= 1101 && id <= 1104) return s.scale == id - 1100;
  if (id >= cmd::kStateSelectFirst && id < cmd::kStateSelectFirst + kStateSlotCount) {
    return s.playback.slot == id - cmd::kStateSelectFirst;
  }
  if (id == cmd::kRewindEnabled) return s.playback.rewind;
  if (id >= cmd::kRunAheadFirst && id <= cmd::kRunAheadFirst + 2) return s.playback.run_ahead == id - cmd::kRunAheadFirst;
  // Each range must be exactly the off item plus one id per listed value. The sword list has no 0,
  // so a sword value of 0 checks none of its items, while the shield, armor and boots lists have
  // an item for 0.
  if (id >= 1530 && id <= 1535) return selection_checked(s.sword, 1530, {1, 2, 3, 4, 5}, id);
  if (id >= 1540 && id <= 1542) return selection_checked(s.bell_crystal, 1540, {5, 6}, id);
  if (id >= 1550 && id <= 1555) return selection_checked(s.shield, 1550, {0, 7, 8, 9, 10}, id);
  if (id >= 1560 && id <= 1566) {
    return selection_checked(s.armor, 1560, {0, 11, 12, 13, 14, 15}, id);
  }
  if (id >= 1570 && id <= 1575) {
    return selection_checked(s.boots_select, 1570, {0, 16, 17, 18, 19}, id);
  }
  switch (id) {
    case cmd::kPause: return paused;
    case cmd::kFullscreen: return s.fullscreen;
    case cmd::kRendererSoftware: return s.renderer == 0;
    case cmd::kRendererOpenGL: return s.renderer == 1;
    case cmd::kFilterNearest: return s.filter == 0;
    case cmd::kFilterBilinear: return s.filter == 1;
    // Scanline values are compared exactly, so a value other than 0, 25 or 50 leaves all three
    // items unchecked.
    case cmd::kScanlineOff: return s.scanline == 0;
    case cmd::kScanline25: return s.scanline == 25;
    case cmd::kScanline50: return s.scanline == 50;
    case cmd::kRomNew: return !loaded_old_set;
    case cmd::kRomOld: return loaded_old_set;
    case cmd::kSound: return s.sound_enabled;
    case cmd::kCheatsEnabled: return s.cheats_enabled;
    // From here on the items read the bits of dip_a. With 0x34, the checked ones are upright
    // cabinet, demo sound off, 3 lives, low bonus, easy difficulty and test mode on.
    case cmd::kCabinetUpright: return (a & 0x01) == 0;
    case cmd::kCabinetCocktail: return (a & 0x01) != 0;
    case cmd::kDemoSoundOff: return (a & 0x02) == 0;
    case cmd::kDemoSoundOn: return (a & 0x02) != 0;
    // Two bits select the lives, and their codes do not rise with the number: 0x04 is 3, 0x0C is
    // 4, 0x08 is 5 and 0x00 is free play. Exactly one of the four items is checked.
    case cmd::kLives3: return (a & 0x0C) == 0x04;
    case cmd::kLives4: return (a & 0x0C) == 0x0C;
    case cmd::kLives5: return (a & 0x0C) == 0x08;
    case cmd::kFreePlay: return (a & 0x0C) == 0x00;
    // For bonus, difficulty and test mode, a set bit means low, easy and off.
    case cmd::kBonusLow: return (a & 0x10) != 0;
    case cmd::kBonusHigh: return (a & 0x10) == 0;
    case cmd::kDifficultyEasy: return (a & 0x20) != 0;
    case cmd::kDifficultyHard: return (a & 0x20) == 0;
    case cmd::kTestModeOff: return (a & 0x40) != 0;
    case cmd::kTestModeOn: return (a & 0x40) == 0;
    default: return false;
  }
}

void compute_menu_checks(MenuChecks& checks, const Settings& settings, bool paused,
                         bool loaded_old_set) {
  // Visits every id in the range, also those that never carry a mark, so no old mark survives a
  // refresh.
  for (int id = cmd::kFirstId; id <= cmd::kLastId; ++id) {
    checks.set(id, menu_item_checked(settings, paused, loaded_old_set, id));
  }
}

void refresh_menu_checks(App& app) {
  if (app.menu == nullptr) return;
  compute_menu_checks(app.menu->checks, app.settings, app.paused, app.loaded_old_set);
}

void show_message_box(App& app, const std::string& caption, const std::string& text,
                      MessageStyle style) {
  // A message_box function set on the menu takes the place of the platform's box; without a menu
  // or such a function the platform shows it.
  if (app.menu != nullptr && app.menu->message_box != nullptr) {
    app.menu->message_box(app, caption, text, style);
    return;
  }
  platform_message_box(app, caption, text, style);
}

// There is room for one command: posting another before the first has been taken replaces it.
void post_command(App& app, int id) { app.pending_command.store(id); }
