// The option tables in both languages, built once from the menus' tables, and their values.
#include "hosts/libretro/core_options.h"

#include <cstring>

#include "ui/text/english_fallback.h"

namespace {

constexpr const char* kCategoryGame = "game";
constexpr const char* kCategoryRom = "rom";
constexpr const char* kCategoryCheats = "cheats";

// The release option's choices: "자동" and the two releases of the "ROM 모드" menu.
constexpr SettingChoice kAutoRelease{0, "자동", -1};

}  // namespace

const char* CoreOptions::key_of(Setting setting) {
  switch (setting) {
    case Setting::LoadedRelease: return "vtrn_release";
    case Setting::CoinA: return "vtrn_coin_a";
    case Setting::CoinB: return "vtrn_coin_b";
    case Setting::Cabinet: return "vtrn_cabinet";
    case Setting::DemoSound: return "vtrn_demo_sound";
    case Setting::Lives: return "vtrn_lives";
    case Setting::Bonus: return "vtrn_bonus_life";
    case Setting::Difficulty: return "vtrn_difficulty";
    case Setting::TestMode: return "vtrn_test_mode";
    case Setting::CheatsEnabled: return "vtrn_cheats";
    case Setting::InfiniteTime: return "vtrn_cheat_time";
    case Setting::InfiniteEnergy: return "vtrn_cheat_energy";
    case Setting::InfinitePills: return "vtrn_cheat_pills";
    case Setting::InfiniteMoney: return "vtrn_cheat_money";
    case Setting::InfiniteGauntlet: return "vtrn_cheat_gauntlet";
    case Setting::InfiniteHelmet: return "vtrn_cheat_helmet";
    case Setting::InfiniteBoots: return "vtrn_cheat_boots";
    case Setting::InfiniteSubPower: return "vtrn_cheat_sub_power";
    case Setting::AlwaysKey: return "vtrn_cheat_key";
    case Setting::Sword: return "vtrn_cheat_sword";
    case Setting::BellCrystal: return "vtrn_cheat_bell_crystal";
    case Setting::Shield: return "vtrn_cheat_shield";
    case Setting::Armor: return "vtrn_cheat_armor";
    case Setting::Boots: return "vtrn_cheat_boots_select";
    default: return "";
  }
}

void CoreOptions::add_choices(Kind kind, Setting setting, const char* category, const char* title,
                              std::span<const SettingChoice> choices, int default_value) {
  Entry entry;
  entry.kind = kind;
  entry.setting = setting;
  entry.key = key_of(setting);
  entry.category = category;
  entry.title = title;
  entry.title_en = english_fallback(title);
  for (const SettingChoice& choice : choices) {
    if (choice.value == default_value) entry.default_index = entry.values.size();
    entry.values.push_back(choice.value);
    entry.labels.push_back(choice.label);
    entry.labels_en.push_back(english_fallback(choice.label));
    entry.value_text.push_back(std::to_string(choice.value));
  }
  entries_.push_back(std::move(entry));
}

CoreOptions::CoreOptions() {
  const Settings defaults;
  const SettingChoice releases[] = {kAutoRelease, kReleaseChoices[0], kReleaseChoices[1]};
  add_choices(Kind::release, Setting::LoadedRelease, kCategoryRom, "ROM 모드", releases, kAutoRelease.value);
  entries_.back().value_text = {"auto", "new", "old"};

  for (const GameSetting& dip : kDipSettings) {
    add_choices(Kind::dip, dip.setting, kCategoryGame, dip.title, dip.choices,
                dip_value(dip.setting, defaults.dip_a, defaults.dip_b));
  }
  const SettingChoice on_off[] = {{0, "끄기", 0}, {0, "켜기", 1}};
  for (const CheatFlag& flag : kCheatFlags) {
    add_choices(Kind::cheat_flag, flag.setting, kCategoryCheats, flag.label, on_off,
                (defaults.*cheat_flag_field(flag.setting)) ? 1 : 0);
    entries_.back().value_text = {"disabled", "enabled"};
  }
  for (const GameSetting& selection : kCheatSelections) {
    add_choices(Kind::cheat_choice, selection.setting, kCategoryCheats, selection.title, selection.choices,
                defaults.*cheat_choice_field(selection.setting));
  }

  // The plain list of older front ends: "title; default|other|...".
  for (const Entry& entry : entries_) {
    std::string line = entry.title_en + "; " + entry.value_text[entry.default_index];
    for (std::size_t k = 0; k < entry.value_text.size(); ++k) {
      if (k != entry.default_index) line += "|" + entry.value_text[k];
    }
    strings_.push_back(std::move(line));
    variables_.push_back(retro_variable{entry.key, strings_.back().c_str()});
  }
  variables_.push_back(retro_variable{nullptr, nullptr});

  build_definitions(false, definitions_en_, categories_en_);
  build_definitions(true, definitions_ko_, categories_ko_);
  options_en_ = retro_core_options_v2{categories_en_.data(), definitions_en_.data()};
  options_ko_ = retro_core_options_v2{categories_ko_.data(), definitions_ko_.data()};
}

