// States, recording and the playback keys in a window under a virtual X display of the test's own:
// a session played with keys is recorded and replays headless with every check matching; F5/F6/F7
// save, pick and load slots; Tab fast-forwards, Backspace rewinds, F8 steps a paused frame; a
// recording replays in the window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ui/playback/state_files.h"
#include "board/save_state.h"
#include "support/process.h"
#include "support/sanitizer.h"
#include "support/program_window.h"
#include "support/temp_dir.h"
#include "support/x_session.h"
#include "support/text_file.h"

namespace {

namespace fs = std::filesystem;

class PlaybackUnderX : public ::testing::Test {
 protected:
  void SetUp() override {
#if VTRN_ADDRESS_SANITIZER
    GTEST_SKIP() << "not run under the address sanitizer (too slow to follow key presses)";
#endif
    std::string error;
    ASSERT_TRUE(w_.prepare(error)) << error;
    if (!w_.copy_demo_set()) GTEST_SKIP() << "demo ROM set not built";
  }

  void start(const std::vector<std::string>& extra_args) {
    std::string error;
    // The board's input changes are traced on standard error, with the frame they reached it in.
    ASSERT_TRUE(w_.start_with_window(extra_args, {{"SDL_AUDIODRIVER", "dummy"}, {"VTRN_TRACE_INPUT", "1"}}, error))
        << error;
  }
  // How many changes of its input bytes the board has seen so far, and the frame of the last one
  // (0 before the first).
  size_t input_changes() { return input_trace().first; }
  uint64_t last_input_frame() { return input_trace().second; }
  std::pair<size_t, uint64_t> input_trace() {
    const std::string err = w_.err();
    size_t count = 0;
    uint64_t frame = 0;
    for (size_t at = err.find("[input] frame "); at != std::string::npos; at = err.find("[input] frame ", at + 1)) {
      ++count;
      frame = std::strtoull(err.c_str() + at + 14, nullptr, 10);
    }
    return {count, frame};
  }
  // Presses a game key and waits until the board has seen it go down and up again.
  void press(const std::string& name, int hold_ms = 120) {
    const size_t before = input_changes();
    key(name, hold_ms);
    EXPECT_TRUE(wait_until(5000, [&] { return input_changes() >= before + 2; })) << name << " did not reach the board";
  }

