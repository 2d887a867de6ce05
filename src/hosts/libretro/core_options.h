// The core's options as the front end shows them: every DIP switch of the "게임 설정" menu, the
// release, and the cheats of the cheat menu, grouped in categories, each with a one-line
// description, in Korean when the front end speaks Korean and in English otherwise. A value is
// stored by its name ("4_lives", "hard"); the raw numbers of earlier versions still read.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "game/game_options.h"
#include "game/game_settings.h"
#include "hosts/libretro/libretro_api.h"

// Which release the archive is loaded as: the command line's choice (the new one, else the old
// one), or exactly the one named.
enum class ReleaseChoice : uint8_t { automatic, new_release, old_release };

// The settings the options choose.
struct OptionValues {
  GameSettings settings;  // DIP switch bytes and the cheats
  ReleaseChoice release = ReleaseChoice::automatic;
  // Options the front end still held in an earlier version's numeric form, with the name each
  // now has (the front end is asked to store the name).
  std::vector<retro_variable> renamed;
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

  // The key of the release option and the names of its values.
  static constexpr const char* kReleaseKey = "vtrn_release";
  static constexpr const char* kReleaseAuto = "auto";
  static constexpr const char* kReleaseNew = "new";
  static constexpr const char* kReleaseOld = "old";

 private:
  enum class Kind : uint8_t { release, dip, cheat_switch, cheat_flag, cheat_choice };
  struct Entry {
    Kind kind = Kind::dip;
    std::size_t row = 0;  // the row of the game's table (dip, cheat_flag, cheat_choice)
    const char* key = "";
    const char* category = "";
    GameText title;
    GameText description;
    std::vector<int> values;             // each choice's value
    std::vector<const char*> value_text;  // each choice's name, what the front end stores
    std::vector<GameText> labels;
    std::size_t default_index = 0;
  };

  void add_choices(Kind kind, std::size_t row, const char* key, const char* category, GameText title,
                   GameText description, std::span<const GameChoice> choices, int default_value);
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
