// The "치트" and "게임 설정" menu commands.
#include <initializer_list>

#include "board/board.h"
#include "ui/app_state.h"
#include "ui/cheats.h"
#include "ui/commands.h"
#include "ui/menu_ids.h"
#include "ui/menu_tree.h"

namespace {

// After a cheat setting changed: write the cheats at once so the change shows while paused.
void cheat_follow_up(App& app) {
  // Without a session there is nothing to write to, and with cheats_enabled off the new setting is
  // only stored.
  if (app.session != nullptr && app.settings.cheats_enabled) apply_cheats(app.settings, *app.session);
}

// Points into the given Settings, so the caller flips the stored field itself; null tells
// dispatch_cheat_command that the id is no toggle.
bool* cheat_flag(Settings& s, int id) {
  switch (id) {
    case 1501: return &s.cheats_enabled;
    case 1502: return &s.infinite_time;
    case 1503: return &s.infinite_energy;
    case 1504: return &s.infinite_pills;
    case 1505: return &s.infinite_money;
    case 1506: return &s.infinite_gauntlet;
    case 1507: return &s.infinite_helmet;
    case 1508: return &s.infinite_boots;
    case 1509: return &s.infinite_sub_power;
    case 1510: return &s.always_key;
    default: return nullptr;
  }
}

// A selection popup: item off_id + k sets the value at offset k of values.
bool choose(App& app, int id, int off_id, int& field, std::initializer_list<int> values) {
  // The list size sets the upper bound: the six shield values accept kShieldOff to kShieldOff + 5,
  // and kShieldOff + 2 picks 7. An id outside leaves the field untouched and saves nothing.
  if (id < off_id || id >= off_id + static_cast<int>(values.size())) return false;
  field = values.begin()[id - off_id];
  app.settings.save();
  cheat_follow_up(app);
  return true;
}

// The value lies within the mask, already in its final bit position, so an entry can go to
// set_dip_bits as it is.
struct DipChoice {
  int id;
  uint8_t mask;
  uint8_t value;
};

// The "게임 설정" items that set bits of DIP bank A.
constexpr DipChoice kDipAChoices[] = {
    {cmd::kCabinetUpright, 0x01, 0x00}, {cmd::kCabinetCocktail, 0x01, 0x01},
    {cmd::kDemoSoundOff, 0x02, 0x00},   {cmd::kDemoSoundOn, 0x02, 0x02},
    {cmd::kLives3, 0x0C, 0x04},         {cmd::kLives4, 0x0C, 0x0C},
    {cmd::kLives5, 0x0C, 0x08},         {cmd::kFreePlay, 0x0C, 0x00},
    {cmd::kBonusLow, 0x10, 0x10},       {cmd::kBonusHigh, 0x10, 0x00},
    {cmd::kDifficultyEasy, 0x20, 0x20}, {cmd::kDifficultyHard, 0x20, 0x00},
    {cmd::kTestModeOff, 0x40, 0x40},    {cmd::kTestModeOn, 0x40, 0x00},
};

}  // namespace

bool dispatch_cheat_command(App& app, int id) {
  Settings& s = app.settings;
  if (bool* flag = cheat_flag(s, id)) {
    *flag = !*flag;
    s.save();
    cheat_follow_up(app);
    return true;
  }
  if (id >= cmd::kSubPowerFirst && id <= cmd::kSubPowerLast) {
    // The item offset is added to 0x14, so the third sub power (offset 2) writes 0x16.
    poke_now(s, app.session, 0xC227, static_cast<uint8_t>(0x14 + (id - cmd::kSubPowerFirst)));
    return true;
  }
  if (id == cmd::kGetKeyNow) {
    poke_now(s, app.session, 0xC215, 0x01);
    return true;
  }
  // Evaluation stops at the first list that takes the id; if none does, false lets it go on to the
  // DIP handler. Each list is -1 plus the values of the matching selection in command_table.cpp,
  // and the order must agree, or the check mark would land on another item than the one chosen.
  return choose(app, id, cmd::kSwordOff, s.sword, {-1, 1, 2, 3, 4, 5}) ||
         choose(app, id, cmd::kBellCrystalOff, s.bell_crystal, {-1, 5, 6}) ||
         choose(app, id, cmd::kShieldOff, s.shield, {-1, 0, 7, 8, 9, 10}) ||
         choose(app, id, cmd::kArmorOff, s.armor, {-1, 0, 11, 12, 13, 14, 15}) ||
         choose(app, id, cmd::kBootsOff, s.boots_select, {-1, 0, 16, 17, 18, 19});
}

bool dispatch_dip_command(App& app, int id) {
  if (id >= cmd::kCoinAFirst && id < cmd::kCoinAFirst + kCoinageCount) {
    set_dip_bits(app.settings, app.session, DipBank::B, 0x0F,
                 kCoinageCodes[static_cast<size_t>(id - cmd::kCoinAFirst)]);
    return true;
  }
  if (id >= cmd::kCoinBFirst && id < cmd::kCoinBFirst + kCoinageCount) {
    // CoinB occupies the high four bits, so a code of 0x07 becomes 0x70.
    set_dip_bits(app.settings, app.session, DipBank::B, 0xF0,
                 static_cast<uint8_t>(kCoinageCodes[static_cast<size_t>(id - cmd::kCoinBFirst)]
                                      << 4));
    return true;
  }
  for (const DipChoice& choice : kDipAChoices) {
    if (choice.id == id) {
      set_dip_bits(app.settings, app.session, DipBank::A, choice.mask, choice.value);
      return true;
    }
  }
  if (id == cmd::kDipDefaults) {
    // Read against kDipAChoices, 0xFE means upright, demo sound on, kLives4, kBonusLow, easy and
    // test mode off. The settings and a running session both get the pair, so the two agree.
    app.settings.dip_a = 0xFE;
    app.settings.dip_b = 0xFF;
    if (app.session != nullptr) app.session->set_dip_switches(0xFE, 0xFF);
    app.settings.save();
    return true;
  }
  return false;
}
