// The core's options as the front end shows them: every DIP switch of the "게임 설정" menu, the
// release, and the cheats of the cheat menu, grouped in categories, with the menus' Korean labels
// when the front end speaks Korean and their English versions otherwise.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "hosts/libretro/libretro_api.h"
#include "game/game_options.h"
#include "ui/settings/settings.h"

// Which release the archive is loaded as: the command line's choice (the new one, else the old
// one), or exactly the one named.
enum class ReleaseChoice : uint8_t { automatic, new_release, old_release };

// The settings the options choose.
struct OptionValues {
  Settings settings;  // DIP switch bytes and the cheat fields
  ReleaseChoice release = ReleaseChoice::automatic;
};

class CoreOptions {
 public:
  // Builds both languages' option tables from the menus' tables.
  CoreOptions();
  CoreOptions(const CoreOptions&) = delete;
  CoreOptions& operator=(const CoreOptions&) = delete;

  // Hands the options to the front end: categories and labels when it reads the current form of
  // options, the plain key list otherwise.
  void announce(retro_environment_t environment);
  // Reads every option's value from the front end; a missing or unknown value keeps the default.
  OptionValues read(retro_environment_t environment) const;

  // The key of the option of a setting ("vtrn_lives"); empty for a setting without one.
  static const char* key_of(Setting setting);

 private:
  enum class Kind : uint8_t { release, dip, cheat_flag, cheat_choice };
  struct Entry {
    Kind kind = Kind::dip;
    Setting setting = Setting::None;
    const char* key = "";
    const char* category = "";
    const char* title = "";            // Korean
    std::string title_en;
    std::vector<int> values;           // each choice's value (the option value is its number)
    std::vector<std::string> value_text;
    std::vector<const char*> labels;   // Korean
    std::vector<std::string> labels_en;
    std::size_t default_index = 0;
  };

  void add_choices(Kind kind, Setting setting, const char* category, const char* title,
                   std::span<const SettingChoice> choices, int default_value);
  void build_definitions(bool korean, std::vector<retro_core_option_v2_definition>& out,
                         std::vector<retro_core_option_v2_category>& categories);
  void apply(const Entry& entry, int value, OptionValues& out) const;

  std::vector<Entry> entries_;
  std::deque<std::string> strings_;  // English texts and the plain list's lines (stable addresses)
  std::vector<retro_core_option_v2_category> categories_en_;
  std::vector<retro_core_option_v2_category> categories_ko_;
  std::vector<retro_core_option_v2_definition> definitions_en_;
  std::vector<retro_core_option_v2_definition> definitions_ko_;
  retro_core_options_v2 options_en_{};
  retro_core_options_v2 options_ko_{};
  std::vector<retro_variable> variables_;
};
