// The game's tables hold together: keys that name one row each, choices a setting can tell
// apart, DIP bits that stay inside their setting, texts in both languages, and the cheat writes.
#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>

#include "game/cheats.h"
#include "game/game_options.h"
#include "game/game_settings.h"

namespace {

// Checks the constant DIP and cheat tables by walking their rows, so a row added to a table is
// covered without touching the tests. Each test gathers what it has seen in local sets and masks,
// which lets them run in any order. has_text decides whether a text pair is filled in, and
// expect_option_choices applies one set of rules to DIP settings and cheat selections alike. The
// last test turns the rows into memory writes through cheat_writes and compares them with the
// tables entry by entry.
bool has_text(const GameText& text) { return text.korean[0] != '\0' && text.english[0] != '\0'; }

TEST(GameTables, EveryKeyNamesOneRowAndEveryTextHasBothLanguages) {
  std::set<std::string> options;
  std::set<std::string> keys;
  // insert().second is false for a value already in the set, so the second row with the same key
  // fails and is named. Option names and settings keys are collected apart, so one string may
  // serve as both.
  const auto option = [&](const char* key) { EXPECT_TRUE(options.insert(key).second) << "option key " << key; };
  const auto setting = [&](const char* key) { EXPECT_TRUE(keys.insert(key).second) << "settings key " << key; };
  for (const DipSetting& dip : kDipSettings) {
    option(dip.option);
    EXPECT_TRUE(has_text(dip.title)) << dip.option;
  }
  option(kCheatSwitch.option);
  setting(kCheatSwitch.key);
  for (const CheatFlag& flag : kCheatFlags) {
    option(flag.option);
    setting(flag.key);
    EXPECT_TRUE(has_text(flag.label)) << flag.key;
    // Only the first poke_count entries of pokes are in use. A count above the array's size would
    // send the loop over pokes in the cheat write test past its end.
    EXPECT_GE(flag.poke_count, 1u) << flag.key;
    EXPECT_LE(flag.poke_count, flag.pokes.size()) << flag.key;
  }
  for (const CheatSelection& selection : kCheatSelections) {
    option(selection.option);
    setting(selection.key);
    EXPECT_TRUE(has_text(selection.title)) << selection.key;
  }
  for (const GameText& text : game_texts()) EXPECT_TRUE(has_text(text)) << text.korean;
  // A key must lead back to its own row number, because the settings arrays are indexed by row:
  // cheat_choices[i] belongs to kCheatSelections[i].
  for (std::size_t i = 0; i < kCheatFlagCount; ++i) EXPECT_EQ(cheat_flag_index(kCheatFlags[i].key), static_cast<int>(i));
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) {
    EXPECT_EQ(cheat_selection_index(kCheatSelections[i].key), static_cast<int>(i));
  }
  // An unknown key gives -1, so a result has to be checked before it is used as an index.
  EXPECT_EQ(cheat_flag_index("NoSuchCheat"), -1);
  EXPECT_EQ(cheat_selection_index("InfiniteTime"), -1);
}

TEST(GameTables, ChoicesAreDistinctAndDipValuesStayInTheirBits) {
  uint8_t used[2] = {0, 0};
  for (const DipSetting& dip : kDipSettings) {
    uint8_t& bank = used[dip.bank == DipBank::A ? 0 : 1];
    // The overlap test has to come before the mask is added, or a setting would collide with
    // itself. With masks 0x03 and 0x0C in one bank, a third mask of 0x08 would fail here.
    EXPECT_EQ(bank & dip.mask, 0) << dip.option << " shares bits with another setting";
    bank |= dip.mask;
    std::set<int> values;
    std::set<std::string> labels;
    for (const GameChoice& choice : dip.choices) {
      EXPECT_TRUE(values.insert(choice.value).second) << dip.option << " " << choice.label.english;
      EXPECT_TRUE(labels.insert(choice.label.english).second) << dip.option << " " << choice.label.english;
      // Values are stored unshifted. With shift 2 and mask 0x0C, value 3 becomes 0x0C and fits,
      // while 4 becomes 0x10 and fails.
      EXPECT_EQ((choice.value << dip.shift) & ~dip.mask, 0) << dip.option << " " << choice.label.english;
      // Setting the choice and reading it back gives it, whatever the other bits are.
      for (const uint8_t start : {uint8_t{0x00}, uint8_t{0xFF}, uint8_t{0x5A}}) {
        uint8_t a = start;
        uint8_t b = start;
        set_dip_value(dip, choice.value, a, b);
        EXPECT_EQ(dip_value(dip, a, b), choice.value) << dip.option;
        EXPECT_EQ(dip.bank == DipBank::A ? b : a, start) << dip.option << ": the other bank changed";
        // Bits outside the mask must survive the write: from 0x5A with mask 0x0C, both sides give
        // 0x52.
        EXPECT_EQ((dip.bank == DipBank::A ? a : b) & ~dip.mask, start & ~dip.mask) << dip.option;
      }
    }
    // The factory switches are one of the choices of every setting.
    EXPECT_GE(choice_index(dip.choices, dip_value(dip, kDefaultDipA, kDefaultDipB)), 0) << dip.option;
  }
  for (const CheatSelection& selection : kCheatSelections) {
    std::set<int> values;
    for (const GameChoice& choice : selection.choices) {
      EXPECT_TRUE(values.insert(choice.value).second) << selection.key;
    }
    EXPECT_EQ(choice_index(selection.choices, -1), 0) << selection.key << ": off comes first";
  }
  EXPECT_EQ(choice_index(kDipSettings[0].choices, 0), -1);  // coinage code 0 has no choice
}

