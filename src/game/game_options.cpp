// Where the DIP settings lie in the two switch bytes and which settings fields the cheats are.
#include "game/game_options.h"

DipField dip_field(Setting setting) {
  switch (setting) {
    case Setting::CoinA: return {DipBank::B, 0x0F, 0};
    case Setting::CoinB: return {DipBank::B, 0xF0, 4};
    case Setting::Cabinet: return {DipBank::A, 0x01, 0};
    case Setting::DemoSound: return {DipBank::A, 0x02, 0};
    case Setting::Lives: return {DipBank::A, 0x0C, 0};
    case Setting::Bonus: return {DipBank::A, 0x10, 0};
    case Setting::Difficulty: return {DipBank::A, 0x20, 0};
    case Setting::TestMode: return {DipBank::A, 0x40, 0};
    default: return {};
  }
}

int dip_value(Setting setting, uint8_t dip_a, uint8_t dip_b) {
  const DipField field = dip_field(setting);
  const int bits = field.bank == DipBank::A ? dip_a : dip_b;
  return (bits & field.mask) >> field.shift;
}

void set_dip_value(Setting setting, int value, uint8_t& dip_a, uint8_t& dip_b) {
  const DipField field = dip_field(setting);
  uint8_t& byte = field.bank == DipBank::A ? dip_a : dip_b;
  byte = static_cast<uint8_t>(((value << field.shift) & field.mask) | (byte & ~field.mask));
}

bool Settings::*cheat_flag_field(Setting setting) {
  switch (setting) {
    case Setting::CheatsEnabled: return &Settings::cheats_enabled;
    case Setting::InfiniteTime: return &Settings::infinite_time;
    case Setting::InfiniteEnergy: return &Settings::infinite_energy;
    case Setting::InfinitePills: return &Settings::infinite_pills;
    case Setting::InfiniteMoney: return &Settings::infinite_money;
    case Setting::InfiniteGauntlet: return &Settings::infinite_gauntlet;
    case Setting::InfiniteHelmet: return &Settings::infinite_helmet;
    case Setting::InfiniteBoots: return &Settings::infinite_boots;
    case Setting::InfiniteSubPower: return &Settings::infinite_sub_power;
    case Setting::AlwaysKey: return &Settings::always_key;
    default: return nullptr;
  }
}

int Settings::*cheat_choice_field(Setting setting) {
  switch (setting) {
    case Setting::Sword: return &Settings::sword;
    case Setting::BellCrystal: return &Settings::bell_crystal;
    case Setting::Shield: return &Settings::shield;
    case Setting::Armor: return &Settings::armor;
    case Setting::Boots: return &Settings::boots_select;
    default: return nullptr;
  }
}
