// The notice queue: what is shown when, in which order, how it fades and how it makes room.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "ui/overlay/notices.h"

namespace {

constexpr int64_t kMs = 1'000'000;

// The texts shown at now, top to bottom.
std::vector<std::string> shown(NoticeBoard& board, int64_t now) {
  std::array<ShownNotice, NoticeBoard::kMaxTimed + 1> out{};
  const int count = notices_shown(board, now, out);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back(*out[static_cast<size_t>(i)].text);
  return texts;
}

float opacity_of_last(NoticeBoard& board, int64_t now) {
  std::array<ShownNotice, NoticeBoard::kMaxTimed + 1> out{};
  const int count = notices_shown(board, now, out);
  return count == 0 ? -1.0f : out[static_cast<size_t>(count - 1)].opacity;
}

TEST(Notices, ShownForTheirTimeThenGone) {
  NoticeBoard board;
  board.post("리셋", 1000 * kMs);
  EXPECT_EQ(shown(board, 1000 * kMs), std::vector<std::string>{"리셋"});
  EXPECT_EQ(shown(board, 1000 * kMs + kNoticeShowNs - 1), std::vector<std::string>{"리셋"});
  EXPECT_TRUE(shown(board, 1000 * kMs + kNoticeShowNs).empty());
  board.post("", 5000 * kMs);  // an empty text shows nothing
  EXPECT_TRUE(shown(board, 5000 * kMs).empty());
}

TEST(Notices, FadeOutDuringTheLastPart) {
  NoticeBoard board;
  board.post("a", 0);
  EXPECT_FLOAT_EQ(opacity_of_last(board, 0), 1.0f);
  EXPECT_FLOAT_EQ(opacity_of_last(board, kNoticeShowNs - kNoticeFadeNs), 1.0f);
  EXPECT_NEAR(opacity_of_last(board, kNoticeShowNs - kNoticeFadeNs / 2), 0.5f, 1e-6);
  EXPECT_GT(opacity_of_last(board, kNoticeShowNs - 1), 0.0f);
}

// A still picture (the game paused) is redrawn only when a notice starts fading, on each frame of
// the fade, and when the last one goes; the lasting notice alone never asks for a redraw.
TEST(Notices, NextChangeIsTheFadeThenEveryFrameThenNothing) {
  NoticeBoard board;
  board.set_lasting("일시정지 중");
  EXPECT_EQ(notices_next_change(board, 0), INT64_MAX);
  board.post("a", 0);
  board.post("b", 500 * kMs);
  const int64_t fade = kNoticeShowNs - kNoticeFadeNs;
  EXPECT_EQ(notices_next_change(board, 0), fade);
  EXPECT_EQ(notices_next_change(board, fade + 10 * kMs), fade + 10 * kMs);  // "a" is fading
  board.expire(kNoticeShowNs);
  EXPECT_EQ(notices_next_change(board, kNoticeShowNs), 500 * kMs + fade);
  board.expire(500 * kMs + kNoticeShowNs);
  EXPECT_EQ(notices_next_change(board, 500 * kMs + kNoticeShowNs), INT64_MAX);
}

TEST(Notices, LastingFirstThenOldestToNewestAndTheOldestMakesRoom) {
  NoticeBoard board;
  board.set_lasting("일시정지 중");
  board.post("a", 0);
  board.post("b", 100 * kMs);
  board.post("c", 200 * kMs);
  EXPECT_EQ(shown(board, 300 * kMs), (std::vector<std::string>{"일시정지 중", "a", "b", "c"}));
  board.post("d", 400 * kMs);  // full: "a" goes
  EXPECT_EQ(shown(board, 500 * kMs), (std::vector<std::string>{"일시정지 중", "b", "c", "d"}));
  // Each keeps its own time: "b" ends first; the lasting notice stays until it is cleared.
  EXPECT_EQ(shown(board, 100 * kMs + kNoticeShowNs), (std::vector<std::string>{"일시정지 중", "c", "d"}));
  board.set_lasting("");
  EXPECT_EQ(shown(board, 400 * kMs + kNoticeShowNs - 1), std::vector<std::string>{"d"});
  EXPECT_EQ(shown(board, 400 * kMs + kNoticeShowNs), std::vector<std::string>{});
}

TEST(Notices, RepeatingTheNewestRestartsItsTimeInsteadOfStacking) {
  NoticeBoard board;
  board.post("사운드 끄기", 0);
  board.post("사운드 끄기", 1500 * kMs);
  EXPECT_EQ(shown(board, 1500 * kMs + kNoticeShowNs - 1), std::vector<std::string>{"사운드 끄기"});
  board.post("사운드 켜기", 1600 * kMs);
  board.post("사운드 끄기", 1700 * kMs);  // not the newest: a notice of its own
  EXPECT_EQ(shown(board, 1800 * kMs), (std::vector<std::string>{"사운드 끄기", "사운드 켜기", "사운드 끄기"}));
  board.clear();
  EXPECT_TRUE(shown(board, 1800 * kMs).empty());
}

}  // namespace