void CoreOptions::build_definitions(bool korean, std::vector<retro_core_option_v2_definition>& out,
                                    std::vector<retro_core_option_v2_category>& categories) {
  const auto text = [&](const char* ko) -> const char* {
    if (korean) return ko;
    strings_.push_back(english_fallback(ko));
    return strings_.back().c_str();
  };
  categories = {
      {kCategoryGame, text("게임 설정"), text("DIP 스위치")},
      {kCategoryRom, text("ROM 모드"), text("신버전 (vtrndk) / 구버전 (vtrnkod)")},
      {kCategoryCheats, text("치트"), nullptr},
      {nullptr, nullptr, nullptr},
  };
  out.clear();
  out.reserve(entries_.size() + 1);
  for (const Entry& entry : entries_) {
    retro_core_option_v2_definition definition{};
    definition.key = entry.key;
    definition.desc = korean ? entry.title : entry.title_en.c_str();
    definition.desc_categorized = definition.desc;
    definition.category_key = entry.category;
    for (std::size_t k = 0; k < entry.values.size() && k + 1 < kRetroCoreOptionValuesMax; ++k) {
      definition.values[k].value = entry.value_text[k].c_str();
      definition.values[k].label = korean ? entry.labels[k] : entry.labels_en[k].c_str();
    }
    definition.default_value = entry.value_text[entry.default_index].c_str();
    out.push_back(definition);
  }
  out.push_back(retro_core_option_v2_definition{});
}

void CoreOptions::announce(retro_environment_t environment) {
  unsigned version = 0;
  if (!environment(retro::kEnvGetCoreOptionsVersion, &version)) version = 0;
  if (version >= 2) {
    unsigned language = 0;
    if (!environment(retro::kEnvGetLanguage, &language)) language = 0;
    retro_core_options_v2_intl intl{&options_en_, language == retro::kLanguageKorean ? &options_ko_ : nullptr};
    if (environment(retro::kEnvSetCoreOptionsV2Intl, &intl)) return;
  }
  environment(retro::kEnvSetVariables, variables_.data());
}

void CoreOptions::apply(const Entry& entry, int value, OptionValues& out) const {
  switch (entry.kind) {
    case Kind::release:
      out.release = value == kReleaseChoices[0].value   ? ReleaseChoice::new_release
                    : value == kReleaseChoices[1].value ? ReleaseChoice::old_release
                                                        : ReleaseChoice::automatic;
      break;
    case Kind::dip: set_dip_value(entry.setting, value, out.settings.dip_a, out.settings.dip_b); break;
    case Kind::cheat_flag: out.settings.*cheat_flag_field(entry.setting) = value != 0; break;
    case Kind::cheat_choice: out.settings.*cheat_choice_field(entry.setting) = value; break;
  }
}

OptionValues CoreOptions::read(retro_environment_t environment) const {
  OptionValues out;
  for (const Entry& entry : entries_) {
    std::size_t chosen = entry.default_index;
    retro_variable variable{entry.key, nullptr};
    if (environment != nullptr && environment(retro::kEnvGetVariable, &variable) && variable.value != nullptr) {
      for (std::size_t k = 0; k < entry.value_text.size(); ++k) {
        if (std::strcmp(variable.value, entry.value_text[k].c_str()) == 0) chosen = k;
      }
    }
    apply(entry, entry.values[chosen], out);
  }
  return out;
}