// What the libretro core's option lists show and store: a name per choice, unique within its
// setting and never a bare number (an earlier version stored the raw bits as numbers, which
// still read); labels that tell the choices apart; a description for every setting.
void expect_option_choices(const char* what, std::span<const GameChoice> choices, const GameText& description) {
  EXPECT_TRUE(has_text(description)) << what;
  std::set<std::string> names;
  std::set<std::string> korean;
  std::set<std::string> english;
  for (const GameChoice& choice : choices) {
    const std::string name = choice.name;
    EXPECT_FALSE(name.empty()) << what;
    // The search gives npos when the name holds nothing but digits and minus signs, so "12" and
    // "-1" fail.
    EXPECT_NE(name.find_first_not_of("-0123456789"), std::string::npos) << what << ": " << name << " is a number";
    EXPECT_TRUE(names.insert(name).second) << what << ": " << name;
    const GameText label = option_label(choice);
    EXPECT_TRUE(has_text(label)) << what << ": " << name;
    EXPECT_TRUE(korean.insert(label.korean).second) << what << ": " << label.korean;
    EXPECT_TRUE(english.insert(label.english).second) << what << ": " << label.english;
  }
  // Lists of two may begin with a plain Off or On. The comparison is with the whole English label,
  // so a longer label starting with "Off" passes.
  if (choices.size() > 2) {
    const std::string first = option_label(choices[0]).english;
    EXPECT_TRUE(first != "Off" && first != "On") << what << ": a list starting with " << first;
  }
}

TEST(GameTables, OptionChoicesHaveNamesLabelsAndDescriptions) {
  for (const DipSetting& dip : kDipSettings) expect_option_choices(dip.option, dip.choices, dip.description);
  for (const CheatSelection& selection : kCheatSelections) {
    expect_option_choices(selection.option, selection.choices, selection.description);
  }
  for (const CheatFlag& flag : kCheatFlags) EXPECT_TRUE(has_text(flag.description)) << flag.key;
  EXPECT_TRUE(has_text(kCheatSwitch.description));
}

TEST(GameTables, CheatWritesFollowTheRowsInTableOrder) {
  GameSettings settings;
  CheatWrites writes;
  EXPECT_EQ(cheat_writes(settings, writes), 0u);
  settings.cheat_flags.fill(true);
  // Off is the first choice and values are distinct, so the last one is a real value whenever a
  // list has more than one entry.
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) settings.cheat_choices[i] = kCheatSelections[i].choices.back().value;
  const std::size_t count = cheat_writes(settings, writes);
  ASSERT_LE(count, kMaxCheatWrites);
  std::size_t n = 0;
  for (const CheatFlag& flag : kCheatFlags) {
    // n runs on through both loops: a first flag with two pokes takes writes 0 and 1, and the next
    // flag starts at 2.
    for (std::size_t k = 0; k < flag.poke_count; ++k, ++n) {
      ASSERT_LT(n, count);
      EXPECT_EQ(writes[n].address, flag.pokes[k].address) << flag.key;
      EXPECT_EQ(writes[n].value, flag.pokes[k].value) << flag.key;
    }
  }
  for (const CheatSelection& selection : kCheatSelections) {
    ASSERT_LT(n, count);
    EXPECT_EQ(writes[n].address, selection.address) << selection.key;
    EXPECT_EQ(writes[n].value, selection.choices.back().value) << selection.key;
    ++n;
  }
  // The checks inside the loops catch too few writes; this one catches extra writes after the last
  // row.
  EXPECT_EQ(n, count);
}

}  // namespace
