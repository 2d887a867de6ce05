// The option tables in both languages, built once from the menus' tables, and their values.
#include "hosts/libretro/core_options.h"

#include <cstdlib>
#include <cstring>


namespace {

// These keys tie an option to its category: the same constant stands in the category list and in
// each option's entry.
constexpr const char* kCategoryGame = "game";
constexpr const char* kCategoryRom = "rom";
constexpr const char* kCategoryCheats = "cheats";

// The release option: "자동" (the new release, else the old one) and the two releases.
constexpr GameChoice kReleaseOptions[] = {
    {{"자동", "Auto"}, -1, CoreOptions::kReleaseAuto},
    {kReleaseChoices[0].label, kReleaseChoices[0].value, CoreOptions::kReleaseNew},
    {kReleaseChoices[1].label, kReleaseChoices[1].value, CoreOptions::kReleaseOld},
};
// Serves as the title of both the release option and the category that holds it.
constexpr GameText kReleaseTitle{"ROM 모드", "ROM Mode"};
constexpr GameText kReleaseDescription{
    "불러올 릴리스. 자동: 아카이브에 있는 것 (둘 다 있으면 신버전).",
    "The release to run. Auto: the one the archive holds (the new one when it holds both)."};
// The values 0 and 1 must match what the constructor passes as defaults for the cheat switch and
// flags. apply treats any value but 0 as on.
constexpr GameChoice kOnOff[] = {{{"끄기", "Off"}, 0, "disabled"}, {{"켜기", "On"}, 1, "enabled"}};

// The value an earlier version stored as a plain number, or false.
bool read_number(const char* text, int& value) {
  if (text == nullptr || *text == '\0') return false;
  // The whole text must be a number. "12" is read as 12, while "4_lives" stops at the underscore
  // and "hard" at its first letter, so both are refused. A number too large for long is clamped by
  // strtol and then fails the range test. value is written only on success.
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (*end != '\0' || number < -1 || number > 255) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

// values, labels and value_text are filled side by side, so one index means the same choice in all
// three. The names are kept as pointers and not copied, so the tables passed in must outlive this
// object.
void CoreOptions::add_choices(Kind kind, std::size_t row, const char* key, const char* category, GameText title,
                              GameText description, std::span<const GameChoice> choices, int default_value) {
  Entry entry;
  entry.kind = kind;
  entry.row = row;
  entry.key = key;
  entry.category = category;
  entry.title = title;
  entry.description = description;
  for (const GameChoice& choice : choices) {
    // The size before the push is the index this choice is about to get. When no choice has the
    // default value, the index stays 0 and the first choice is the default.
    if (choice.value == default_value) entry.default_index = entry.values.size();
    entry.values.push_back(choice.value);
    entry.labels.push_back(option_label(choice));
    entry.value_text.push_back(choice.name);
  }
  entries_.push_back(std::move(entry));
}

CoreOptions::CoreOptions() {
  // The defaults come from a fresh GameSettings, so the front end's defaults follow the game's
  // own. Entries are added in the order in which the front end receives them, and row lets apply
  // find the table row again.
  const GameSettings defaults;
  add_choices(Kind::release, 0, kReleaseKey, kCategoryRom, kReleaseTitle, kReleaseDescription, kReleaseOptions,
              kReleaseOptions[0].value);
  for (std::size_t row = 0; row < kDipSettingCount; ++row) {
    const DipSetting& dip = kDipSettings[row];
    add_choices(Kind::dip, row, dip.option, kCategoryGame, dip.title, dip.description, dip.choices,
                dip_value(dip, defaults.dip_a, defaults.dip_b));
  }
  add_choices(Kind::cheat_switch, 0, kCheatSwitch.option, kCategoryCheats, kCheatSwitch.label,
              kCheatSwitch.description, kOnOff, defaults.cheats_enabled ? 1 : 0);
  for (std::size_t row = 0; row < kCheatFlagCount; ++row) {
    const CheatFlag& flag = kCheatFlags[row];
    add_choices(Kind::cheat_flag, row, flag.option, kCategoryCheats, flag.label, flag.description, kOnOff,
                defaults.cheat_flags[row] ? 1 : 0);
  }
  for (std::size_t row = 0; row < kCheatSelectionCount; ++row) {
    const CheatSelection& selection = kCheatSelections[row];
    add_choices(Kind::cheat_choice, row, selection.option, kCategoryCheats, selection.title, selection.description,
                selection.choices, defaults.cheat_choices[row]);
  }

  // The plain list of older front ends: "title; default|other|...".
  for (const Entry& entry : entries_) {
    // The default is put first because the plain list has no other way to mark it, and the loop
    // then leaves it out. The release option becomes "ROM Mode; auto|new|old".
    std::string line = std::string(entry.title.english) + "; " + entry.value_text[entry.default_index];
    for (std::size_t k = 0; k < entry.value_text.size(); ++k) {
      if (k != entry.default_index) line += std::string("|") + entry.value_text[k];
    }
    strings_.push_back(std::move(line));
    // The pointer stays good while further lines are added because strings_ is a deque, which does
    // not move its elements on push_back.
    variables_.push_back(retro_variable{entry.key, strings_.back().c_str()});
  }
  variables_.push_back(retro_variable{nullptr, nullptr});

  // The definitions are built once all entries are in. The two option structures then hold plain
  // pointers into these vectors, which must not change afterwards.
  build_definitions(false, definitions_en_, categories_en_);
  build_definitions(true, definitions_ko_, categories_ko_);
  options_en_ = retro_core_options_v2{categories_en_.data(), definitions_en_.data()};
  options_ko_ = retro_core_options_v2{categories_ko_.data(), definitions_ko_.data()};
}

void CoreOptions::build_definitions(bool korean, std::vector<retro_core_option_v2_definition>& out,
                                    std::vector<retro_core_option_v2_category>& categories) {
  const auto text = [&](GameText t) { return korean ? t.korean : t.english; };
  categories = {
      {kCategoryGame, text({"게임 설정", "Game"}), text({"DIP 스위치", "DIP switches"})},
      {kCategoryRom, text(kReleaseTitle),
       text({"신버전 (vtrndk) / 구버전 (vtrnkod)", "New version (vtrndk) / Old version (vtrnkod)"})},
      {kCategoryCheats, text({"치트", "Cheats"}), nullptr},
      {nullptr, nullptr, nullptr},
  };
  out.clear();
  out.reserve(entries_.size() + 1);
  for (const Entry& entry : entries_) {
    retro_core_option_v2_definition definition{};
    definition.key = entry.key;
    definition.desc = text(entry.title);
    definition.desc_categorized = definition.desc;
    definition.info = text(entry.description);
    definition.info_categorized = definition.info;
    definition.category_key = entry.category;
    // The definition starts zeroed and the loop stops one short of the array's size, so an empty
    // slot always remains to end the list of values. Choices beyond that would not be shown.
    for (std::size_t k = 0; k < entry.values.size() && k + 1 < kRetroCoreOptionValuesMax; ++k) {
      definition.values[k].value = entry.value_text[k];
      definition.values[k].label = text(entry.labels[k]);
    }
    definition.default_value = entry.value_text[entry.default_index];
    out.push_back(definition);
  }
  // A zeroed definition marks the end of the array for the front end.
  out.push_back(retro_core_option_v2_definition{});
}

void CoreOptions::announce(retro_environment_t environment) {
  unsigned version = 0;
  if (!environment(retro::kEnvGetCoreOptionsVersion, &version)) version = 0;
  if (version >= 2) {
    unsigned language = 0;
    if (!environment(retro::kEnvGetLanguage, &language)) language = 0;
    // The English options are always given, as the front end falls back on them. The structure
    // itself is local, but what it points to belongs to this object. When this call returns false,
    // the plain list is sent instead.
    retro_core_options_v2_intl intl{&options_en_, language == retro::kLanguageKorean ? &options_ko_ : nullptr};
    if (environment(retro::kEnvSetCoreOptionsV2Intl, &intl)) return;
  }
  environment(retro::kEnvSetVariables, variables_.data());
}

void CoreOptions::apply(const Entry& entry, int value, OptionValues& out) const {
  switch (entry.kind) {
    case Kind::release:
      // Auto's -1 belongs to neither release row and so ends up as automatic.
      out.release = value == kReleaseChoices[0].value   ? ReleaseChoice::new_release
                    : value == kReleaseChoices[1].value ? ReleaseChoice::old_release
                                                        : ReleaseChoice::automatic;
      break;
    // row is an index into the table that matches the entry's kind, here the DIP settings. Both
    // switch bytes are passed along, and each DIP entry works on the result of those before it.
    case Kind::dip: set_dip_value(kDipSettings[entry.row], value, out.settings.dip_a, out.settings.dip_b); break;
    case Kind::cheat_switch: out.settings.cheats_enabled = value != 0; break;
    case Kind::cheat_flag: out.settings.cheat_flags[entry.row] = value != 0; break;
    case Kind::cheat_choice: out.settings.cheat_choices[entry.row] = value; break;
  }
}

OptionValues CoreOptions::read(retro_environment_t environment) const {
  OptionValues out;
  for (const Entry& entry : entries_) {
    std::size_t chosen = entry.default_index;
    retro_variable variable{entry.key, nullptr};
    // Without an environment, or when the front end has no value for the key, the default chosen
    // above stands.
    if (environment != nullptr && environment(retro::kEnvGetVariable, &variable) && variable.value != nullptr) {
      bool found = false;
      for (std::size_t k = 0; k < entry.value_text.size() && !found; ++k) {
        if (std::strcmp(variable.value, entry.value_text[k]) == 0) {
          chosen = k;
          found = true;
        }
      }
      // An earlier version stored the DIP and selection values as numbers ("12" for four lives).
      int number = 0;
      // Names are tried first, and a number counts only for the two kinds that were once stored
      // that way. A number that matches no choice keeps the default and is not reported as
      // renamed.
      if (!found && (entry.kind == Kind::dip || entry.kind == Kind::cheat_choice) &&
          read_number(variable.value, number)) {
        for (std::size_t k = 0; k < entry.values.size() && !found; ++k) {
          if (entry.values[k] == number) {
            chosen = k;
            found = true;
            out.renamed.push_back(retro_variable{entry.key, entry.value_text[k]});
          }
        }
      }
    }
    // Each entry is applied, defaults included, so the result does not depend on which options the
    // front end knows.
    apply(entry, entry.values[chosen], out);
  }
  return out;
}
