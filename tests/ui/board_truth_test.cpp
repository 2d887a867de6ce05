// One truth for the board, the menu and the settings file: after a state load or a rewind the
// menu ticks what the game runs with and the file keeps it (a replayed DIP change shows in the
// menu, the file keeping the player's own switches); a replay
// refuses every input that would make the board differ from its recording, with a notice, and
// ends with its verdict; the fast-forward toggle has its check mark; rewinding says when it
// stops at the oldest frame or is turned off.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "ui/playback/playback.h"
#include "support/menu_fixture.h"
#include "ui/run/board_truth.h"
#include "ui/menus/commands.h"
#include "ui/text/english_fallback.h"
#include "ui/run/actions.h"
#include "ui/menus/menu_ids.h"
#include "support/game_rows.h"

namespace {

const int kDifficultyHard = dip_item("vtrn_difficulty", "Hard");
const int kDifficultyEasy = dip_item("vtrn_difficulty", "Easy");

class BoardTruth : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    app_.settings.sound_enabled = false;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) emulate_frame(app_, FrameMode::normal);
  }
  // The menu, the settings in memory, the settings file and the board agree on the difficulty.
  void expect_difficulty(bool hard, const char* when) {
    const int id = hard ? kDifficultyHard : kDifficultyEasy;
    const int other = hard ? kDifficultyEasy : kDifficultyHard;
    EXPECT_TRUE(menu_.checks.checked(id)) << when;
    EXPECT_FALSE(menu_.checks.checked(other)) << when;
    EXPECT_EQ(app_.settings.dip_a, board_->dip_a) << when;
    EXPECT_EQ(app_.settings.dip_b, board_->dip_b) << when;
    EXPECT_EQ(file_value("DIP", "SWA", -1), board_->dip_a) << when;
    EXPECT_EQ(file_value("DIP", "SWB", -1), board_->dip_b) << when;
  }
  std::string newest_notice() const {
    const NoticeBoard& n = app_.notices;
    return n.timed_count == 0 ? std::string() : n.timed[static_cast<size_t>(n.timed_count - 1)].text;
  }
};

TEST_F(BoardTruth, StateLoadAndRewindCarryTheirDipSwitchesIntoTheMenuAndTheFileAReplayIntoTheMenuOnly) {
  // A state saved on Hard, loaded after Easy was chosen.
  dispatch_command(app_, kDifficultyHard);
  frames(3);
  save_state_slot(app_, 0);
  dispatch_command(app_, kDifficultyEasy);
  expect_difficulty(false, "Easy chosen");
  load_state_slot(app_, 0);
  expect_difficulty(true, "after the state load");

  // Rewinding back over a change of the DIP switches.
  configure_rewind(app_);
  dispatch_command(app_, kDifficultyHard);
  frames(5);
  dispatch_command(app_, kDifficultyEasy);
  frames(5);
  expect_difficulty(false, "Easy before the rewind");
  app_.playback.rewind_held = true;
  for (int i = 0; i < 8; ++i) run_playback_step(app_);
  app_.playback.rewind_held = false;
  expect_difficulty(true, "after rewinding past the change");

  // A replay's DIP changes show in the menu as they happen.
  session_->start_recording();
  frames(4);
  dispatch_command(app_, kDifficultyEasy);
  frames(4);
  dispatch_command(app_, kDifficultyHard);
  frames(4);
  session_->stop_recording();
  Recording recording = session_->recorded();
  dispatch_command(app_, kDifficultyEasy);
  std::string error;
  ASSERT_TRUE(session_->start_replay(recording, error)) << error;
  frames(6);
  expect_difficulty(false, "in the middle of the replay");
  frames(20);
  EXPECT_FALSE(session_->replaying());
  // The menu shows what the replay ended on; the file keeps the player's own choice (Easy).
  EXPECT_TRUE(menu_.checks.checked(kDifficultyHard));
  EXPECT_EQ(app_.settings.dip_a, board_->dip_a);
  EXPECT_NE(file_value("DIP", "SWA", -1), board_->dip_a) << "the replay's switches were saved as the player's";
  dispatch_command(app_, kDifficultyHard);  // nothing new: still the replay's value
  dispatch_command(app_, kDifficultyEasy);
  expect_difficulty(false, "Easy chosen after the replay");
}

