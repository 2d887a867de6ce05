// Our Z80 programs running on the board, loaded from ROM set archives: the picture they draw,
// the collisions they read and clear, bank switching, sound commands, mid-frame changes and the
// flipped screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board_harness.h"
#include "exercise_rom.h"
#include "romset/rom_set.h"
#include "support/temp_dir.h"

namespace {

using test_rom::colour_of;

// Palette bytes the exercise program writes.
constexpr uint8_t kSprite0 = 0x21;
constexpr uint8_t kSprite1 = 0x43;
constexpr uint8_t kForeground = 0x65;
constexpr uint8_t kBackground = 0x87;
constexpr uint8_t kBackgroundLater = 0xA9;

// Work RAM results of the main program (see board_main.s).
constexpr int kBankResults = 0x000;
constexpr int kCollisionResults = 0x010;
constexpr int kIrqCount = 0x020;
constexpr int kStage = 0x022;

class ExerciseProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    const test_rom::Images images = board_test::exercise_images();
    ASSERT_NE(images.program_rom[0], 0xFF) << "assembled programs missing in " << test_rom::program_dir();
    board_test::write_archive(dir / "vtrndk.zip", images);
    board = board_test::make_board();
    std::string error;
    ASSERT_TRUE(load_rom_set(*board, dir / "vtrndk.zip", Release::New, error)) << error;
  }

  uint32_t pixel(int line, int x) const { return board->frame_buffer[line * kLineWidth + x]; }

  // Expects the colour of a palette byte over a rectangle of frame-buffer pixels (inclusive).
  void expect_area(int top, int bottom, int left, int right, uint8_t palette_byte, const char* what) const {
    for (int line = top; line <= bottom; ++line) {
      for (int x = left; x <= right; ++x) {
        ASSERT_EQ(pixel(line, x), colour_of(palette_byte)) << what << " at line " << line << " x " << x;
      }
    }
  }

  TempDir dir;
  std::unique_ptr<Board> board;
};

TEST_F(ExerciseProgram, DrawsLayersAndSprites) {
  board->run_frame();
  board->run_frame();
  expect_area(0, 223, 0, 63, kBackground, "background");
  expect_area(80, 87, 64, 79, kForeground, "foreground row 10 column 4");
  expect_area(160, 167, 480, 495, kForeground, "foreground row 20 column 30");
  expect_area(79, 79, 64, 79, kBackground, "above the tile");
  expect_area(80, 87, 80, 81, kBackground, "right of the tile");
  // Sprite 0 on lines 100-115 at positions 270-285; sprite 1 on 108-123 at 278-293, in front.
  expect_area(99, 99, 260, 300, kBackground, "line above the sprites");
  expect_area(100, 107, 270, 285, kSprite0, "sprite 0 alone");
  expect_area(100, 107, 286, 293, kBackground, "right of sprite 0");
  expect_area(108, 115, 270, 277, kSprite0, "sprite 0 beside sprite 1");
  expect_area(108, 123, 278, 293, kSprite1, "sprite 1 over sprite 0");
  expect_area(116, 123, 270, 277, kBackground, "below sprite 0");
  expect_area(124, 124, 260, 300, kBackground, "line below the sprites");
}

TEST_F(ExerciseProgram, ReadsAndClearsCollisions) {
  board->run_frame();
  ASSERT_EQ(board->work_ram[kStage], 2);
  const uint8_t expected[] = {
      0xFF,  // sprite 1 over sprite 0: entry and flag
      0xFE,  // sprite 0 over sprite 1: flag only
      0xFF,  // sprite 0 over the background
      0xFF,  // sprite 1 over the background
      0xFE,  // no sprite 2: flag only
      0x7E,  // after clearing the entry and the flag
      0x7E,
      0x7F,  // background flag cleared, entry kept
      0x7E,  // entry 0 cleared, read through the mirror at 0xF040
  };
  for (size_t i = 0; i < sizeof expected; ++i) {
    EXPECT_EQ(board->work_ram[kCollisionResults + i], expected[i]) << "read " << i;
  }
  // The next frame draws the same overlaps again.
  board->run_frame();
  EXPECT_EQ(board->sprite_collision[1 * 32 + 0], 1);
  EXPECT_EQ(board->sprite_collision[0 * 32 + 1], 0);
  EXPECT_EQ(board->sprite_collision_flag, 1);
  EXPECT_EQ(board->background_collision[0], 1);
  EXPECT_EQ(board->background_collision[1], 1);
  EXPECT_EQ(board->background_collision[2], 0);
  EXPECT_EQ(board->background_collision[32], 0);
  EXPECT_EQ(board->background_collision_flag, 1);
}

TEST_F(ExerciseProgram, CallsIntoEveryBank) {
  board->run_frame();
  for (int bank = 0; bank < 4; ++bank) EXPECT_EQ(board->work_ram[kBankResults + bank], 0xB0 + bank) << bank;
  EXPECT_EQ(board->rom_bank, 3);
  EXPECT_EQ(board->video_mode, 0x0C);
}

TEST_F(ExerciseProgram, CountsInterruptsOnBothCpus) {
  for (int frame = 1; frame <= 5; ++frame) {
    board->run_frame();
    EXPECT_EQ(board->work_ram[kIrqCount], frame);
    EXPECT_EQ(board->sound_ram[0], 4 * frame);
  }
}

// Frequency from the first and last rising edges of the samples.
double measured_frequency(const std::vector<int16_t>& samples) {
  long first = -1;
  long last = -1;
  long edges = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {  // a band-limited edge may cross at exactly 0
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++edges;
    }
  }
  return edges < 2 ? 0.0 : static_cast<double>(edges - 1) * 48000.0 / static_cast<double>(last - first);
}

