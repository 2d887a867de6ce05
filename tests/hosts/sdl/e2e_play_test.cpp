// The program played under a virtual X display of the test's own: keys, title, screenshots,
// pause, mute, fullscreen, quit and the settings written, with both renderers (the sound the audio
// device receives is checked in e2e_audio_test.cpp).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/board.h"
#include "romset/rom_set.h"
#include "support/picture_png.h"
#include "support/program_window.h"
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"
#include "ui/settings/ini_file.h"
#include "support/x_session.h"
#include "support/text_file.h"

namespace {

namespace fs = std::filesystem;

class PlayUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(w_.prepare(error)) << error;
    demo_ = w_.copy_demo_set();
    if (!demo_) write_rom_set_zip(roms_ / "vtrndk.zip", Release::New);
  }

  void write_settings(const std::string& text) { w_.write_settings(text); }

  void start_program(const Environment& extra_env = {}, const std::vector<std::string>& extra_args = {}) {
    Environment env = {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (dir_ / "audio.raw").string()},
                       {"VTRN_DIAGNOSTICS", "1"}};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::string error;
    ASSERT_TRUE(w_.start_with_window(extra_args, env, error)) << error;
  }

  // The game window's id (waiting up to 20 s for it to appear).
  std::string window() { return w_.window(); }
  std::string x(const std::string& command, int timeout_seconds = 10) { return w_.run(command, timeout_seconds); }
  std::string x(const std::string& command, int timeout_seconds, bool& ok) {
    return w_.run(command, timeout_seconds, ok);
  }
  std::string title() { return w_.title(); }
  // Focuses the game window and presses one key, held briefly so at least one frame sees it.
  void key(const std::string& name) { w_.key(name); }
  // Waits until the program has handled every key pressed so far: M (sound off, then on again),
  // pressed after them, is handled after them, and the settings file shows when it has been.
  void expect_keys_handled() {
    const int enabled = setting("Audio", "Enabled", 1);
    key("m");
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Audio", "Enabled", -1) == 1 - enabled; }));
    key("m");
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Audio", "Enabled", -1) == enabled; }));
  }
  // The SDL window size of the last video output the program created ("[video]" line on stderr).
  // Without a window manager the X window keeps its size, so SDL's own figure is the one to read.
  std::string video_size() {
    const std::string err = read_text(dir_ / "err.txt");
    const size_t line = err.rfind("[video] ");
    if (line == std::string::npos) return "";
    const size_t at = err.find(" SDL=", line);
    const size_t end = err.find(' ', at + 5);
    return at == std::string::npos ? "" : err.substr(at + 5, end - at - 5);
  }
  int setting(const std::string& section, const std::string& name, int fallback) {
    IniFile ini;
    ini.load(dir_ / "vtrnk.ini");
    return ini.get_int(section, name, fallback);
  }
  std::vector<fs::path> screenshots() {
    std::vector<fs::path> files;
    if (fs::exists(dir_ / "screenshots"))
      for (const auto& e : fs::directory_iterator(dir_ / "screenshots")) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
  }

  // How many video outputs the program has created so far.
  size_t video_lines() {
    const std::string err = read_text(dir_ / "err.txt");
    size_t count = 0;
    for (size_t at = err.find("[video] "); at != std::string::npos; at = err.find("[video] ", at + 1)) ++count;
    return count;
  }
  // A windowed output at scale 1: the 256 x 224 picture plus the menu bar above it.
  static bool is_window_size(const std::string& size) {
    if (size.rfind("256x", 0) != 0) return false;
    const int height = std::atoi(size.c_str() + 4);
    return height >= 224 && height <= 224 + 64;
  }
  // The RGB bytes of a screenshot (empty when it is not a 256 x 224 RGB image).
  std::vector<uint8_t> decode_png(const fs::path& png) { return decode_picture_png(png, dir_.path); }
  // The near-white pixels of one 8 x 8 text cell as a 64-bit mask.
  static uint64_t white_mask(const std::vector<uint8_t>& rgb, int column, int row) {
    uint64_t mask = 0;
    if (rgb.size() != 256u * 224u * 3u) return ~0ull;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        const size_t at = (static_cast<size_t>(row * 8 + y) * 256 + static_cast<size_t>(column * 8 + x)) * 3;
        if (rgb[at] >= 0xC0 && rgb[at + 1] >= 0xC0 && rgb[at + 2] >= 0xC0) mask |= 1ull << (y * 8 + x);
      }
    }
    return mask;
  }

  // The whole keyboard session; renderer 1 = OpenGL, 0 = software.
  void play_session(int renderer) {
    write_settings("[Display]\r\nRenderer=" + std::to_string(renderer) + "\r\n");
    start_program();
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_TRUE(wait_until(5000, [&] { return title() == "Veltrona Korean - New"; })) << title();

    // Coin and start, with a screenshot before, after the coin and after the start. The game's
    // pace depends on the processor time the program gets, so each screenshot is taken again
    // until it shows what the step leads to (a busy machine only makes this slower).
    const auto shot = [&](size_t count, const std::function<bool(const std::vector<uint8_t>&)>& shows) {
      const bool ok = wait_until(90000, [&] {
        key("F12");
        if (!wait_until(10000, [&] { return screenshots().size() == count; })) return false;
        const std::vector<uint8_t> rgb = decode_png(screenshots().back());
        if (!demo_ || (rgb.size() == 256u * 224u * 3u && shows(rgb))) return true;
        fs::remove(screenshots().back());
        return false;
      });
      EXPECT_TRUE(ok) << "screenshot " << count << " never showed the expected screen";
    };
    // The demo game's title shows "CREDIT 00" in the bottom text row, "CREDIT 01" after a coin;
    // once a game runs that row starts with "SHIPS" in red instead.
    const auto credit_00 = [](const std::vector<uint8_t>& rgb) {
      return white_mask(rgb, 0, 27) != 0 && white_mask(rgb, 7, 27) == white_mask(rgb, 8, 27) &&
             white_mask(rgb, 8, 27) != 0;
    };
    const auto credit_01 = [](const std::vector<uint8_t>& rgb) {
      return white_mask(rgb, 0, 27) != 0 && white_mask(rgb, 8, 27) != 0 &&
             white_mask(rgb, 7, 27) != white_mask(rgb, 8, 27);
    };
    const auto playing = [](const std::vector<uint8_t>& rgb) { return white_mask(rgb, 0, 27) == 0; };
    shot(1, credit_00);
    key("5");
    shot(2, credit_01);
    key("1");
    shot(3, playing);
    const std::vector<fs::path> shots = screenshots();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1].filename().string().substr(0, 7), "vtrndk_");
    if (demo_) {
      const std::vector<uint8_t> before = decode_png(shots[0]);
      const std::vector<uint8_t> coin = decode_png(shots[1]);
      const std::vector<uint8_t> game = decode_png(shots[2]);
      EXPECT_EQ(white_mask(before, 7, 27), white_mask(before, 8, 27));  // "00"
      EXPECT_EQ(white_mask(coin, 7, 27), white_mask(before, 8, 27));    // "01": first digit still "0"
      EXPECT_NE(white_mask(coin, 8, 27), white_mask(before, 8, 27));    // second digit changed
      EXPECT_NE(white_mask(before, 0, 27), 0u);                         // "C" of CREDIT
      EXPECT_EQ(white_mask(game, 0, 27), 0u);                           // red "S" of SHIPS

      // F2 resets the board: the game starts over at its title with no credit.
      key("F2");
      shot(4, credit_00);
      const std::vector<uint8_t> reset = decode_png(screenshots().back());
      EXPECT_NE(white_mask(reset, 0, 27), 0u);                          // "C" of CREDIT again
      EXPECT_EQ(white_mask(reset, 8, 27), white_mask(before, 8, 27));   // "00"
    }

    // P pauses and resumes.
    key("p");
    EXPECT_TRUE(wait_until(5000, [&] { return title() == "Veltrona Korean - New [PAUSE]"; })) << title();
    key("shift+p");
    EXPECT_TRUE(wait_until(5000, [&] { return title() == "Veltrona Korean - New"; })) << title();

    // F12 writes a PNG of the picture and shows the notice for a while.
    const size_t earlier_shots = screenshots().size();
    // The notice shows for a fixed time: a busy machine may run the test too slowly to read the
    // title while it lasts, so every title change is recorded as it happens.
    ChildProcess spy;
    ASSERT_TRUE(spy.start("/usr/bin/xprop", {"-id", window(), "-spy", "WM_NAME"}, {{"DISPLAY", x_.name()}},
                          dir_ / "titles.txt", dir_ / "titles.err"));
    ASSERT_TRUE(wait_until(10000, [&] { return read_text(dir_ / "titles.txt").find("Veltrona") != std::string::npos; }));
    key("F12");
    EXPECT_TRUE(wait_until(20000, [&] { return screenshots().size() == earlier_shots + 1; }));
    const auto notice_then_plain = [&] {
      const std::string titles = read_text(dir_ / "titles.txt");
      const size_t notice = titles.find("\"Veltrona Korean - New [Screenshot saved]\"");
      return notice != std::string::npos &&
             titles.find("\"Veltrona Korean - New\"", notice) != std::string::npos;
    };
    EXPECT_TRUE(wait_until(20000, notice_then_plain)) << read_text(dir_ / "titles.txt");
    spy.kill_now();
    EXPECT_EQ(title(), "Veltrona Korean - New");
    for (const fs::path& file : screenshots()) EXPECT_EQ(decode_png(file).size(), 256u * 224u * 3u) << file;

    // M mutes and unmutes, saving each time.
    key("m");
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Audio", "Enabled", -1) == 0; }));
    key("m");
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Audio", "Enabled", -1) == 1; }));

    // F11 goes fullscreen (the whole 1280 x 1024 screen); Esc returns to the window without quitting.
    key("F11");
    EXPECT_TRUE(wait_until(8000, [&] { return video_size() == "1280x1024"; })) << video_size();
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Display", "Fullscreen", -1) == 1; }));
    expect_keys_handled();  // the new output takes keys
    key("Escape");
    EXPECT_TRUE(wait_until(8000, [&] { return is_window_size(video_size()); })) << video_size();
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Display", "Fullscreen", -1) == 0; }));
    expect_keys_handled();
    EXPECT_TRUE(program_.running());

    // Return alone does nothing; Alt+Return toggles fullscreen both ways.
    const size_t outputs = video_lines();
    key("Return");
    expect_keys_handled();
    EXPECT_EQ(video_lines(), outputs);
    key("alt+Return");
    EXPECT_TRUE(wait_until(8000, [&] { return video_size() == "1280x1024"; })) << video_size();
    expect_keys_handled();
    key("alt+Return");
    EXPECT_TRUE(wait_until(8000, [&] { return is_window_size(video_size()); })) << video_size();
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Display", "Fullscreen", -1) == 0; }));
    expect_keys_handled();
    EXPECT_TRUE(program_.running());

    // Esc in the window quits normally.
    key("Escape");
    ASSERT_TRUE(program_.wait(15000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0);
    const std::string err = read_text(dir_ / "err.txt");
    const size_t first = err.find("[video] host-client=0x0 child-client=");
    ASSERT_NE(first, std::string::npos) << err;
    const std::string line = err.substr(first, err.find('\n', first) - first);
    const std::string size = line.substr(37, line.find(' ', 37) - 37);
    EXPECT_TRUE(is_window_size(size)) << line;
    EXPECT_NE(line.find(" SDL=" + size + " drawable=" + size + " target=256x224"), std::string::npos) << line;
    EXPECT_EQ(err.find("OpenGL renderer failed"), std::string::npos) << err;
    EXPECT_EQ(setting("Display", "Renderer", -1), renderer);
    EXPECT_EQ(setting("Input", "Encoding", -1), 20);
    EXPECT_EQ(setting("Gamepad", "Encoding", -1), 2);
  }

  ProgramWindow w_;
  TempDir& dir_ = w_.dir;
  XvfbServer& x_ = w_.x;
  ChildProcess& program_ = w_.program;
  fs::path& roms_ = w_.roms;
  bool demo_ = false;
};

