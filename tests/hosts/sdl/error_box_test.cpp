// The error box a user sees without a terminal: the program started on a folder without a ROM
// set, on a virtual X display of the test's own, must show a window with the message and wait
// until its button is clicked, then end with exit code 1.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "support/x_session.h"
#include "support/text_file.h"

namespace {

namespace fs = std::filesystem;

// Pixels of the box's parts inside the window's rectangle of a screen capture.
struct BoxPixels {
  int background = 0;  // the light grey the box is filled with
  int icon = 0;        // the red error icon
  int text = 0;        // dark text pixels (message and button label)
};

BoxPixels count_box_pixels(const ScreenImage& screen, int x0, int y0, int w, int h) {
  BoxPixels n;
  for (int y = std::max(0, y0); y < std::min(screen.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(screen.width, x0 + w); ++x) {
      const uint8_t* p = screen.at(x, y);
      if (p[0] == 240 && p[1] == 240 && p[2] == 240) ++n.background;
      if (p[0] == 200 && p[1] == 40 && p[2] == 40) ++n.icon;
      if (p[0] < 80 && p[1] < 80 && p[2] < 80) ++n.text;
    }
  }
  return n;
}

TEST(ErrorBoxUnderX, MissingRomSetShowsABoxAndWaitsForItsButton) {
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start(error)) << error;
  TempDir dir;
  const fs::path exe = dir / "vtrn";
  fs::copy_file(VTRN_EXE, exe);
  fs::create_directories(dir / "empty");

  std::vector<std::pair<std::string, std::string>> env = {{"DISPLAY", x.name()}, {"SDL_AUDIODRIVER", "dummy"}};
#if VTRN_ADDRESS_SANITIZER
  env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");  // X and font libraries keep their caches
#endif
  ChildProcess program;
  ASSERT_TRUE(program.start(exe, {(dir / "empty").string()}, env, dir / "out.txt", dir / "err.txt"));

  // The box is a window named after the program.
  std::string box;
  ASSERT_TRUE(wait_until(20000, [&] {
    bool ok = false;
    box = run_x_command(x.name(), "xdotool search --onlyvisible --name '^Veltrona Korean$'", 5, ok);
    box = box.substr(0, box.find('\n'));
    return (ok && !box.empty()) || !program.running();
  }));
  ASSERT_FALSE(box.empty()) << "no error box; stderr:\n" << read_text(dir / "err.txt");
  EXPECT_NE(read_text(dir / "err.txt").find("ROM 파일을 찾을 수 없습니다."), std::string::npos);

  int bx = 0, by = 0, bw = 0, bh = 0;
  // Right after the window appears its geometry may not be readable yet.
  ASSERT_TRUE(wait_until(5000, [&] { return window_geometry(x.name(), box, bx, by, bw, bh) && bw > 0; }));
  EXPECT_GE(bw, 260);
  EXPECT_GE(bh, 100);

  // Its pixels: the box is drawn (background, red icon, text) once its first frame is up.
  ScreenImage screen;
  BoxPixels pixels;
  EXPECT_TRUE(wait_until(10000, [&] {
    if (!capture_screen(x.name(), dir / "screen.ppm", screen)) return false;
    pixels = count_box_pixels(screen, bx, by, bw, bh);
    return pixels.icon > 100 && pixels.text > 200 && pixels.background > bw * bh / 2;
  })) << "background " << pixels.background << ", icon " << pixels.icon << ", text " << pixels.text;
  // Nothing else is drawn: the rest of the screen is Xvfb's black root window.
  const BoxPixels outside = count_box_pixels(screen, 0, 0, screen.width, screen.height);
  EXPECT_EQ(outside.icon, pixels.icon);

  // It waits for the user, asleep: still there a while later, with the program running and using
  // at most 3 % of a processor meanwhile (drawing the box over and over took about 13 %).
  const long ticks_before = program.cpu_ticks();
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_TRUE(program.running());
  const long idle_ticks = program.cpu_ticks() - ticks_before;
  std::printf("[idle] error box: %ld tick(s) of %ld in 3 s\n", idle_ticks, 3 * sysconf(_SC_CLK_TCK));
  EXPECT_LE(idle_ticks, 3 * sysconf(_SC_CLK_TCK) * 3 / 100) << "the box keeps the processor busy while it waits";
  // A click on the OK button (centred, 40 pixels above the bottom edge) closes it; exit code 1.
  const std::string button_x = std::to_string(bx + bw / 2);
  const std::string button_y = std::to_string(by + bh - 40 + 12);
  bool ok = false;
  run_x_command(x.name(), "xdotool mousemove " + button_x + " " + button_y, 5, ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  run_x_command(x.name(), "xdotool click 1", 5, ok);
  ASSERT_TRUE(program.wait(15000)) << "the program did not end after the click";
  EXPECT_EQ(program.exit_code, 1);
}

}  // namespace
