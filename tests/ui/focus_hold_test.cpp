// A game held because another window has the focus says so, in the notice over the picture and
// in the title, as a paused game does; the player's own pause is what shows while both hold it.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "support/menu_fixture.h"
#include "ui/overlay/notices.h"
#include "ui/run/actions.h"
#include "ui/run/audio_problem.h"

namespace {

TEST_F(MenuFixture, FocusHoldIsShownLikeAPause) {
  struct Step {
    const char* what;
    bool focus_away;
    bool press_pause;  // P pressed at this step
    std::string notice;
    std::string title_has;  // "" = no bracket at all
  };
  const Step steps[] = {
      {"another window takes the focus", true, false, kNoticeFocusPaused, "[일시정지 (창 비활성)]"},
      {"the focus comes back", false, false, "", ""},
      {"the focus goes again", true, false, kNoticeFocusPaused, "[일시정지 (창 비활성)]"},
      {"P on top of it", true, true, kNoticePaused, "[PAUSE]"},
      {"the focus comes back, still paused", false, false, kNoticePaused, "[PAUSE]"},
      {"P again", false, true, "", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    set_focus_hold(play_, s.focus_away);
    if (s.press_pause) toggle_pause(play_);
    EXPECT_EQ(play_.notices.lasting, s.notice);
    ASSERT_FALSE(host_.titles.empty());
    const std::string& title = host_.titles.back();
    if (s.title_has.empty()) {
      EXPECT_EQ(title.find('['), std::string::npos) << title;
    } else {
      EXPECT_NE(title.find(s.title_has), std::string::npos) << title;
    }
  }
}

// Sound off: a device problem says nothing; sound on: a box the first time, then a notice.
TEST_F(MenuFixture, ASoundDeviceProblemIsShownOncePerProblem) {
  play_.settings.sound_enabled = false;
  EXPECT_EQ(report_audio_problem(play_, "no device"), AudioProblemShown::nothing);
  play_.settings.sound_enabled = true;
  EXPECT_EQ(report_audio_problem(play_, "no device"), AudioProblemShown::box);
  EXPECT_EQ(report_audio_problem(play_, "no device"), AudioProblemShown::notice);
  EXPECT_EQ(report_audio_problem(play_, "another\nreason"), AudioProblemShown::box);
  ASSERT_EQ(shown_dialogs().size(), 2u);
  EXPECT_EQ(shown_dialogs()[0].caption, "소리 장치");
  EXPECT_EQ(shown_dialogs()[1].text, audio_problem_text("another\nreason"));
  audio_device_works(play_);
  EXPECT_EQ(report_audio_problem(play_, "another\nreason"), AudioProblemShown::box) << "a problem after a working device";
  Settings reread;
  reread.path = play_.settings.path;
  reread.load();
  EXPECT_EQ(reread.audio_problem, "another reason");
}

// Esc quits at once, but while recording only as a second Esc within a second of the first.
TEST_F(MenuFixture, EscapeWhileRecordingAsksForASecondOne) {
  quit_by_escape(play_);
  EXPECT_FALSE(play_.running) << "not recording: Esc quits";

  play_.running = true;
  session_->start_recording();
  quit_by_escape(play_);
  EXPECT_TRUE(play_.running) << "the first Esc while recording";
  ASSERT_GT(play_.notices.timed_count, 0);
  EXPECT_EQ(play_.notices.timed[static_cast<size_t>(play_.notices.timed_count - 1)].text, kNoticeEscapeAgain);
  play_.escape_at = monotonic_now_ns() - 3'000'000'000;  // an Esc long ago counts for nothing
  quit_by_escape(play_);
  EXPECT_TRUE(play_.running) << "an Esc seconds after the first one";
  const int64_t asked = play_.escape_at;
  quit_by_escape(play_);
  if (monotonic_now_ns() - asked > 900'000'000) GTEST_SKIP() << "the machine held this test up for a second";
  EXPECT_FALSE(play_.running) << "the second Esc within a second quits";
}

}  // namespace