TEST_F(BoardTruth, AReplayRefusesWhatWouldChangeTheBoardAndEndsWithItsVerdict) {
  frames(5);  // the recording starts from a state
  session_->start_recording();
  frames(130);  // two checks
  session_->stop_recording();
  const Recording recording = session_->recorded();
  save_state_slot(app_, 3);
  std::string error;
  ASSERT_TRUE(session_->start_replay(recording, error)) << error;
  frames(2);

  struct Case {
    const char* name;
    int id;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"reset", cmd::kReset, true},
      {"a DIP switch", kDifficultyHard, true},
      {"DIP defaults", cmd::kDipDefaults, true},
      {"cheats on", cmd::kCheatsEnabled, true},
      {"a one-shot cheat", cmd::kGetKeyNow, true},
      {"a state load", cmd::kStateLoadFirst + 3, true},
      {"another ROM set", cmd::kRomReload, true},
      {"pause", cmd::kPause, false},
      {"fast-forward", cmd::kFastForward, false},
      {"a state save", cmd::kStateSaveFirst + 4, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(command_changes_the_board(c.id), c.refused) << c.name;
    app_.notices.clear();
    const uint8_t dip_a = board_->dip_a;
    const Settings before = app_.settings;
    dispatch_command(app_, c.id);
    EXPECT_TRUE(session_->replaying()) << c.name;
    if (c.refused) {
      EXPECT_EQ(newest_notice(), kNoticeNotWhileReplaying) << c.name;
      EXPECT_EQ(english_fallback(newest_notice()), "Not while replaying");
      EXPECT_EQ(board_->dip_a, dip_a) << c.name;
      EXPECT_EQ(app_.settings.dip_a, before.dip_a) << c.name;
      EXPECT_EQ(app_.settings.cheats_enabled, before.cheats_enabled) << c.name;
    } else {
      EXPECT_NE(newest_notice(), kNoticeNotWhileReplaying) << c.name;
    }
    if (app_.paused) dispatch_command(app_, cmd::kPause);
    app_.playback.fast_forward_on = false;
  }
  // F2 and Backspace say the same.
  app_.notices.clear();
  front_end_reset(app_);
  EXPECT_EQ(newest_notice(), kNoticeNotWhileReplaying);
  app_.notices.clear();
  app_.playback.rewind_held = true;
  run_playback_step(app_);
  app_.playback.rewind_held = false;
  run_playback_step(app_);
  EXPECT_EQ(newest_notice(), kNoticeNotWhileReplaying);
  EXPECT_TRUE(session_->replaying());

  // Played to its end: the verdict, with every check matched.
  testing::internal::CaptureStderr();
  frames(200);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(session_->replaying());
  EXPECT_EQ(err, "Replay finished: 130 of 130 frames, 2 checks matched\n");
  EXPECT_EQ(english_fallback(newest_notice()), "Replay finished: 130/130 frames, checks 2 matched");
}

TEST_F(BoardTruth, FastForwardToggleHasItsCheckMark) {
  struct Step {
    int id;
    bool fast_forward;
    bool paused;
  };
  const std::vector<Step> steps = {
      {cmd::kFastForward, true, false}, {cmd::kPause, true, true}, {cmd::kFastForward, false, true},
      {cmd::kPause, false, false},
  };
  for (const Step& s : steps) {
    dispatch_command(app_, s.id);
    EXPECT_EQ(menu_.checks.checked(cmd::kFastForward), s.fast_forward) << s.id;
    EXPECT_EQ(menu_.checks.checked(cmd::kPause), s.paused) << s.id;
  }
}

TEST_F(BoardTruth, RewindStopsAtTheOldestFrameWithItsPictureAndSaysSo) {
  app_.settings.playback.rewind = false;
  configure_rewind(app_);
  frames(3);
  app_.playback.rewind_held = true;
  run_playback_step(app_);
  EXPECT_EQ(english_fallback(app_.playback.notice), "Rewind is off (Settings menu)");

  app_.playback.rewind_held = false;
  run_playback_step(app_);
  app_.settings.playback.rewind = true;
  app_.settings.playback.rewind_seconds = 10;  // 600 frames kept
  configure_rewind(app_);
  frames(700);
  const uint64_t newest = board_->frame_count;
  app_.playback.notice.clear();
  app_.playback.rewind_held = true;
  int rewound = 0;
  while (rewound < 1000 && (run_playback_step(app_), app_.playback.rewinding)) ++rewound;
  EXPECT_EQ(rewound, 600);
  EXPECT_EQ(board_->frame_count, newest - 600 + 1) << "the oldest kept frame, shown with its picture";
  EXPECT_EQ(english_fallback(app_.playback.notice), "Rewind: oldest frame");
  const std::vector<uint32_t> picture(std::begin(board_->frame_buffer), std::end(board_->frame_buffer));
  for (int i = 0; i < 30; ++i) run_playback_step(app_);  // still held
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), std::begin(board_->frame_buffer)));
  EXPECT_EQ(board_->frame_count, newest - 600 + 1);
}

}  // namespace
