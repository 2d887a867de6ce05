// Without a sound system that works the game still starts: with sound off (the settings or
// --mute) nothing is said, with sound on one box says why the first time, and a later start with
// the same problem only shows a notice. The device of a working sound system rests while the game
// is paused, costing next to nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/text_file.h"
#include "support/x_session.h"

namespace {

namespace fs = std::filesystem;

class SoundDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(x_.start(error)) << error;
    demo_ = fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip";
    if (!fs::exists(demo_)) GTEST_SKIP() << "the demo ROM sets were not built (needs SDCC)";
    exe_ = dir_ / "vtrn";
    fs::copy_file(VTRN_EXE, exe_);
    fs::create_directories(dir_ / "roms");
    fs::copy_file(demo_, dir_ / "roms" / "vtrndk.zip");
  }
  void write_settings(const std::string& text) { std::ofstream(dir_ / "vtrnk.ini", std::ios::binary) << text; }
  std::string settings() const { return read_text(dir_ / "vtrnk.ini"); }
  std::string err() const { return read_text(dir_ / ("err" + std::to_string(runs_) + ".txt")); }
  // Starts the program with the audio driver and waits for the game window; false when it never came.
  bool start(const std::string& audio_driver, const std::vector<std::string>& args = {}) {
    ++runs_;
    program_.kill_now();
    program_ = ChildProcess{};
    std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", x_.name()}, {"SDL_AUDIODRIVER", audio_driver}, {"SDL_DISKAUDIOFILE", (dir_ / "audio.raw").string()},
        {"VTRN_DIAGNOSTICS", "1"}};
#ifdef __SANITIZE_ADDRESS__
    env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
    const std::string n = std::to_string(runs_);
    if (!program_.start(exe_, args, env, dir_ / ("out" + n + ".txt"), dir_ / ("err" + n + ".txt"))) return false;
    return wait_until(20000, [&] { return !window("^Veltrona Korean").empty() || !program_.running(); }) &&
           program_.running();
  }
  std::string window(const std::string& name) {
    bool ok = false;
    const std::string found =
        run_x_command(x_.name(), "xdotool search --onlyvisible --name '" + name + "' 2>/dev/null", 5, ok);
    return ok ? found.substr(0, found.find('\n')) : std::string();
  }
  // The names of the visible windows, one a line.
  std::string window_names() {
    bool ok = false;
    return run_x_command(x_.name(),
                         "sh -c 'for w in $(xdotool search --onlyvisible --name .); do xdotool getwindowname $w; done'",
                         5, ok);
  }
  // Whether the sound device box comes up within ms.
  bool box_within(int ms) {
    // A window of that name (the game's title may carry the notice that names the device).
    return wait_until(ms, [&] { return ("\n" + window_names() + "\n").find("\n소리 장치\n") != std::string::npos; });
  }

  XvfbServer x_;
  TempDir dir_;
  fs::path demo_;
  fs::path exe_;
  ChildProcess program_;
  int runs_ = 0;
};

TEST_F(SoundDevice, NoSoundSystemStartsSilentlyAndSaysWhyOncePerProblem) {
  struct Start {
    const char* what;
    const char* settings;  // written before the start; nullptr keeps the file
    std::vector<std::string> args;
    bool box;
  };
  const std::vector<Start> starts = {
      {"sound off in the settings", "[Audio]\r\nEnabled=0\r\n", {}, false},
      {"--mute", "[Audio]\r\nEnabled=1\r\n", {"--mute"}, false},
      {"sound on: the box, once", nullptr, {}, true},
      {"sound on again, the same problem: no box", nullptr, {}, false},
  };
  bool notice_seen = false;
  for (const Start& s : starts) {
    SCOPED_TRACE(s.what);
    if (s.settings != nullptr) write_settings(s.settings);
    ASSERT_TRUE(start("no_such_driver", s.args)) << "the game did not start:\n" << err();
    if (!s.box && s.settings == nullptr) {
      notice_seen = wait_until(2000, [&] { return window_names().find("[소리 장치 없이 실행 중]") != std::string::npos; });
    }
    EXPECT_EQ(box_within(s.box ? 10000 : 2500), s.box) << err();
    EXPECT_TRUE(program_.running()) << "the game goes on without sound";
    EXPECT_EQ(err().find("SDL initialization failed"), std::string::npos) << err();
    program_.kill_now();
    // Its windows are gone before the next start looks for a box.
    ASSERT_TRUE(wait_until(5000, [&] { return window_names().empty(); })) << window_names();
  }
  EXPECT_TRUE(notice_seen) << "the later start says it runs without a sound device";
  EXPECT_NE(settings().find("Enabled=1"), std::string::npos) << "--mute was saved:\n" << settings();
  EXPECT_NE(settings().find("DeviceProblem="), std::string::npos) << settings();
  EXPECT_NE(err().find("running without sound"), std::string::npos) << err();
}

TEST_F(SoundDevice, WaitingCostsNextToNothing) {
  write_settings("[Display]\r\nRenderer=0\r\nScale=2\r\n[Audio]\r\nEnabled=1\r\n");
  ASSERT_TRUE(start("disk")) << err();
  const std::string game = window("^Veltrona Korean");
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  bool ok = false;
  // The program's own CPU time over a few seconds of its waiting: what other programs use does not count.
  const auto share_of_a_core = [&] {
    const long before = program_.cpu_ticks();
    const auto start_time = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    const long used = program_.cpu_ticks() - before;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_time).count();
    return static_cast<double>(used) / static_cast<double>(sysconf(_SC_CLK_TCK)) / seconds;
  };
  run_x_command(x_.name(), "xdotool key --window " + game + " p", 5, ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));  // the pause notice fades
  EXPECT_LT(share_of_a_core(), 0.01) << "paused";
  EXPECT_NE(err().find("[audio] device paused"), std::string::npos) << err();

  // The file menu held open, opened with a click on the menu bar's first item.
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(window_geometry(x_.name(), game, x, y, w, h));
  run_x_command(x_.name(), "xdotool mousemove " + std::to_string(x + 20) + " " + std::to_string(y + 8) + " click 1", 5, ok);
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  EXPECT_LT(share_of_a_core(), 0.01) << "paused, the file menu open";
  run_x_command(x_.name(), "xdotool key --window " + game + " Escape", 5, ok);  // the menu closes

  run_x_command(x_.name(), "xdotool key --window " + game + " p", 5, ok);
  EXPECT_TRUE(wait_until(5000, [&] { return err().find("[audio] device resumed") != std::string::npos; })) << err();
}

}  // namespace