  std::string window() { return w_.window(); }
  std::string x(const std::string& command) { return w_.run(command); }
  std::string title() { return w_.title(); }
  bool title_has(const std::string& part, int timeout_ms = 5000) { return w_.title_has(part, timeout_ms); }
  void key(const std::string& name, int hold_ms = 120) { w_.key(name, hold_ms); }
  // Esc twice in one go: while recording the first one only asks for the second.
  void quit() {
    x("xdotool windowfocus --sync " + window());
    x("xdotool key Escape Escape");
    ASSERT_TRUE(program_.wait(15000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0) << read_text(dir_ / "err.txt");
  }
  // Saves a state into slot 0 with F5 and returns the board's frame number it holds.
  uint64_t saved_frame() {
    return frame_in_slot_after([&] { key("F5"); }, "F5 wrote no state file");
  }
  // A stretch of time over which a check looks whether anything happens (the game standing still),
  // or that lets a frame run between two presses: never a wait for the program to be ready.
  void pause_for(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
  // Saves a state into slot 0 with F5 sent to the window without giving it the focus, and returns
  // the frame number it holds.
  uint64_t frame_saved_without_focus(const std::string& id) {
    return frame_in_slot_after([&] { x("xdotool key --window " + id + " F5"); },
                               "F5 sent to the window wrote no state file");
  }
  // Empties slot 0, runs press (which saves a state there) and returns the frame number the new
  // file holds; UINT64_MAX with a failure when none came.
  template <typename Press>
  uint64_t frame_in_slot_after(Press press, const char* missing) {
    const fs::path slot = dir_ / "vtrndk-0.sta";
    fs::remove(slot);
    press();
    // The file appears complete (written aside, then renamed).
    if (!wait_until(5000, [&] { return fs::exists(slot); })) {
      ADD_FAILURE() << missing;
      return UINT64_MAX;
    }
    std::vector<uint8_t> state;
    StateHeader header;
    std::string error;
    if (!read_state_file(slot, state, error) || !read_state_header(state, header, error)) {
      ADD_FAILURE() << error;
      return UINT64_MAX;
    }
    return header.frame_number;
  }

  ProgramWindow w_;
  TempDir& dir_ = w_.dir;
  XvfbServer& x_ = w_.x;
  ChildProcess& program_ = w_.program;
  fs::path& exe_ = w_.exe;
};

TEST_F(PlaybackUnderX, RecordedWindowSessionReplaysHeadlessAndTheKeysWork) {
  const fs::path recording = dir_ / "session.vrp";
  start({"--record", recording.string()});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(title_has("[REC]")) << title();
  // The board's first frame traces its inputs as they start.
  ASSERT_TRUE(wait_until(10000, [&] { return input_changes() > 0; })) << read_text(dir_ / "err.txt");
  press("5");
  press("1");
  press("Right", 600);
  press("z");
  key("Tab", 500);  // fast-forward frames are part of the recording too
  press("Up", 400);
  // F5 saves into slot 0 while recording; loading is refused while recording.
  key("F5");
  EXPECT_TRUE(title_has("[상태 0 저장됨]")) << title();
  EXPECT_TRUE(fs::exists(dir_ / "vtrndk-0.sta"));
  key("F7");
  // The refusal is on standard error too (the title's notice lasts two seconds, which a loaded
  // machine may take to look at it).
  EXPECT_TRUE(wait_until(5000, [&] { return read_text(dir_ / "err.txt").find("녹화 중에는 할 수 없음") != std::string::npos; }))
      << title();
  // Plays on until the recording holds some seconds of play (a Left press now and then says how
  // far the board has come).
  EXPECT_TRUE(wait_until(30000, [&] {
    press("Left", 200);
    return last_input_frame() > 400;
  })) << "the board reached frame " << last_input_frame();
  quit();
  if (HasFatalFailure()) return;
  ASSERT_NE(read_text(dir_ / "err.txt").find("Recording saved"), std::string::npos) << read_text(dir_ / "err.txt");

  const ProcessResult r =
      run_process(exe_, {(dir_ / "roms").string(), "--replay", recording.string(), "--headless", "100000"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const size_t at = r.out.find("  replay: ");
  ASSERT_NE(at, std::string::npos) << r.out;
  int ran = 0, total = 0, checks = 0;
  ASSERT_EQ(std::sscanf(r.out.c_str() + at, "  replay: %d of %d recorded frames, %d checks matched", &ran, &total,
                        &checks),
            3)
      << r.out;
  EXPECT_EQ(ran, total);
  EXPECT_GT(total, 300);
  EXPECT_EQ(checks, total / 60);

  // A second session: F6 picks slot 1 (empty), F7 says so; back to slot 0 and F7 loads it.
  start({});
  if (HasFatalFailure()) return;
  EXPECT_EQ(title(), "Veltrona Korean - New");
  key("F6");
  EXPECT_TRUE(title_has("[슬롯 1 (비어 있음)]")) << title();
  key("F7");
  EXPECT_TRUE(title_has("[상태 1: 비어 있음]")) << title();
  for (int i = 0; i < 9; ++i) key("F6", 40);
  EXPECT_TRUE(title_has("[슬롯 0]")) << title();
  key("F7");
  EXPECT_TRUE(title_has("[상태 0 불러옴]")) << title();
  // Holding Tab fast-forwards, holding Backspace rewinds.
  x("xdotool windowfocus --sync " + window());
  x("xdotool keydown Tab");
  EXPECT_TRUE(title_has("[FAST]")) << title();
  x("xdotool keyup Tab");
  EXPECT_TRUE(wait_until(3000, [&] { return title().find("[FAST]") == std::string::npos; })) << title();
  x("xdotool keydown BackSpace");
  EXPECT_TRUE(title_has("[REWIND]")) << title();
  x("xdotool keyup BackSpace");
  EXPECT_TRUE(wait_until(3000, [&] { return title().find("[REWIND]") == std::string::npos; })) << title();
  // F8 pauses and steps one frame; while paused nothing runs, and each press of F8 runs exactly
  // one frame (the frame numbers of states saved with F5 in between).
  key("F8");
  EXPECT_TRUE(title_has("[PAUSE]")) << title();
  const uint64_t paused_at = saved_frame();
  pause_for(500);
  EXPECT_EQ(saved_frame(), paused_at) << "frames ran while paused";
  for (int i = 0; i < 5; ++i) {
    key("F8");
    pause_for(100);
  }
  EXPECT_EQ(saved_frame(), paused_at + 5) << "five presses of F8";
  key("F8", 700);  // held past the keyboard's repeat delay: still one press
  pause_for(100);
  EXPECT_EQ(saved_frame(), paused_at + 6) << "one long press of F8";
  key("p");
  quit();
  if (HasFatalFailure()) return;

  // The recording replays in the window too, and says when it is done.
  start({"--replay", recording.string()});
  if (HasFatalFailure()) return;
  EXPECT_TRUE(title_has("[REPLAY]")) << title();
  // F2 is refused while the replay plays: the replay goes on to its verdict.
  key("F2");
  const std::string all = std::to_string(total);
  EXPECT_TRUE(title_has("[리플레이 끝: " + all + "/" + all + " 프레임, 검사 ", 60000)) << title();
  quit();
  const std::string err = read_text(dir_ / "err.txt");
  EXPECT_NE(err.find("Replay finished: " + all + " of " + all + " frames, " + std::to_string(checks) + " checks matched"),
            std::string::npos)
      << err;
}

}  // namespace

namespace {

// An open menu holds the game: the window's picture stands still while the file menu is open and
// moves again once it is closed.
TEST_F(PlaybackUnderX, TheGameWaitsWhileAMenuIsOpen) {
  start({});
  if (HasFatalFailure()) return;
  // The board runs (its first frame traces its inputs).
  ASSERT_TRUE(wait_until(10000, [&] { return input_changes() > 0; })) << read_text(dir_ / "err.txt");
  const std::string id = window();
  const auto window_width = [&] {
    const std::string geometry = x("xdotool getwindowgeometry --shell " + id + " | sed -n 's/^WIDTH=//p'");
    return geometry.empty() ? 0 : std::stoi(geometry);
  };
  const int closed_width = window_width();
  // The window's pixels on the screen, row by row.
  const auto window_pixels = [&](const char* name) {
    int wx = 0, wy = 0, ww = 0, wh = 0;
    ScreenImage screen;
    std::vector<uint8_t> pixels;
    if (!window_geometry(x_.name(), id, wx, wy, ww, wh) || !capture_screen(x_.name(), dir_ / name, screen)) {
      ADD_FAILURE() << "no capture of the window";
      return pixels;
    }
    for (int row = wy; row < std::min(wy + wh, screen.height); ++row) {
      const uint8_t* first = screen.at(wx, row);
      pixels.insert(pixels.end(), first, first + 3 * std::min(ww, screen.width - wx));
    }
    return pixels;
  };
  const auto now_s = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  const double before_pressed = now_s();
  const uint64_t before = saved_frame();
  // "파일" in the menu bar; at x1 the window grows for the open menu, which shows it is open
  // however long the machine took to handle the click. While it is open the keys go to the menu,
  // so the game standing still is seen on the screen: nothing of the window changes.
  x("xdotool mousemove --window " + id + " 12 8 click 1");
  ASSERT_TRUE(wait_until(10000, [&] { return window_width() > closed_width; })) << "the menu did not open";
  const double open_seen = now_s();
  pause_for(500);
  const std::vector<uint8_t> opened = window_pixels("menu-a.ppm");
  pause_for(2000);
  const std::vector<uint8_t> later = window_pixels("menu-b.ppm");
  ASSERT_FALSE(opened.empty());
  EXPECT_TRUE(opened == later) << "the picture changed while the menu was open";
  const double close_clicked = now_s();
  x("xdotool mousemove --window " + id + " 230 230 click 1");  // beside the open menu
  ASSERT_TRUE(wait_until(10000, [&] { return window_width() == closed_width; })) << "the menu did not close";
  const uint64_t closed = saved_frame();
  // The states saved just before the menu opened and just after it closed: the frames between them
  // are at most those of the time spent outside the menu (measured generously: from the first
  // key press to the menu seen open, and from the closing click to the state read), with half a
  // second for a catch-up after a stall; the seconds it was held open add none.
  const double outside_s = (open_seen - before_pressed) + (now_s() - close_clicked);
  std::printf("[menu] %llu frame(s) between the states, %.2f s outside the menu, %.2f s held open\n",
              static_cast<unsigned long long>(closed - before), outside_s, close_clicked - open_seen);
  EXPECT_LE(static_cast<double>(closed - before), outside_s * 60.1 + 30.0) << "frames ran while the menu was open";
  EXPECT_TRUE(wait_until(10000, [&] { return saved_frame() > closed; }))
      << "the game did not go on after the menu closed";
  // Two captures with the game playing differ (the check above can see a running game).
  const std::vector<uint8_t> playing = window_pixels("play-a.ppm");
  EXPECT_TRUE(wait_until(10000, [&] { return playing != window_pixels("play-b.ppm"); }))
      << "the picture stood still with the game playing";
  quit();
}

}  // namespace

namespace {

// With "창이 비활성일 때 일시정지" on, the game waits while another window has the focus and goes
// on when the focus comes back; with it off (the default) the game plays on. States saved with F5
// (sent to the window while it has no focus) hold the frame numbers.
TEST_F(PlaybackUnderX, TheGameWaitsWithoutTheFocusWhenAsked) {
  for (const bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "setting on" : "setting off");
    if (wait) {
      std::ofstream(dir_ / "vtrnk.ini") << "[States]\nPauseOnFocusLoss=1\n";
    } else {
      fs::remove(dir_ / "vtrnk.ini");
    }
    start({});
    if (HasFatalFailure()) return;
    ASSERT_TRUE(wait_until(10000, [&] { return input_changes() > 0; })) << read_text(dir_ / "err.txt");
    const std::string id = window();
    // A second window takes the focus.
    ChildProcess other;
    ASSERT_TRUE(other.start("/usr/bin/xmessage", {"-name", "vtrn-focus-thief", "focus"}, {{"DISPLAY", x_.name()}},
                            dir_ / "xmessage-out.txt", dir_ / "xmessage-err.txt"));
    std::string other_id;
    ASSERT_TRUE(wait_until(10000, [&] {
      other_id = x("xdotool search --classname '^vtrn-focus-thief$' | head -1");
      return !other_id.empty();
    }));
    x("xdotool windowfocus --sync " + other_id);
    pause_for(500);
    const uint64_t before = frame_saved_without_focus(id);
    pause_for(2000);
    const uint64_t away = frame_saved_without_focus(id);
    if (wait) {
      EXPECT_EQ(away, before) << "frames ran while the window had no focus";
    } else {
      EXPECT_GT(away, before) << "the game stood still without the focus although the setting is off";
    }
    // The focus back: the game goes on.
    x("xdotool windowfocus --sync " + id);
    EXPECT_TRUE(wait_until(10000, [&] { return saved_frame() > away; }))
        << "the game did not go on with the focus back";
    other.kill_now();
    quit();
    if (HasFatalFailure()) return;
  }
}

}  // namespace
