// A window scale kept from a large screen, on a small one: the window opens at the largest scale
// that fits the screen, whole and on it, and the settings keep the chosen scale for the large
// screen again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/text_file.h"
#include "support/x_session.h"

namespace {

namespace fs = std::filesystem;

TEST(SmallScreen, AKeptX4OpensAtX3AndStaysX4InTheSettings) {
  const fs::path demo = fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip";
  if (!fs::exists(demo)) GTEST_SKIP() << "the demo ROM sets were not built (needs SDCC)";
  XvfbServer x;
  x.screen = "1024x768x24";
  std::string error;
  ASSERT_TRUE(x.start(error)) << error;
  TempDir dir;
  fs::copy_file(VTRN_EXE, dir / "vtrn");
  fs::create_directories(dir / "roms");
  fs::copy_file(demo, dir / "roms" / "vtrndk.zip");
  std::ofstream(dir / "vtrnk.ini", std::ios::binary) << "[Display]\r\nRenderer=0\r\nScale=4\r\n";

  std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", x.name()}, {"SDL_AUDIODRIVER", "dummy"}};
#ifdef __SANITIZE_ADDRESS__
  env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
  ChildProcess program;
  ASSERT_TRUE(program.start(dir / "vtrn", {}, env, dir / "out.txt", dir / "err.txt"));
  std::string window;
  ASSERT_TRUE(wait_until(20000, [&] {
    bool ok = false;
    window = run_x_command(x.name(), "xdotool search --onlyvisible --name '^Veltrona Korean'", 5, ok);
    window = window.substr(0, window.find('\n'));
    return (ok && !window.empty()) || !program.running();
  }));
  ASSERT_FALSE(window.empty()) << read_text(dir / "err.txt");
  int wx = 0, wy = 0, ww = 0, wh = 0;
  ASSERT_TRUE(wait_until(5000, [&] { return window_geometry(x.name(), window, wx, wy, ww, wh) && ww > 0; }));
  EXPECT_EQ(ww, 768) << "x3 is the largest scale whose window fits 1024 x 768";
  EXPECT_GE(wy, 0) << "the window (and its menu bar) lies on the screen";
  EXPECT_LE(wy + wh, 768);

  // A change of another setting is saved; the scale stays the chosen x4.
  bool ok = false;
  run_x_command(x.name(), "xdotool key --window " + window + " m", 5, ok);
  ASSERT_TRUE(wait_until(5000, [&] { return read_text(dir / "vtrnk.ini").find("Enabled=0") != std::string::npos; }))
      << read_text(dir / "vtrnk.ini");
  EXPECT_NE(read_text(dir / "vtrnk.ini").find("Scale=4"), std::string::npos) << read_text(dir / "vtrnk.ini");
}

}  // namespace
