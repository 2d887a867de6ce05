// The headless trace of our two game sets, held as golden files: any change in the emulation
// core or in the ROM sets that moves a program counter, the bank, the video mode, the video RAM
// select or the sample count shows here. A deliberate change regenerates them with
//   cd build && ./vtrn roms/vtrndk.zip --headless 600 | sed -E 's|^  rom: .*/roms/|  rom: .../roms/|'
//     > ../tests/demo/golden/vtrndk_headless_600.txt     (and the same for vtrnkod)
// and the commit says why they changed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace {

// The banner's rom line holds an absolute path; the golden files show it as ".../roms/".
std::string hide_rom_folder(std::string out) {
  const std::string key = "\n  rom: ";
  const std::size_t start = out.find(key);
  if (start == std::string::npos) return out;
  const std::size_t line_end = out.find('\n', start + 1);
  const std::size_t roms = out.rfind("/roms/", line_end);
  if (roms == std::string::npos || roms < start) return out;
  out.replace(start + key.size(), roms - (start + key.size()), "...");
  return out;
}

class GoldenTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTrace, HeadlessRunMatches) {
  const std::string set = GetParam();
  ProcessOptions options;
  options.cwd = VTRN_BINARY_DIR;
  const ProcessResult run = run_process(VTRN_EXE, {"roms/" + set + ".zip", "--headless", "600"}, options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string shown = hide_rom_folder(run.out);
  const std::string golden =
      read_text(std::filesystem::path(VTRN_SOURCE_DIR) / "tests/demo/golden" / (set + "_headless_600.txt"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(shown, golden);
}

// The state after 3,000 frames, down to the last bit of every tone generator's filter: the same
// from every compiler and platform (the Windows tests and the Clang build compare with these too).
// Regenerated with
//   cd build && ./vtrn roms/vtrndk.zip --headless 3000 --save-state /tmp/s.vst | grep state:
//     > ../tests/demo/golden/vtrndk_state_3000.txt
TEST_P(GoldenTrace, StateAfter3000FramesMatches) {
  const std::string set = GetParam();
  TempDir dir;
  ProcessOptions options;
  options.cwd = VTRN_BINARY_DIR;
  const std::filesystem::path file = dir.path / "end.vst";
  const ProcessResult run = run_process(
      VTRN_EXE, {"roms/" + set + ".zip", "--headless", "3000", "--save-state", file.string()}, options);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::size_t line = run.out.find("  state: ");
  ASSERT_NE(line, std::string::npos) << run.out;
  const std::string golden =
      read_text(std::filesystem::path(VTRN_SOURCE_DIR) / "tests/demo/golden" / (set + "_state_3000.txt"));
  ASSERT_FALSE(golden.empty());
  EXPECT_EQ(run.out.substr(line), golden);
  EXPECT_TRUE(std::filesystem::is_regular_file(file));
}

INSTANTIATE_TEST_SUITE_P(Sets, GoldenTrace, ::testing::Values("vtrndk", "vtrnkod"));

}  // namespace
