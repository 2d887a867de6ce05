// Where the DIP settings lie in the two switch bytes, and the tables' texts in both languages.
#include "game/game_options.h"

#include <vector>

#include "game/input_config.h"

namespace {

// Checked at compile time. The -1 rule matters because no_cheat_selections starts each selection
// at -1 and cheat_writes skips negative values; the empty() test must come before choices[0] is
// read.
constexpr bool choices_fit() {
  for (const DipSetting& s : kDipSettings) {
    if (s.choices.size() > kMaxGameChoices) return false;
  }
  for (const CheatSelection& s : kCheatSelections) {
    if (s.choices.size() > kMaxGameChoices || s.choices.empty() || s.choices[0].value != -1) return false;
  }
  return true;
}
static_assert(choices_fit(), "a setting has more than kMaxGameChoices choices or a selection no \"off\" first");

// Holds titles and labels, not descriptions or option-list labels. Repeated Korean texts stay in,
// and game_english_text takes the first match.
std::vector<GameText> collect_texts() {
  std::vector<GameText> texts;
  for (const DipSetting& s : kDipSettings) {
    texts.push_back(s.title);
    for (const GameChoice& c : s.choices) texts.push_back(c.label);
  }
  texts.push_back(kCheatSwitch.label);
  for (const CheatFlag& f : kCheatFlags) texts.push_back(f.label);
  for (const CheatSelection& s : kCheatSelections) {
    texts.push_back(s.title);
    for (const GameChoice& c : s.choices) texts.push_back(c.label);
  }
  for (const GameChoice& c : kReleaseChoices) texts.push_back(c.label);
  for (const LogicalInputInfo& input : kLogicalInputs) texts.push_back({input.label, input.english});
  return texts;
}

}  // namespace

// For Coin B (mask 0xF0, shift 4) a dip_b of 0xFF gives 15; settings with shift 0, such as Lives,
// keep their bits in place, so 0xFE gives 0x0C.
int dip_value(const DipSetting& setting, uint8_t dip_a, uint8_t dip_b) {
  const int bits = setting.bank == DipBank::A ? dip_a : dip_b;
  return (bits & setting.mask) >> setting.shift;
}

void set_dip_value(const DipSetting& setting, int value, uint8_t& dip_a, uint8_t& dip_b) {
  uint8_t& byte = setting.bank == DipBank::A ? dip_a : dip_b;
  // Masking after the shift keeps an oversized value out of neighbouring bits. Coin B set to 9
  // turns 0xFF into 0x9F.
  byte = static_cast<uint8_t>(((value << setting.shift) & setting.mask) | (byte & ~setting.mask));
}

int choice_index(std::span<const GameChoice> choices, int value) {
  for (std::size_t k = 0; k < choices.size(); ++k) {
    if (choices[k].value == value) return static_cast<int>(k);
  }
  return -1;
}

std::span<const GameText> game_texts() {
  // Built on the first call and not changed afterwards, so the returned spans stay valid.
  static const std::vector<GameText> texts = collect_texts();
  return texts;
}

const char* game_english_text(std::string_view korean) {
  for (const GameText& text : game_texts()) {
    if (korean == text.korean) return text.english;
  }
  return nullptr;
}
