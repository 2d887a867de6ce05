// `vtrn --headless N` end to end on ROM set archives of our own programs: banner and report lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "board_harness.h"
#include "exercise_rom.h"
#include "romset/rom_set.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

std::string banner(const char* set_label, const std::filesystem::path& rom) {
  return std::string("VTRN Standalone\n  set: ") + set_label + "\n  rom: " + rom.string() +
         "\n  checksum: CRC-32\n  core: dedicated Orvane System 2 (no multi-system frontend/UI)\n";
}

// One report line in the documented format, from a board after frame i.
std::string report_line(int frame, const Board& b) {
  char text[160];
  std::snprintf(text, sizeof text, "  frame %d  main_pc=$%x sound_pc=$%x bank=%x video=$%x vram=$%x audio=%zu\n", frame,
                b.main_cpu.pc, b.sound_cpu.pc, b.rom_bank, b.video_mode, b.vram_select, b.samples.size());
  return text;
}

TEST(HeadlessRun, ExerciseProgramReportLines) {
  TempDir dir;
  const std::filesystem::path rom = std::filesystem::absolute(dir / "vtrndk.zip");
  board_test::write_archive(rom, board_test::exercise_images());
  const ProcessResult run = run_process(VTRN_EXE, {rom.string(), "--headless", "61"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Frame 1 ends with the main CPU waiting in its HALT at 0x300 after the first vertical blank's
  // work (bank 3 selected last, the sound command already taken); by frame 60 it idles at 0x200
  // with the screen flipped and bank 2. Samples: 66,560 cycles / 83 1/3 = 798.72 per frame, so
  // frame 1 holds 798, frame 60 holds floor(47923.2) - floor(47124.48) = 799, frame 61 798.
  EXPECT_EQ(run.out, banner("Korean Japan New Ver.", rom) +
                         "  frame 1  main_pc=$301 sound_pc=$101 bank=3 video=$c vram=$80 audio=798\n"
                         "  frame 60  main_pc=$201 sound_pc=$101 bank=2 video=$88 vram=$80 audio=799\n"
                         "  frame 61  main_pc=$201 sound_pc=$101 bank=2 video=$88 vram=$80 audio=798\n");
}

TEST(HeadlessRun, OldReleaseAndMuteGiveTheSameTrace) {
  TempDir dir;
  const std::filesystem::path rom = std::filesystem::absolute(dir / "vtrnkod.zip");
  board_test::write_archive(rom, board_test::exercise_images(), Release::Old);
  const ProcessResult run = run_process(VTRN_EXE, {rom.string(), "--old", "--mute", "--headless", "1"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, banner("Korean Japan Old Ver.", rom) +
                         "  frame 1  main_pc=$301 sound_pc=$101 bank=3 video=$c vram=$80 audio=798\n");
}

TEST(HeadlessRun, BusyProgramMatchesTheLibraryRun) {
  TempDir dir;
  const std::filesystem::path rom = std::filesystem::absolute(dir / "vtrndk.zip");
  board_test::write_archive(rom, board_test::busy_images());
  const int frames = 150;
  const ProcessResult run = run_process(VTRN_EXE, {rom.string(), "--headless", std::to_string(frames)});
  EXPECT_EQ(run.exit_code, 0) << run.err;

  auto board = board_test::make_board();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, rom, Release::New, error)) << error;
  std::string expected = banner("Korean Japan New Ver.", rom);
  for (int i = 1; i <= frames; ++i) {
    board->run_frame();
    if (i == 1 || i % 60 == 0 || i == frames) expected += report_line(i, *board);
  }
  EXPECT_EQ(run.out, expected);
  // The busy main CPU is somewhere in its fill loop, not at a fixed idle address.
  EXPECT_GE(board->main_cpu.pc, 0x100);
}

}  // namespace
