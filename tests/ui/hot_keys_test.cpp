// The hot-key table: what a key press gives (modifiers, held keys, keys given to game inputs),
// that a press acts through the command dispatch with its replay guard, and that the help box
// and the usage text list every hot key.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "hosts/cli/command_line.h"
#include "support/menu_fixture.h"
#include "ui/keys/hot_keys.h"
#include "ui/keys/key_conflicts.h"
#include "ui/menus/commands.h"
#include "ui/menus/menu_ids.h"
#include "ui/run/board_truth.h"
#include "ui/text/english_fallback.h"
#include "ui/run/frame_step.h"

namespace {

constexpr int32_t function_key(int n) { return 0x4000003A + n - 1; }

TEST(HotKeys, APressGivesItsCommandWithTheRightModifierUnlessAGameInputHasTheKey) {
  struct Case {
    const char* name;
    int32_t keycode;
    bool alt, ctrl;
    int32_t game_key;  // a key given to player 1's start first (0: the defaults)
    int command;       // 0: no hot key
  };
  const std::vector<Case> cases = {
      {"P pauses", 'p', false, false, 0, cmd::kPause},
      {"Ctrl+P still pauses (other modifiers are ignored)", 'p', false, true, 0, cmd::kPause},
      {"F11", function_key(11), false, false, 0, cmd::kFullscreen},
      {"Alt+Enter", '\r', true, false, 0, cmd::kFullscreen},
      {"Enter alone", '\r', false, false, 0, 0},
      {"Ctrl+O", 'o', false, true, 0, cmd::kOpenSet},
      {"O alone", 'o', false, false, 0, 0},
      {"F5 saves the current slot", function_key(5), false, false, 0, cmd::kSaveCurrentSlot},
      {"F7 loads it", function_key(7), false, false, 0, cmd::kLoadCurrentSlot},
      {"Esc", 27, false, false, 0, cmd::kEscapeKey},
      {"Tab is held, not pressed", '\t', false, false, 0, 0},
      {"Z is a game input", 'z', false, false, 0, 0},
      {"P given to a game input is that input only", 'p', false, false, 'p', 0},
      {"Ctrl+O with O given to a game input", 'o', false, true, 'o', cmd::kOpenSet},
      {"Esc given to a game input still leaves", 27, false, false, 27, cmd::kEscapeKey},
  };
  for (const Case& c : cases) {
    InputConfig config;
    reset_input_defaults(config);
    if (c.game_key != 0) config.keys[kStart1] = c.game_key;
    const HotKey* hot = pressed_hot_key(config, c.keycode, c.alt, c.ctrl);
    EXPECT_EQ(hot != nullptr ? hot->command : 0, c.command) << c.name;
  }
}

// The key window refuses the keys that are hot keys alone; a key a hot key needs with a modifier
// is free for the game.
TEST(HotKeys, TheKeyWindowRefusesEveryHotKeyWithoutAModifier) {
  for (const HotKey& hot : hot_key_table()) {
    const HotKey* found = find_hot_key(hot.keycode);
    if (hot.modifier == HotKeyModifier::none) {
      EXPECT_EQ(found, &hot) << hot.name;
    } else {
      EXPECT_TRUE(found == nullptr || found->modifier == HotKeyModifier::none) << hot.name;
    }
  }
  EXPECT_EQ(find_hot_key('o'), nullptr);
  EXPECT_EQ(find_hot_key('\r'), nullptr);
}

TEST(HotKeys, TheHelpBoxAndTheUsageTextListEveryHotKey) {
  const std::string help = keys_help_text();
  std::ostringstream usage;
  print_usage(usage, "vtrn");
  for (const HotKey& hot : hot_key_table()) {
    EXPECT_NE(help.find(hot.name), std::string::npos) << hot.name;
    EXPECT_NE(help.find(hot.help), std::string::npos) << hot.help;
    EXPECT_NE(usage.str().find(hot.name), std::string::npos) << hot.name;
    EXPECT_NE(usage.str().find(english_fallback(hot.help)), std::string::npos) << hot.help;
  }
}

class HotKeyDispatch : public MenuFixture {};

// A hot key acts as its menu item does, and a replay refuses those that would change the board.
TEST_F(HotKeyDispatch, PressesGoThroughTheCommandDispatchAndItsReplayGuard) {
  play_.settings.sound_enabled = false;
  dispatch_command(play_, hot_key(HotKeyId::pause).command);
  EXPECT_TRUE(play_.paused);
  EXPECT_TRUE(menu_.checks.checked(cmd::kPause)) << "the check mark follows a hot key";
  dispatch_command(play_, hot_key(HotKeyId::pause).command);

  dispatch_command(play_, hot_key(HotKeyId::next_slot).command);
  EXPECT_EQ(play_.settings.playback.slot, 1);
  EXPECT_TRUE(menu_.checks.checked(cmd::kStateSelectFirst + 1));

  session_->start_recording();
  for (int i = 0; i < 5; ++i) emulate_frame(play_, FrameMode::normal);
  session_->stop_recording();
  dispatch_command(play_, hot_key(HotKeyId::save_state).command);
  std::string error;
  ASSERT_TRUE(session_->start_replay(session_->recorded(), error)) << error;
  for (const HotKeyId id : {HotKeyId::reset, HotKeyId::load_state, HotKeyId::open_set}) {
    const HotKey& hot = hot_key(id);
    play_.notices.clear();
    dispatch_command(play_, hot.command);
    ASSERT_GT(play_.notices.timed_count, 0) << hot.name;
    EXPECT_EQ(play_.notices.timed[static_cast<size_t>(play_.notices.timed_count - 1)].text,
              std::string(kNoticeNotWhileReplaying))
        << hot.name;
    EXPECT_TRUE(session_->replaying()) << hot.name;
  }
  EXPECT_EQ(host_.rom_set_choosers_opened, 0);
  play_.running = true;
  dispatch_command(play_, hot_key(HotKeyId::escape).command);
  EXPECT_FALSE(play_.running) << "Esc in a window quits";
}

// 도움말 > 키 안내 lists the keys in force: a rebound game key of either player shows with its new
// key, every hot key with its own.
TEST_F(HotKeyDispatch, TheKeyListShowsTheKeysTheGameRunsWith) {
  play_.settings.input.keys[kP1Button1] = 'q';
  play_.settings.input.keys[kP2Left] = 'j';
  dispatch_command(play_, cmd::kKeysHelp);
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_EQ(shown_dialogs()[0].caption, "키 안내");
  const std::string& text = shown_dialogs()[0].text;
  for (const char* expected : {"1P 버튼 1: Q", "2P 왼쪽: J", "1P 버튼 2: X", "2P 오른쪽: D", "코인 1: #53"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " in\n" << text;
  }
  EXPECT_EQ(text.find("1P 버튼 1: Z"), std::string::npos) << text;
  for (const HotKey& hot : hot_key_table()) EXPECT_NE(text.find(hot.name), std::string::npos) << hot.name;
}

}  // namespace
