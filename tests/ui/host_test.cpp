// What the actions ask of the host, and what they do when the host cannot give it: a window that
// cannot be created, sound to drop or queue, the title, the key window and the pads.
#include <gtest/gtest.h>

#include "session/session.h"
#include "support/menu_fixture.h"
#include "ui/run/actions.h"
#include "ui/menus/commands.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_ids.h"
#include "ui/run/frame_step.h"

namespace {

using HostActions = MenuFixture;

// A failed switch must roll back in the setting, the settings file and the check mark together.
// The fallback -1 tells a written 0 from a missing value.
TEST_F(HostActions, FullscreenThatCannotBeShownGoesBackToTheWindow) {
  host_.video_works = false;
  dispatch_command(play_, cmd::kFullscreen);
  EXPECT_FALSE(play_.settings.fullscreen);
  EXPECT_EQ(host_.video_recreations, 2);  // the fullscreen attempt, then the window again
  EXPECT_EQ(file_value("Display", "Fullscreen", -1), 0);
  EXPECT_FALSE(menu_.checks.checked(cmd::kFullscreen));

  // The same command now has to turn fullscreen on, which it can do only if the failure above
  // really left the setting off.
  host_.video_works = true;
  dispatch_command(play_, cmd::kFullscreen);
  EXPECT_TRUE(play_.settings.fullscreen);
  EXPECT_EQ(file_value("Display", "Fullscreen", -1), 1);
  EXPECT_TRUE(menu_.checks.checked(cmd::kFullscreen));
}

TEST_F(HostActions, RendererThatCannotBeShownKeepsTheOldOneWithAnErrorBox) {
  // Starting from OpenGL makes the software command a real change. The later checks mean nothing
  // without it.
  ASSERT_EQ(play_.settings.renderer, Renderer::OpenGL);
  host_.video_works = false;
  dispatch_command(play_, cmd::kRendererSoftware);
  EXPECT_EQ(play_.settings.renderer, Renderer::OpenGL);
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_TRUE(shown_dialogs()[0].error());
  EXPECT_EQ(shown_dialogs()[0].text, "Failed to switch renderer.");
  EXPECT_TRUE(menu_.checks.checked(cmd::kRendererOpenGL));

  host_.video_works = true;
  dispatch_command(play_, cmd::kRendererSoftware);
  EXPECT_EQ(play_.settings.renderer, Renderer::Software);
  // The list still holds the earlier error, so a count of 1 means the successful switch showed no
  // box.
  EXPECT_EQ(shown_dialogs().size(), 1u);
}

TEST_F(HostActions, SoundIsQueuedOnlyForHeardFramesWithSoundOn) {
  emulate_frame(play_, FrameMode::normal);
  emulate_frame(play_, FrameMode::silent);
  EXPECT_EQ(host_.audio_blocks, 1);
  dispatch_command(play_, cmd::kSound);  // off: what is queued is dropped
  EXPECT_FALSE(play_.settings.sound_enabled);
  EXPECT_TRUE(board_->host_mute);
  EXPECT_EQ(host_.audio_clears, 1);
  // A normal frame with sound off must leave the count at 1, the block queued before the command.
  emulate_frame(play_, FrameMode::normal);
  EXPECT_EQ(host_.audio_blocks, 1);
}

TEST_F(HostActions, ResetAndResumeStartTheSoundQueueAgain) {
  dispatch_command(play_, cmd::kReset);
  EXPECT_EQ(host_.audio_clears, 1);
  dispatch_command(play_, cmd::kPause);
  EXPECT_EQ(host_.audio_clears, 1);  // pausing keeps what is queued
  // The second kPause resumes, and the resume does the clearing: one clear from the reset plus
  // this one makes 2.
  dispatch_command(play_, cmd::kPause);
  EXPECT_EQ(host_.audio_clears, 2);
}

TEST_F(HostActions, TitleFollowsThePause) {
  dispatch_command(play_, cmd::kPause);
  ASSERT_FALSE(host_.titles.empty());
  EXPECT_NE(host_.titles.back().find("[PAUSE]"), std::string::npos) << host_.titles.back();
  // Resuming must set a new title. Otherwise back() would still return the one with the mark.
  dispatch_command(play_, cmd::kPause);
  EXPECT_EQ(host_.titles.back().find("[PAUSE]"), std::string::npos) << host_.titles.back();
}

TEST_F(HostActions, RunAheadChoiceReachesTheSessionAtOnce) {
  // The offset from the first id is the number of frames: +2 gives 2, and +0 switches run-ahead
  // off.
  dispatch_command(play_, cmd::kRunAheadFirst + 2);
  EXPECT_EQ(session_->run_ahead(), 2);
  EXPECT_EQ(file_value("States", "RunAhead", -1), 2);
  dispatch_command(play_, cmd::kRunAheadFirst);
  EXPECT_EQ(session_->run_ahead(), 0);
}

TEST_F(HostActions, KeyWindowAndPadsGoThroughTheHost) {
  dispatch_command(play_, cmd::kKeyConfig);
  EXPECT_EQ(host_.key_windows_opened, 1);

  // The text expected below takes its count from these two pads.
  host_.pads.assign(2, PadBaseline{{0, 0}, {0}, {0}});
  dispatch_command(play_, cmd::kPadRescan);
  EXPECT_EQ(host_.pad_rescans, 1);
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_EQ(shown_dialogs()[0].text, "게임패드 2개를 검색했습니다.\n\npads: 2");
}

TEST_F(HostActions, PadCaptureReadsThePadsThroughTheHost) {
  host_.pads.assign(1, PadBaseline{{0, 0, 0}, {0, 0}, {0}});
  key_config_opened(play_);
  key_config_command(play_, kKeyButtonFirst + kP1Button2);
  // The button goes down after the command has started the capture and before the poll, so the
  // poll has a change to find.
  host_.pads[0]->buttons[2] = 1;
  poll_pad_capture(play_);
  const PadBinding& bound = play_.settings.input.pad_bindings[kP1Button2][0];
  EXPECT_EQ(bound.device, 0);
  EXPECT_EQ(bound.kind, kBindButton);
  EXPECT_EQ(bound.number, 2);
  // Devices are shown counting from 1 and buttons from 0, so device 0 with button 2 reads "J1 B2".
  // The keyboard key stays in front of the pad binding.
  EXPECT_EQ(menu_.key_config.button_texts[kP1Button2], "X | J1 B2");  // the host's key name for 'x'
}

}  // namespace
