// The key window with keys that are taken: another input's key waits for Enter (the two inputs
// swap keys) or Esc (nothing changes); a hot key is refused and the capture goes on; a key bound
// to a game input no longer fires its hot key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/menu_fixture.h"
#include "ui/text/english_fallback.h"
#include "ui/keys/key_config.h"
#include "ui/keys/key_conflicts.h"

namespace {

class KeyConflicts : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    key_config_opened(play_);
  }
  int32_t key(int input) const { return play_.settings.input.keys[input]; }
  // A key press as the programs hand it over: the virtual key and the key code it assigns
  // (letters their lower-case code, F7 its SDL code, Enter and Esc answer the window).
  void press(int virtual_key) {
    int32_t keycode = 0;
    if (virtual_key >= 'A' && virtual_key <= 'Z') keycode = virtual_key + 0x20;
    if (virtual_key == 0x76) keycode = kSdlF7;
    key_config_key_down(play_, virtual_key, keycode);
  }

  static constexpr int kEnter = 0x0D;
  static constexpr int kEscape = 0x1B;
  static constexpr int32_t kSdlF7 = 0x40000040;
};

TEST_F(KeyConflicts, TakenKeysSwapOrCancelAndHotKeysAreRefused) {
  struct Case {
    const char* name;
    int input;                 // the input whose button is clicked
    std::vector<int> presses;  // virtual keys pressed while it captures
    std::string status;        // the window's text after the first press (English fallback)
    int32_t input_key;         // the input's key at the end
    int other;                 // another input to look at, and its key at the end
    int32_t other_key;
    bool capturing;            // still waiting for a key at the end
  };
  const std::vector<Case> cases = {
      {"coin 2 takes player 1's button 1: Enter swaps", kCoin2, {'Z', kEnter},
       "Z is already used by '1P Button 1'. Enter=swap, Esc=cancel", 'z', kP1Button1, '6', false},
      {"Esc keeps both keys", kCoin2, {'Z', kEscape},
       "Z is already used by '1P Button 1'. Enter=swap, Esc=cancel", '6', kP1Button1, 'z', false},
      {"another key instead of the answer is offered in its place", kCoin2, {'Z', 'Q'},
       "Z is already used by '1P Button 1'. Enter=swap, Esc=cancel", 'q', kP1Button1, 'z', false},
      {"a hot key is refused and the capture goes on", kStart1, {'P'},
       "P is the hot key (Pause); press another key (Esc=cancel)", '1', kCoin1, '5', true},
      {"after a refused hot key a free key is taken", kStart1, {'P', 'Q'},
       "P is the hot key (Pause); press another key (Esc=cancel)", 'q', kCoin1, '5', false},
      {"F7 is a hot key too", kP2Button1, {0x76},
       "F7 is the hot key (Load State); press another key (Esc=cancel)", 'f', kCoin1, '5', true},
      {"the input's own key is no conflict", kP1Button1, {'Z'}, "", 'z', kCoin2, '6', false},
  };
  for (const Case& c : cases) {
    reset_input_defaults(play_.settings.input);
    refresh_key_labels(play_);
    key_config_command(play_, kKeyButtonFirst + c.input);
    for (size_t i = 0; i < c.presses.size(); ++i) {
      press(c.presses[i]);
      if (i == 0 && !c.status.empty()) {
        EXPECT_EQ(english_fallback(menu_.key_config.status_text), c.status) << c.name;
      }
    }
    EXPECT_EQ(key(c.input), c.input_key) << c.name;
    EXPECT_EQ(key(c.other), c.other_key) << c.name;
    EXPECT_EQ(menu_.key_config.capture_index >= 0, c.capturing) << c.name;
    // No two inputs ever share a key.
    for (int a = 0; a < kLogicalInputCount; ++a) {
      EXPECT_EQ(input_with_key(play_.settings.input, a, key(a)), -1) << c.name << ": input " << a;
    }
    press(kEscape);
  }
}

TEST_F(KeyConflicts, AKeyOfAGameInputIsNotAHotKey) {
  EXPECT_FALSE(key_is_game_input(play_.settings.input, 'p'));
  EXPECT_TRUE(key_is_game_input(play_.settings.input, 'z'));
  play_.settings.input.keys[kStart1] = 'p';  // a settings file edited by hand
  EXPECT_TRUE(key_is_game_input(play_.settings.input, 'p'));
  ASSERT_NE(find_hot_key('p'), nullptr);
  EXPECT_EQ(find_hot_key('z'), nullptr);
}

}  // namespace