// The settings file's value of each renderer (0 software, 1 OpenGL) and its name in the test's.
std::string renderer_name(const ::testing::TestParamInfo<int>& info) { return info.param == 1 ? "OpenGL" : "Software"; }

class PlayWithRenderer : public PlayUnderX, public ::testing::WithParamInterface<int> {};

TEST_P(PlayWithRenderer, KeyboardSession) { play_session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(BothRenderers, PlayWithRenderer, ::testing::Values(0, 1), renderer_name);

// Without a usable OpenGL library the program falls back to the software renderer, says why in a
// dialog, saves the software renderer as the choice and plays on.
TEST_F(PlayUnderX, OpenGLFailureFallsBackToSoftware) {
  write_settings("[Display]\r\nRenderer=1\r\n");
  start_program({{"SDL_OPENGL_LIBRARY", (dir_ / "no-such-libGL.so.1").string()}});
  if (IsSkipped() || HasFatalFailure()) return;
  std::string dialog;
  EXPECT_TRUE(wait_until(10000, [&] {
    bool ok = false;
    dialog = x("xdotool search --name '^OpenGL renderer$'", 5, ok);
    return ok && !dialog.empty();
  }));
  EXPECT_TRUE(wait_until(5000, [&] { return setting("Display", "Renderer", -1) == 0; }));
  const std::string err = read_text(dir_ / "err.txt");
  EXPECT_NE(err.find("OpenGL renderer failed: "), std::string::npos) << err;
  if (!dialog.empty()) {
    x("xdotool windowfocus --sync " + dialog.substr(0, dialog.find('\n')));
    x("xdotool key Return");
  }
  EXPECT_TRUE(wait_until(5000, [&] {
    bool ok = false;
    return x("xdotool search --name '^OpenGL renderer$'", 5, ok).empty();
  })) << "the dialog did not close";
  EXPECT_TRUE(wait_until(5000, [&] { return video_lines() == 1; })) << read_text(dir_ / "err.txt");
  EXPECT_TRUE(wait_until(5000, [&] { return title() == "Veltrona Korean - New"; })) << title();
  key("Escape");
  ASSERT_TRUE(program_.wait(15000)) << "the program did not quit";
  EXPECT_EQ(program_.exit_code, 0);
  EXPECT_EQ(setting("Display", "Renderer", -1), 0);
}

// Notices drawn over the picture (paused, screenshot saved, sound), compared with the PNG
// screenshot of the same frozen frame: the screen equals the screenshot everywhere except where
// the notices are, so the screenshot never holds them. (Fullscreen is not checked here: without a
// window manager Xvfb keeps the X window at its windowed size, so the screen would not show the
// fullscreen picture; the Overlay tests draw the fullscreen notices and menu bar without a window.)
class NoticesUnderX : public PlayUnderX, public ::testing::WithParamInterface<int> {
 protected:
  struct Difference {
    int count = 0;
    int top = 1 << 30;  // the highest differing picture row
  };
  // Screen pixels of the picture shown 1:1 at (px, py) against the screenshot.
  static Difference compare(const ScreenImage& screen, const std::vector<uint8_t>& png, int px, int py) {
    Difference d;
    for (int y = 0; y < 224; ++y) {
      for (int x = 0; x < 256; ++x) {
        if (px + x >= screen.width || py + y >= screen.height) return Difference{-1, 0};
        const uint8_t* s = screen.at(px + x, py + y);
        const size_t at = (static_cast<size_t>(y) * 256 + static_cast<size_t>(x)) * 3;
        if (s[0] != png[at] || s[1] != png[at + 1] || s[2] != png[at + 2]) {
          ++d.count;
          d.top = std::min(d.top, y);
        }
      }
    }
    return d;
  }
  ScreenImage capture(const std::string& name) {
    ScreenImage image;
    EXPECT_TRUE(capture_screen(x_.name(), dir_ / (name + ".ppm"), image)) << name;
    return image;
  }
  // The screen once it has stopped changing (two captures in a row alike): a paused frame with all
  // the program draws over it. Waits up to five seconds.
  ScreenImage settled(const std::string& name) {
    ScreenImage last = capture(name);
    ScreenImage now;
    EXPECT_TRUE(wait_until(5000, [&] {
      now = capture(name);
      const bool same = now.width == last.width && now.rgb == last.rgb;
      last = now;
      return same;
    })) << "the screen kept changing (" << name << ")";
    return now;
  }
  // Waits until the game has drawn its picture below the menu bar (the demo game's title screen
  // has its texts and ship lit): until then there is no frame worth pausing on.
  void expect_picture_drawn() {
    EXPECT_TRUE(wait_until(10000, [&] {
      int wx = 0, wy = 0, ww = 0, wh = 0;
      if (!window_geometry(x_.name(), window(), wx, wy, ww, wh) || ww < 256 || wh < 224) return false;
      const ScreenImage screen = capture("drawn");
      if (screen.width < wx + 256 || screen.height < wy + wh) return false;
      int lit = 0;
      for (int y = wy + wh - 224; y < wy + wh; ++y) {
        for (int x = wx; x < wx + 256; ++x) {
          const uint8_t* p = screen.at(x, y);
          if (p[0] > 0x40 || p[1] > 0x40 || p[2] > 0x40) ++lit;
        }
      }
      return lit > 500;
    })) << "the game drew no picture";
  }

  void notices_session(int renderer) {
    if (!demo_) GTEST_SKIP() << "needs the demo game's picture";
    write_settings("[Display]\r\nRenderer=" + std::to_string(renderer) + "\r\n");
    start_program();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(wait_until(5000, [&] { return title() == "Veltrona Korean - New"; })) << title();
    expect_picture_drawn();
    key("p");
    ASSERT_TRUE(wait_until(5000, [&] { return title() == "Veltrona Korean - New [PAUSE]"; })) << title();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ASSERT_TRUE(window_geometry(x_.name(), window(), wx, wy, ww, wh));
    const int px = wx;
    const int py = wy + wh - 224;  // below the menu bar
    const ScreenImage paused = settled("paused");
    key("F12");
    ASSERT_TRUE(wait_until(5000, [&] { return screenshots().size() == 1; }));
    const std::vector<uint8_t> png = decode_png(screenshots()[0]);
    ASSERT_EQ(png.size(), 256u * 224u * 3u);

    // The paused notice: a plate at the bottom-left, nothing else differs from the screenshot.
    const Difference one = compare(paused, png, px, py);
    EXPECT_GT(one.count, 150) << "no paused notice over the picture";
    EXPECT_GT(one.top, 150) << "the screen differs from the screenshot outside the notice";
    // With the screenshot's notice (the file name) the plates stack higher (each capture waits
    // for what the program draws next, however long the machine makes it take).
    Difference two;
    EXPECT_TRUE(wait_until(5000, [&] {
      two = compare(capture("saved"), png, px, py);
      return two.count > one.count + 150;
    })) << two.count << " pixels differ with the screenshot notice, " << one.count << " without";
    EXPECT_LT(two.top, one.top);
    EXPECT_GT(two.top, 100);
    // The screenshot's notice goes after its time; the paused one stays and comes back down to
    // where it was alone. (While the screenshot's notice fades, the paused one is still stacked
    // above it: the count alone may meet the paused notice's by chance.)
    Difference later;
    EXPECT_TRUE(wait_until(8000, [&] {
      later = compare(capture("later"), png, px, py);
      return later.count == one.count && later.top == one.top;
    })) << later.count << " pixels differ from row " << later.top << ", " << one.count << " from row " << one.top
        << " with the paused notice alone";
    // Paused with nothing changing, the program sleeps until something happens: at most 3 % of a
    // processor over three seconds (drawing every frame took about 11 %).
    const long ticks_before = program_.cpu_ticks();
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    const long idle_ticks = program_.cpu_ticks() - ticks_before;
    std::printf("[idle] paused: %ld tick(s) of %ld in 3 s\n", idle_ticks, 3 * sysconf(_SC_CLK_TCK));
    EXPECT_LE(idle_ticks, 3 * sysconf(_SC_CLK_TCK) * 3 / 100) << "the paused game keeps the processor busy";
    // Sound off, also while paused.
    key("m");
    EXPECT_TRUE(wait_until(5000, [&] { return setting("Audio", "Enabled", -1) == 0; }));
    EXPECT_TRUE(wait_until(5000, [&] { return compare(capture("sound"), png, px, py).count > one.count + 100; }))
        << "no sound notice over the paused picture";

    key("Escape");
    ASSERT_TRUE(program_.wait(15000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0);
  }
};

TEST_P(NoticesUnderX, Session) { notices_session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(BothRenderers, NoticesUnderX, ::testing::Values(0, 1), renderer_name);

// The state indicators and the notices' size, against the F12 picture of the same paused frame
// (indicators in the upper half's right side, notices in the lower half):
// at x1 while recording (and with Tab held, fast-forward), at x4 while replaying that recording.
// The indicators sit at the picture's top-right below the score rows, the notices at its
// bottom-left above the status row; the screenshot holds neither, and the game's own rows stay
// uncovered. A one-line notice's text takes a share of the picture's height that stays within the
// overlay's rule (3 to 9 %) at both scales.
class IndicatorsUnderX : public NoticesUnderX {
 protected:
  // Where the screen differs from the screenshot shown at scale at (px, py), in screen pixels
  // relative to the picture's corner, and how many of those pixels have a strong red, green or
  // blue cast (an indicator's plate).
  struct Region {
    int count = 0, red = 0, green = 0, blue = 0;
    int top = 1 << 30, bottom = -1;            // rows of the first and last differing pixel
    int text_top = 1 << 30, text_bottom = -1;  // the same for pixels made brighter (white text)
  };
  struct Differences {
    int scale = 1;
    int outside = -1;  // differing pixels outside the overlay's places (-1: the picture is not on the screen)
    int outside_x0 = 1 << 30, outside_y0 = 1 << 30, outside_x1 = -1, outside_y1 = -1;  // their bounds
    Region score_rows, status_row, indicators, notices;
    std::string where() const {
      return std::to_string(outside) + " pixels in (" + std::to_string(outside_x0) + "," + std::to_string(outside_y0) +
             ")-(" + std::to_string(outside_x1) + "," + std::to_string(outside_y1) + ")";
    }
  };
  static Differences differences(const ScreenImage& screen, const std::vector<uint8_t>& png, int px, int py,
                                 int scale) {
    Differences d;
    d.scale = scale;
    const int w = 256 * scale;
    const int h = 224 * scale;
    if (px < 0 || py < 0 || px + w > screen.width || py + h > screen.height) return d;
    d.outside = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t* s = screen.at(px + x, py + y);
        const size_t at = (static_cast<size_t>(y / scale) * 256 + static_cast<size_t>(x / scale)) * 3;
        if (s[0] == png[at] && s[1] == png[at + 1] && s[2] == png[at + 2]) continue;
        Region* r = nullptr;
        if (y < 16 * scale) {
          r = &d.score_rows;
        } else if (y >= 216 * scale) {
          r = &d.status_row;
        } else if (x >= 128 * scale && y < 112 * scale) {
          r = &d.indicators;
        } else if (y >= 112 * scale) {
          r = &d.notices;
        } else {
          ++d.outside;
          d.outside_x0 = std::min(d.outside_x0, x);
          d.outside_y0 = std::min(d.outside_y0, y);
          d.outside_x1 = std::max(d.outside_x1, x);
          d.outside_y1 = std::max(d.outside_y1, y);
          continue;
        }
        ++r->count;
        r->top = std::min(r->top, y);
        r->bottom = std::max(r->bottom, y);
        if (s[0] + s[1] + s[2] > png[at] + png[at + 1] + png[at + 2] + 60) {
          r->text_top = std::min(r->text_top, y);
          r->text_bottom = std::max(r->text_bottom, y);
        }
        if (s[0] > s[1] + 40 && s[0] > s[2] + 40) ++r->red;
        if (s[1] > s[0] + 40 && s[1] > s[2] + 40) ++r->green;
        if (s[2] > s[0] + 40 && s[2] > s[1] + 20) ++r->blue;
      }
    }
    return d;
  }

  // Pauses the running program, then takes the screen and the F12 picture of the paused frame.
  Differences paused_frame(const std::string& name, int scale, std::vector<uint8_t>& png) {
    key("p");
    EXPECT_TRUE(wait_until(5000, [&] { return title().find("[PAUSE]") != std::string::npos; })) << title();
    int wx = 0, wy = 0, ww = 0, wh = 0;
    EXPECT_TRUE(window_geometry(x_.name(), window(), wx, wy, ww, wh));
    px_ = wx;
    py_ = wy + wh - 224 * scale;  // below the menu bar
    const ScreenImage screen = settled(name);
    const size_t shots = screenshots().size();
    key("F12");
    EXPECT_TRUE(wait_until(5000, [&] { return screenshots().size() == shots + 1; }));
    png = decode_png(screenshots().back());
    EXPECT_EQ(png.size(), 256u * 224u * 3u);
    if (png.size() != 256u * 224u * 3u) return Differences{};
    return differences(screen, png, px_, py_, scale);
  }

  // What every paused frame shows: the picture unchanged outside the overlay's places, the game's
  // rows uncovered, a one-line notice (paused) whose text height is within the rule.
  static void expect_overlay_rules(const Differences& d, int& notice_height) {
    EXPECT_EQ(d.outside, 0) << "the screen differs from the F12 picture outside the overlay's places: " << d.where();
    EXPECT_EQ(d.score_rows.count, 0) << "the overlay covers the game's score rows";
    EXPECT_EQ(d.status_row.count, 0) << "the overlay covers the game's status row";
    EXPECT_GT(d.notices.count, 30 * d.scale) << "no paused notice";
    notice_height = d.notices.text_bottom - d.notices.text_top + 1;
    const int picture_height = 224 * d.scale;
    EXPECT_LE(notice_height * 100, picture_height * 9) << "text " << notice_height << " of " << picture_height;
    EXPECT_GE(notice_height * 100, picture_height * 3) << "text " << notice_height << " of " << picture_height;
  }

  void indicators_session(int renderer) {
    if (!demo_) GTEST_SKIP() << "needs the demo game's picture";
    const fs::path recording = dir_ / "play.rec";
    // x1, recording.
    write_settings("[Display]\r\nRenderer=" + std::to_string(renderer) + "\r\nScale=1\r\nFilter=0\r\n");
    start_program({}, {"--record", recording.string()});
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(wait_until(5000, [&] { return title().find("[REC]") != std::string::npos; })) << title();
    std::vector<uint8_t> png;
    const Differences rec = paused_frame("x1-rec", 1, png);
    int height_x1 = 0;
    expect_overlay_rules(rec, height_x1);
    EXPECT_GT(rec.indicators.red, 100) << "no recording indicator";
    EXPECT_LT((rec.indicators.blue + rec.indicators.green) * 20, rec.indicators.red);
    // Tab held: fast-forward joins it (on the same paused frame), and goes when Tab is let go.
    x("xdotool windowfocus --sync " + window());
    x("xdotool keydown Tab");
    Differences fast;
    EXPECT_TRUE(wait_until(5000, [&] {
      fast = differences(capture("x1-fast"), png, px_, py_, 1);
      return fast.indicators.blue > 100;
    })) << "no fast-forward indicator (" << fast.indicators.blue << " blue pixels)";
    EXPECT_GT(fast.indicators.red, 100);
    EXPECT_EQ(fast.outside, 0) << fast.where();
    EXPECT_EQ(fast.score_rows.count + fast.status_row.count, 0);
    x("xdotool keyup Tab");
    EXPECT_TRUE(wait_until(5000, [&] { return differences(capture("x1-unfast"), png, px_, py_, 1).indicators.blue == 0; }));
    // Three seconds of play make the recording the replay below pauses in (its length, not a
    // wait), then quit (the recording is written).
    key("p");
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    // While recording the first Esc only asks for a second one: both in one go.
    x("xdotool windowfocus --sync " + window());
    x("xdotool key Escape Escape");
    ASSERT_TRUE(program_.wait(15000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0);
    ASSERT_TRUE(fs::exists(recording)) << read_text(dir_ / "err.txt");

    // x4, replaying it.
    write_settings("[Display]\r\nRenderer=" + std::to_string(renderer) + "\r\nScale=4\r\nFilter=0\r\n");
    start_program({}, {"--replay", recording.string()});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_until(5000, [&] { return title().find("[REPLAY]") != std::string::npos; })) << title();
    const Differences replay = paused_frame("x4-replay", 4, png);
    ASSERT_NE(title().find("[REPLAY]"), std::string::npos) << "the replay ended before the pause: " << title();
    int height_x4 = 0;
    expect_overlay_rules(replay, height_x4);
    EXPECT_GT(replay.indicators.green, 16 * 100) << "no replay indicator";
    EXPECT_LT((replay.indicators.red + replay.indicators.blue) * 20, replay.indicators.green);
    // The notice grew with the picture.
    std::printf("[overlay] paused notice text: %d of 224 rows at x1, %d of 896 at x4\n", height_x1, height_x4);
    EXPECT_GE(height_x4 * 10, height_x1 * 25) << height_x4 << " at x4, " << height_x1 << " at x1";
    key("Escape");
    ASSERT_TRUE(program_.wait(15000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0);
  }

  int px_ = 0;
  int py_ = 0;
};

TEST_P(IndicatorsUnderX, Session) { indicators_session(GetParam()); }

INSTANTIATE_TEST_SUITE_P(BothRenderers, IndicatorsUnderX, ::testing::Values(0, 1), renderer_name);

}  // namespace
