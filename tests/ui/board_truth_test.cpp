// One truth for the board, the menu and the settings file: after a state load or a rewind the
// menu ticks what the game runs with and the file keeps it (a replayed DIP change shows in the
// menu, the file keeping the player's own switches); a replay
// refuses every input that would make the board differ from its recording, with a notice, and
// ends with its verdict; the fast-forward toggle has its check mark; rewinding says when it
// stops at the oldest frame or is turned off.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
#include "ui/keys/hot_keys.h"
#include "support/rom_set_writer.h"
#include "ui/run/frame_step.h"

namespace {

const int kDifficultyHard = dip_item("vtrn_difficulty", "Hard");
const int kDifficultyEasy = dip_item("vtrn_difficulty", "Easy");

class BoardTruth : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    play_.settings.sound_enabled = false;
  }
  void frames(int count) {
    for (int i = 0; i < count; ++i) emulate_frame(play_, FrameMode::normal);
  }
  // The menu, the settings in memory, the settings file and the board agree on the difficulty.
  void expect_difficulty(bool hard, const char* when) {
    const int id = hard ? kDifficultyHard : kDifficultyEasy;
    const int other = hard ? kDifficultyEasy : kDifficultyHard;
    EXPECT_TRUE(menu_.checks.checked(id)) << when;
    EXPECT_FALSE(menu_.checks.checked(other)) << when;
    EXPECT_EQ(play_.settings.dip_a, board_->dip_a) << when;
    EXPECT_EQ(play_.settings.dip_b, board_->dip_b) << when;
    EXPECT_EQ(file_value("DIP", "SWA", -1), board_->dip_a) << when;
    EXPECT_EQ(file_value("DIP", "SWB", -1), board_->dip_b) << when;
  }
  std::string newest_notice() const {
    const NoticeBoard& n = play_.notices;
    return n.timed_count == 0 ? std::string() : n.timed[static_cast<size_t>(n.timed_count - 1)].text;
  }
};

TEST_F(BoardTruth, StateLoadAndRewindCarryTheirDipSwitchesIntoTheMenuAndTheFileAReplayIntoTheMenuOnly) {
  // A state saved on Hard, loaded after Easy was chosen.
  dispatch_command(play_, kDifficultyHard);
  frames(3);
  save_state_slot(play_, 0);
  dispatch_command(play_, kDifficultyEasy);
  expect_difficulty(false, "Easy chosen");
  load_state_slot(play_, 0);
  expect_difficulty(true, "after the state load");

  // Rewinding back over a change of the DIP switches.
  configure_rewind(play_);
  dispatch_command(play_, kDifficultyHard);
  frames(5);
  dispatch_command(play_, kDifficultyEasy);
  frames(5);
  expect_difficulty(false, "Easy before the rewind");
  play_.playback.rewind_held = true;
  for (int i = 0; i < 8; ++i) run_playback_step(play_);
  play_.playback.rewind_held = false;
  expect_difficulty(true, "after rewinding past the change");

  // A replay's DIP changes show in the menu as they happen.
  session_->start_recording();
  frames(4);
  dispatch_command(play_, kDifficultyEasy);
  frames(4);
  dispatch_command(play_, kDifficultyHard);
  frames(4);
  session_->stop_recording();
  Recording recording = session_->recorded();
  dispatch_command(play_, kDifficultyEasy);
  std::string error;
  ASSERT_TRUE(session_->start_replay(recording, error)) << error;
  frames(6);
  expect_difficulty(false, "in the middle of the replay");
  frames(20);
  EXPECT_FALSE(session_->replaying());
  // The menu shows what the replay ended on; the file keeps the player's own choice (Easy).
  EXPECT_TRUE(menu_.checks.checked(kDifficultyHard));
  EXPECT_EQ(play_.settings.dip_a, board_->dip_a);
  EXPECT_NE(file_value("DIP", "SWA", -1), board_->dip_a) << "the replay's switches were saved as the player's";
  dispatch_command(play_, kDifficultyHard);  // nothing new: still the replay's value
  dispatch_command(play_, kDifficultyEasy);
  expect_difficulty(false, "Easy chosen after the replay");
}

