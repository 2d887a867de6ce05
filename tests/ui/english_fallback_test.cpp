// The English texts shown when no Korean font is installed: known phrases translated, other
// Hangul romanised, nothing left that the built-in Latin font cannot draw.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ui/run/audio_problem.h"
#include "hosts/cli/rom_error.h"
#include "ui/overlay/notices.h"
#include "ui/menus/commands.h"
#include "ui/text/english_fallback.h"
#include "ui/overlay/indicators.h"
#include "ui/keys/hot_keys.h"
#include "ui/keys/key_conflicts.h"
#include "ui/run/board_truth.h"
#include "ui/playback/state_slots.h"
#include "game/input_config.h"
#include "ui/keys/key_config.h"
#include "game/game_options.h"
#include "ui/menus/menu_tree.h"

namespace {

// Checks the English text that replaces Korean interface text. english_fallback turns known
// phrases into written English, romanises other Hangul and puts '?' for what the Latin font lacks;
// its optional flag tells whether anything was romanised. The tests start with single strings and
// syllables, then gather the texts the program shows and require a written translation for each.
// The last test translates a whole menu tree and compares it with an untouched copy, entry by
// entry.
struct FallbackCase {
  const char* korean;
  const char* english;
};

TEST(EnglishFallback, TranslatesPhrasesAndKeepsTheRest) {
  // Coin and credit counts pick the singular or plural: 1코인 reads "1 Coin" and 4코인 "4 Coins". A
  // valid character outside Latin-1 gives one '?', even the four-byte emoji, while malformed UTF-8
  // gives one per byte: the cut-off pair gives two and the encoded surrogate three. The literal
  // "a\xFF" "b" is split because a hex escape would otherwise take the b as another digit.
  const FallbackCase cases[] = {
      {"파일", "File"},
      {"일시정지\tP", "Pause\tP"},
      {"x1  (256×224, 픽셀 퍼펙트)", "x1  (256×224, pixel perfect)"},
      {"4코인 / 1크레딧", "4 Coins / 1 Credit"},
      {"1코인 / 1크레딧 (2/3)", "1 Coin / 1 Credit (2/3)"},
      {"2코인 / 3크레딧", "2 Coins / 3 Credits"},
      {"부츠 무한", "Infinite Boots"},
      {"부츠 없음", "No Boots"},
      {"부츠 선택", "Boots"},
      {"입력 설정...", "Input Settings..."},
      {"입력 설정 기본값 복원", "Restore Default Input Settings"},
      {"2P 버튼 1", "2P Button 1"},
      {"1P 위", "1P Up"},
      {"코인 2", "Coin 2"},
      {"게임패드 3개를 검색했습니다.\n\n게임패드: 인식된 장치 없음",
       "Gamepads found: 3\n\nGamepads: no device recognised"},
      {"게임패드: raw 1 / SDL2 GameController 0", "Gamepads: raw 1 / SDL2 GameController 0"},
      {"J1 B3 | J1 H0↑, J2 H1→", "J1 B3 | J1 H0Up, J2 H1Right"},
      {"Free Play", "Free Play"},
      {"", ""},
      // Latin-1 stays as it is (the built-in font has it); anything else the font lacks is '?'.
      {"Café ×2", "Café ×2"},
      {"漢字 ok", "?? ok"},
      {"\xF0\x9F\x98\x80!", "?!"},
      // Malformed UTF-8: each bad byte becomes '?' and the text after it survives.
      {"a\xFF" "b", "a?b"},
      {"\xED\x95", "??"},
      {"\xC0\x80x", "??x"},
      {"\xED\xA0\x80", "???"},
      // Hangul without a phrase is romanised syllable by syllable.
      {"한국 게임", "hanguk geim"},
  };
  for (const FallbackCase& c : cases) {
    EXPECT_EQ(english_fallback(c.korean), c.english) << c.korean;
  }
}

TEST(EnglishFallback, RomanisesEachSyllableFromItsJamo) {
  // Unicode orders syllables by initial, vowel and final, so each one can be split by arithmetic.
  // 한 is U+D55C, 10588 past U+AC00; 10588 = 18 × 588 + 0 × 28 + 4 selects h, a and n. A silent
  // initial adds nothing, as in 읽, "ik". U+D7A3 힣 is the last syllable, so 0xD7A4, like a Latin
  // letter or a lone jamo, gives an empty string.
  const std::pair<char32_t, const char*> cases[] = {
      {U'가', "ga"},   {U'각', "gak"}, {U'까', "kka"},   {U'한', "han"}, {U'글', "geul"},
      {U'쉽', "swip"}, {U'왜', "wae"}, {U'힣', "hit"},   {U'읽', "ik"}, {U'빵', "ppang"},
      {U'A', ""},      {U'ㄱ', ""},    {0xD7A4, ""},
  };
  for (const auto& [syllable, latin] : cases) {
    // The cast makes a failure print the code point as a number.
    EXPECT_EQ(romanize_hangul_syllable(syllable), latin) << static_cast<uint32_t>(syllable);
  }
  bool romanized = false;
  EXPECT_EQ(english_fallback("파일", &romanized), "File");
  EXPECT_FALSE(romanized);
  // One phrase is known and the other is not: 파일 is translated, 한 is romanised, and a single
  // romanised part is enough to set the flag.
  EXPECT_EQ(english_fallback("파일 한", &romanized), "File han");
  EXPECT_TRUE(romanized);
}

// Every text of the menus, dialogs and key window has a written English version: nothing is
// romanised and no character beyond Latin-1 is left.
TEST(EnglishFallback, EveryShownTextHasAnEnglishVersion) {
  // Texts built at run time are included with sample arguments, so their fixed parts are checked
  // along with the plain constants. A new text shown to the player has to be added here unless it
  // comes from one of the tables read below.
  std::vector<std::string> texts{kAboutText, kKeyCaptureText, kKeyStatusIntro, kKeyWindowTitle,
                                 "전체 기본값", "패드 설정 지우기", "패드 다시 검색", "닫기", "확인",
                                 "게임패드", "키보드/게임패드 설정을 기본값으로 복원했습니다.",
                                 "(이름 없음)", "열기...\tCtrl+O", "ROM 세트 열기", "열기", "이 폴더를 읽을 수 없습니다",
                                 rom_error_text("roms/vtrndk.zip", "", RomError::not_found),
                                 rom_error_text("roms/vtrndk.zip", "x", RomError::load_failed),
                                 kNoticePaused, kNoticeFocusPaused, kNoticeEscapeAgain, kNoticeNoSoundDevice, kAudioProblemCaption,
                                 audio_problem_text("x"), std::string(kNoticeScreenshotSaved) + "vtrndk_20261215_101010.png",
                                 kNoticeSoundOn, kNoticeSoundOff, kNoticeReset, std::string(kNoticeScale) + "2",
                                 kNoticeFilterNearest, kNoticeFilterBilinear, kNoticeScanlinesOff,
                                 std::string(kNoticeScanlines) + "25%", kNoticeRendererOpenGL,
                                 kNoticeRendererSoftware, keys_help_text(), kNoticeNotWhileReplaying,
                                 kNoticeNotWhileRecording,
                                 slot_menu_label(3, SlotInfo{false, true, "empty", {}})};
  for (const LogicalInputInfo& input : kLogicalInputs) texts.push_back(input.label);
  // The message names the input that holds the key, so it is built once for each logical input.
  for (int k = 0; k < kLogicalInputCount; ++k) texts.push_back(key_taken_text("Z", k));
  for (const HotKey& hot : hot_key_table()) texts.push_back(hot_key_text(hot));
  for (const GameText& text : game_texts()) texts.push_back(text.korean);
  for (Indicator i : {Indicator::Recording, Indicator::Replay, Indicator::Rewind, Indicator::FastForward})
    texts.push_back(indicator_text(i));
  std::vector<const std::vector<MenuEntry>*> pending;
  // The list below holds pointers into this tree, so the tree must be a named variable that stays
  // alive and unchanged during the walk.
  const std::vector<MenuEntry> tree = build_menu_tree();
  pending.push_back(&tree);
  while (!pending.empty()) {
    const std::vector<MenuEntry>* entries = pending.back();
    pending.pop_back();
    for (const MenuEntry& e : *entries) {
      texts.push_back(e.label);
      // Entries without children push an empty list, which adds nothing when it is taken off, so
      // the loop ends once the deepest menus are read.
      pending.push_back(&e.children);
    }
  }
  for (const std::string& text : texts) {
    // Starts as true so that the check passes only if english_fallback itself clears the flag.
    bool romanized = true;
    const std::string english = english_fallback(text, &romanized);
    EXPECT_FALSE(romanized) << text << " -> " << english;
    // A '?' marks a character that could not be shown, so none of these texts may contain a
    // question mark of its own.
    EXPECT_EQ(english.find('?'), std::string::npos) << text << " -> " << english;
    for (size_t k = 0; k < english.size(); ++k) {
      const auto byte = static_cast<unsigned char>(english[k]);
      // Only ASCII and the two-byte sequences of U+0080-U+00FF (lead byte C2 or C3).
      if (byte >= 0x80 && byte < 0xC0) continue;
      EXPECT_TRUE(byte < 0x80 || byte == 0xC2 || byte == 0xC3) << text << " -> " << english;
    }
  }
}

// The English of the game's tables (what the libretro core shows) is what the menus show in English.
TEST(EnglishFallback, GameTextsReadAsTheirTablesSay) {
  for (const GameText& text : game_texts()) EXPECT_EQ(english_fallback(text.korean), text.english) << text.korean;
}

// Items of one menu stay told apart in English, and the accelerators are kept.
TEST(EnglishFallback, MenuLabelsStayDistinctWithinEachMenu) {
  std::vector<MenuEntry> tree = build_menu_tree();
  // Taken before the labels are replaced, because use_english_fallback_labels changes the tree in
  // place.
  const std::vector<MenuEntry> korean = tree;
  use_english_fallback_labels(tree);
  std::vector<std::pair<const std::vector<MenuEntry>*, const std::vector<MenuEntry>*>> pending{
      {&tree, &korean}};
  while (!pending.empty()) {
    const auto [entries, originals] = pending.back();
    pending.pop_back();
    // Must stop the test on a mismatch, since the loop indexes both lists with the same k.
    ASSERT_EQ(entries->size(), originals->size());
    // A new set for each menu: two different submenus may use the same words, but two entries side
    // by side may not.
    std::set<std::string> seen;
    for (size_t k = 0; k < entries->size(); ++k) {
      const MenuEntry& e = (*entries)[k];
      const MenuEntry& original = (*originals)[k];
      EXPECT_EQ(e.id, original.id);
      EXPECT_EQ(menu_label_shortcut(e.label), menu_label_shortcut(original.label));
      // Separators carry no text to compare, so they leave before the checks for empty and
      // repeated labels.
      if (e.kind == MenuEntryKind::Separator) continue;
      EXPECT_FALSE(menu_label_text(e.label).empty()) << original.label;
      // The text is compared without its accelerator, so two entries that differ only in their
      // shortcut still count as the same.
      EXPECT_TRUE(seen.insert(menu_label_text(e.label)).second)
          << "two entries read \"" << e.label << "\"";
      pending.push_back({&e.children, &original.children});
    }
  }
}

}  // namespace