TEST_F(ExerciseProgram, SoundCommandStartsANote) {
  board->run_frame();
  EXPECT_EQ(board->sound_ram[2], 1);  // the command the sound CPU read
  EXPECT_FALSE(board->sound_latch_pending);
  EXPECT_EQ(board->vram_select, 0x80);
  EXPECT_EQ(board->samples.front(), 0);
  EXPECT_NE(board->samples.back(), 0);
  std::vector<int16_t> heard;
  for (int frame = 0; frame < 40; ++frame) {
    board->run_frame();
    EXPECT_TRUE(board->samples.size() == 798 || board->samples.size() == 799) << board->samples.size();
    heard.insert(heard.end(), board->samples.begin(), board->samples.end());
  }
  // A band-limited square wave: settled at +-1800 between its edges, the ringing of its edges
  // within the low-pass kernel's overshoot.
  size_t settled = 0;
  for (int16_t s : heard) {
    ASSERT_LE(std::abs(s), 1800 * 6 / 5) << s;
    settled += s == 1800 || s == -1800;
  }
  EXPECT_GT(settled, heard.size() / 3);
  const double expected = 4000000.0 / (32.0 * 256);
  EXPECT_NEAR(measured_frequency(heard), expected, expected * 0.005);
}

TEST_F(ExerciseProgram, MidFrameChangesShowFromTheirLine) {
  int frame = 0;
  while (pixel(200, 40) != colour_of(kBackgroundLater)) {
    ASSERT_LT(++frame, 10) << "the palette change never showed";
    board->run_frame();
  }
  // In the frame of the change the upper lines keep the old colour.
  int first_new = -1;
  for (int line = 0; line < kScreenLines; ++line) {
    const uint32_t c = pixel(line, 40);
    if (c == colour_of(kBackgroundLater) && first_new < 0) first_new = line;
    if (first_new >= 0) {
      ASSERT_EQ(c, colour_of(kBackgroundLater)) << line;
    } else {
      ASSERT_EQ(c, colour_of(kBackground)) << line;
    }
  }
  EXPECT_GE(first_new, 95);
  EXPECT_LE(first_new, 110);
  // The tile written in the same scanline already shows further down this frame.
  expect_area(200, 207, 0, 15, kForeground, "tile written mid-frame");
  board->run_frame();
  expect_area(0, 223, 40, 40, kBackgroundLater, "next frame");
}

TEST_F(ExerciseProgram, FlipsTheScreen) {
  for (int i = 0; i < 6; ++i) board->run_frame();
  ASSERT_EQ(board->work_ram[kStage], 4);
  EXPECT_EQ(board->video_mode, 0x88);
  EXPECT_EQ(board->rom_bank, 2);
  // Foreground rows 10, 20 and 25 turned upside down and mirrored.
  expect_area(168, 175, 432, 447, kForeground, "row 10 column 4 flipped");
  expect_area(88, 95, 16, 31, kForeground, "row 20 column 30 flipped");
  expect_area(48, 55, 496, 511, kForeground, "row 25 column 0 flipped");
  expect_area(80, 87, 64, 79, kBackgroundLater, "where row 10 was");
  // Sprites: entry 0 on lines 140-155 at 253-268, entry 1 on lines 132-147 at 245-260 in front.
  expect_area(148, 155, 253, 268, kSprite0, "sprite 0 flipped");
  expect_area(132, 147, 245, 260, kSprite1, "sprite 1 flipped");
  expect_area(140, 147, 261, 268, kSprite0, "sprite 0 beside sprite 1");
  expect_area(156, 156, 240, 270, kBackgroundLater, "below the flipped sprites");
  EXPECT_EQ(board->main_cpu.pc, 0x201);
  EXPECT_EQ(board->sound_cpu.pc, 0x101);
}

TEST(BusyProgram, MainCpuNeverIdlesAndTheSoundPlays) {
  TempDir dir;
  board_test::write_archive(dir / "vtrndk.zip", board_test::busy_images());
  auto board = board_test::make_board();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, dir / "vtrndk.zip", Release::New, error)) << error;
  int loud = 0;
  for (int frame = 0; frame < 30; ++frame) {
    board->run_frame();
    EXPECT_FALSE(board->main_cpu.status.halted);
    for (int16_t s : board->samples) loud += s != 0;
  }
  EXPECT_EQ(board->work_ram[0], 30);  // one vertical blank interrupt per frame
  EXPECT_GT(loud, 20000);
}

}  // namespace

namespace {

TEST(BusyProgram, PackedArchiveInTheBuildTreeHoldsTheSameImages) {
  // The archive used for timing `vtrn --headless` runs is packed by a script at build time.
  const std::filesystem::path rom = test_rom::program_dir() / "busy" / "vtrndk.zip";
  auto packed = board_test::make_board();
  std::string error;
  ASSERT_TRUE(load_rom_set(*packed, rom, Release::New, error)) << error;
  auto direct = board_test::make_board();
  test_rom::install(*direct, board_test::busy_images());
  EXPECT_EQ(0, std::memcmp(packed->program_rom, direct->program_rom, sizeof packed->program_rom));
  EXPECT_EQ(0, std::memcmp(packed->sound_rom, direct->sound_rom, 0x8000));
  EXPECT_EQ(0, std::memcmp(packed->tile_rom, direct->tile_rom, sizeof packed->tile_rom));
  EXPECT_EQ(0, std::memcmp(packed->sprite_rom, direct->sprite_rom, sizeof packed->sprite_rom));
  EXPECT_EQ(0, std::memcmp(packed->color_lut, direct->color_lut, sizeof packed->color_lut));
  EXPECT_EQ(0, std::memcmp(packed->priority_prom, direct->priority_prom, sizeof packed->priority_prom));
}

}  // namespace
