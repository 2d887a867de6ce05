// The rewind ring walks back through exactly the frames that were played, within its memory
// bounds; run-ahead shows a button press exactly N frames sooner and keeps the real frame's sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "session/input_log.h"
#include "session/rewind_ring.h"
#include "session/run_ahead.h"
#include "board/save_state.h"
#include "demo/demo_board.h"
#include "romset/rom_set.h"

namespace {

DemoInputs walk_input(uint64_t frame) {
  DemoInputs in;
  if (frame >= 20 && frame < 24) in.system = 0xFE;
  if (frame >= 40 && frame < 44) in.system = 0xFB;
  if (frame >= 60) in.p1 = static_cast<uint8_t>(~((frame / 11) % 16 | (frame % 6 == 0 ? 0x10 : 0)));
  return in;
}

TEST(Rewind, StepsBackThroughThePlayedFramesPictureAndState) {
  DemoBoard demo("vtrndk.zip");
  Board& b = *demo.board;
  const RomSetIdentity id = rom_set_identity(b, Release::New);
  RewindRing ring;
  ring.configure(8u << 20, 1000);

  // Play 400 frames, pushing before each one; remember each frame's picture and state after it.
  std::vector<BoardCheck> after;
  for (int f = 0; f < 400; ++f) {
    const DemoInputs in = walk_input(b.frame_count);
    b.set_inputs(in.p1, in.p2, in.system);
    ring.push(b, id);
    b.run_frame();
    after.push_back(board_check(b));
  }
  EXPECT_EQ(ring.frames(), 400u);

  // Each step back shows the frame before, with the same picture, sound and RAM as when played.
  std::string error;
  for (int f = 399; f >= 0; --f) {
    ASSERT_TRUE(ring.step_back(b, id, error)) << "frame " << f << ": " << error;
    ASSERT_EQ(board_check(b), after[f]) << "frame " << f;
  }
  EXPECT_FALSE(ring.step_back(b, id, error));
  EXPECT_EQ(ring.frames(), 0u);
}

TEST(Rewind, DropsTheOldestFramesAtItsLimitsAndPlaysOnAfterRewinding) {
  DemoBoard demo("vtrndk.zip");
  Board& b = *demo.board;
  const RomSetIdentity id = rom_set_identity(b, Release::New);

  // A frame limit.
  RewindRing by_frames;
  by_frames.configure(8u << 20, 50);
  // A memory limit far below what the frames need.
  RewindRing by_memory;
  by_memory.configure(64u << 10, 100000);
  for (int f = 0; f < 300; ++f) {
    const DemoInputs in = walk_input(b.frame_count);
    b.set_inputs(in.p1, in.p2, in.system);
    by_frames.push(b, id);
    by_memory.push(b, id);
    b.run_frame();
    EXPECT_LE(by_memory.bytes_used(), (64u << 10) + state_size(false));
  }
  EXPECT_EQ(by_frames.frames(), 50u);
  EXPECT_GT(by_memory.frames(), 2u);
  EXPECT_LT(by_memory.frames(), 300u);

  // Rewind 30 frames, then play on with new pushes and rewind again through both stretches.
  std::string error;
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(by_frames.step_back(b, id, error)) << error;
  std::vector<BoardCheck> replayed;
  for (int f = 0; f < 10; ++f) {
    by_frames.push(b, id);
    b.run_frame();
    replayed.push_back(board_check(b));
  }
  for (int f = 9; f >= 0; --f) {
    ASSERT_TRUE(by_frames.step_back(b, id, error)) << error;
    EXPECT_EQ(board_check(b), replayed[f]);
  }
  uint32_t left = 0;
  while (by_frames.step_back(b, id, error)) ++left;
  EXPECT_EQ(left, 20u);
}

TEST(Rewind, DifferenceCodingRoundTripsAndRefusesDamage) {
  std::vector<uint8_t> a(70000), b(70000);
  for (std::size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<uint8_t>(i * 7);
    b[i] = (i % 1000 < 3 || i > 69990 || (i > 100 && i < 66000 + 100)) ? static_cast<uint8_t>(i * 13) : a[i];
  }
  std::vector<uint8_t> coded(coded_difference_bound(a.size()));
  const std::size_t n = code_difference(a.data(), b.data(), a.size(), coded.data());
  std::vector<uint8_t> back = b;
  ASSERT_TRUE(apply_difference(coded.data(), n, back.data(), back.size()));
  EXPECT_EQ(back, a);
  EXPECT_FALSE(apply_difference(coded.data(), n - 1, back.data(), back.size()));
  EXPECT_FALSE(apply_difference(coded.data(), n, back.data(), back.size() - 10));

  // Equal stretches longer than one run can count (65,535 bytes), and differences at odd offsets
  // and at both ends: the equal bytes are found a word at a time.
  for (const std::vector<std::size_t>& changed : std::vector<std::vector<std::size_t>>{
           {}, {0}, {69999}, {1, 65536 + 3}, {7, 8, 9, 65535, 65536}, {13, 40000, 69998}}) {
    std::vector<uint8_t> c = a;
    for (std::size_t at : changed) c[at] = static_cast<uint8_t>(~c[at]);
    const std::size_t m = code_difference(a.data(), c.data(), a.size(), coded.data());
    EXPECT_LE(m, 4 * (changed.size() + 2) + changed.size());
    std::vector<uint8_t> again = c;
    ASSERT_TRUE(apply_difference(coded.data(), m, again.data(), again.size()));
    EXPECT_EQ(again, a) << changed.size() << " changed bytes";
  }
}

constexpr int kPressFrame = 300;

// The frame at which the board test program's live input display first differs from the run
// without the press (player 1's button 1 held from kPressFrame for six frames).
int first_frame_showing_press(int run_ahead) {
  std::vector<uint32_t> reference;
  std::vector<uint32_t> pressed;
  for (const bool press : {false, true}) {
    DemoBoard demo("vtrntest.zip");
    Board& b = *demo.board;
    RunAhead ahead;
    ahead.prepare();
    for (int f = 0; f < 330; ++f) {
      const bool down = press && f >= kPressFrame && f < kPressFrame + 6;
      b.set_inputs(down ? 0xEF : 0xFF, 0xFF, 0xFF);
      ahead.run_frame(b, run_ahead);
      (press ? pressed : reference).push_back(crc32_of(reinterpret_cast<const uint8_t*>(b.frame_buffer),
                                                       sizeof b.frame_buffer));
    }
  }
  for (std::size_t f = 0; f < pressed.size(); ++f) {
    if (pressed[f] != reference[f]) return static_cast<int>(f);
  }
  return -1;
}

// Run-ahead N shows the press N frames sooner, but never before the frame the press happens in:
// the board test program draws a press one frame after reading it, so N = 1 already shows it in
// the press frame and N = 2 cannot go further.
TEST(RunAhead, ThePressShowsNFramesSoonerDownToThePressFrame) {
  const int without = first_frame_showing_press(0);
  ASSERT_EQ(without, kPressFrame + 1) << "the board test program no longer shows a press one frame late";
  for (int n = 1; n <= 2; ++n) {
    EXPECT_EQ(first_frame_showing_press(n), std::max(kPressFrame, without - n)) << "run-ahead " << n;
  }
}

TEST(RunAhead, TheRealFrameStaysTheOneThatCounts) {
  // Two boards with the same inputs, one with run-ahead 2: same sound and state every frame.
  DemoBoard plain("vtrndk.zip");
  DemoBoard ahead_board("vtrndk.zip");
  const RomSetIdentity id = rom_set_identity(*plain.board, Release::New);
  RunAhead ahead;
  ahead.prepare();
  std::vector<uint8_t> s1, s2;
  for (int f = 0; f < 300; ++f) {
    const DemoInputs in = walk_input(plain.board->frame_count);
    plain.board->set_inputs(in.p1, in.p2, in.system);
    ahead_board.board->set_inputs(in.p1, in.p2, in.system);
    plain.board->run_frame();
    ahead.run_frame(*ahead_board.board, 2);
    ASSERT_EQ(plain.board->samples, ahead_board.board->samples) << "frame " << f;
    save_state(*plain.board, id, false, s1);
    save_state(*ahead_board.board, id, false, s2);
    ASSERT_EQ(s1, s2) << "frame " << f;
  }
}

}  // namespace