TEST_F(BoardTruth, AReplayRefusesWhatWouldChangeTheBoardAndEndsWithItsVerdict) {
  frames(5);  // the recording starts from a state
  session_->start_recording();
  frames(130);  // two checks
  session_->stop_recording();
  const Recording recording = session_->recorded();
  save_state_slot(play_, 3);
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
    play_.notices.clear();
    const uint8_t dip_a = board_->dip_a;
    const Settings before = play_.settings;
    dispatch_command(play_, c.id);
    EXPECT_TRUE(session_->replaying()) << c.name;
    if (c.refused) {
      EXPECT_EQ(newest_notice(), kNoticeNotWhileReplaying) << c.name;
      EXPECT_EQ(english_fallback(newest_notice()), "Not while replaying");
      EXPECT_EQ(board_->dip_a, dip_a) << c.name;
      EXPECT_EQ(play_.settings.dip_a, before.dip_a) << c.name;
      EXPECT_EQ(play_.settings.cheats_enabled, before.cheats_enabled) << c.name;
    } else {
      EXPECT_NE(newest_notice(), kNoticeNotWhileReplaying) << c.name;
    }
    if (play_.paused) dispatch_command(play_, cmd::kPause);
    play_.playback.fast_forward_on = false;
  }
  // F2 and Backspace say the same.
  play_.notices.clear();
  front_end_reset(play_);
  EXPECT_EQ(newest_notice(), kNoticeNotWhileReplaying);
  play_.notices.clear();
  play_.playback.rewind_held = true;
  run_playback_step(play_);
  play_.playback.rewind_held = false;
  run_playback_step(play_);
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

// Every way of opening another ROM set (열기... and its Ctrl+O, a recent set, a dropped archive)
// is refused while a replay plays, as the ROM mode items are; once the replay has ended the same
// commands open the set.
TEST_F(BoardTruth, AReplayRefusesAnotherRomSetHoweverItIsOpened) {
  const std::filesystem::path archive = dir_ / "other" / "vtrndk.zip";
  std::filesystem::create_directories(archive.parent_path());
  write_rom_set_zip(archive, Release::New);

  struct Case {
    const char* name;
    int id;
    bool chooser;  // the command opens the program's chooser (else it loads the archive itself)
  };
  const std::vector<Case> cases = {
      {"열기...", cmd::kOpenSet, true},
      {"Ctrl+O", hot_key(HotKeyId::open_set).command, true},
      {"the newest recent set", cmd::kRecentSetFirst, false},
      {"an archive dropped onto the window", cmd::kDroppedSet, false},
  };
  for (const Case& c : cases) {
    // Recorded on the set now loaded (an earlier case opened another one).
    session_->start_recording();
    frames(10);
    session_->stop_recording();
    std::string error;
    ASSERT_TRUE(session_->start_replay(session_->recorded(), error)) << c.name << ": " << error;
    frames(2);
    play_.roms_dir = dir_.path;
    play_.settings.recent_sets = {archive.string()};
    play_.dropped_set = archive;
    play_.notices.clear();
    host_.rom_set_choosers_opened = 0;
    EXPECT_TRUE(command_changes_the_board(c.id)) << c.name;
    dispatch_command(play_, c.id);
    EXPECT_TRUE(session_->replaying()) << c.name << " ended the replay";
    EXPECT_EQ(newest_notice(), kNoticeNotWhileReplaying) << c.name;
    EXPECT_EQ(host_.rom_set_choosers_opened, 0) << c.name;
    EXPECT_EQ(play_.roms_dir, dir_.path) << c.name << " opened the set";

    frames(20);  // to the replay's end
    ASSERT_FALSE(session_->replaying()) << c.name;
    dispatch_command(play_, c.id);
    if (c.chooser) {
      EXPECT_EQ(host_.rom_set_choosers_opened, 1) << c.name << " after the replay";
    } else {
      EXPECT_EQ(play_.roms_dir, archive.parent_path()) << c.name << " after the replay";
    }
  }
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
    dispatch_command(play_, s.id);
    EXPECT_EQ(menu_.checks.checked(cmd::kFastForward), s.fast_forward) << s.id;
    EXPECT_EQ(menu_.checks.checked(cmd::kPause), s.paused) << s.id;
  }
}

TEST_F(BoardTruth, RewindStopsAtTheOldestFrameWithItsPictureAndSaysSo) {
  play_.settings.playback.rewind = false;
  configure_rewind(play_);
  frames(3);
  play_.playback.rewind_held = true;
  run_playback_step(play_);
  EXPECT_EQ(english_fallback(play_.playback.notice), "Rewind is off (Settings menu)");

  play_.playback.rewind_held = false;
  run_playback_step(play_);
  play_.settings.playback.rewind = true;
  play_.settings.playback.rewind_seconds = 10;  // 600 frames kept
  configure_rewind(play_);
  frames(700);
  const uint64_t newest = board_->frame_count;
  play_.playback.notice.clear();
  play_.playback.rewind_held = true;
  int rewound = 0;
  while (rewound < 1000 && (run_playback_step(play_), play_.playback.rewinding)) ++rewound;
  EXPECT_EQ(rewound, 600);
  EXPECT_EQ(board_->frame_count, newest - 600 + 1) << "the oldest kept frame, shown with its picture";
  EXPECT_EQ(english_fallback(play_.playback.notice), "Rewind: oldest frame");
  const std::vector<uint32_t> picture(std::begin(board_->frame_buffer), std::end(board_->frame_buffer));
  for (int i = 0; i < 30; ++i) run_playback_step(play_);  // still held
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), std::begin(board_->frame_buffer)));
  EXPECT_EQ(board_->frame_count, newest - 600 + 1);
}

}  // namespace
