// An Xvfb server of a test's own on a free display, child processes with extra environment, xdotool.
#pragma once

#include <sys/types.h>

#include <cstdint>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// Starts "Xvfb -displayfd" (the server picks a free display number) and stops it when destroyed.
struct XvfbServer {
  pid_t pid = -1;
  int display = -1;
  std::string screen = "1280x1024x24";  // the screen's size and depth, set before start

  // True once the server reports its display number (within 15 s).
  bool start(std::string& error);
  void stop();
  ~XvfbServer() { stop(); }
  std::string name() const { return ":" + std::to_string(display); }
};

// A running child process whose output streams go to files.
struct ChildProcess {
  pid_t pid = -1;
  int exit_code = -1;

  // Starts program with args and extra environment variables; stdout/stderr to the given files.
  bool start(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::vector<std::pair<std::string, std::string>>& env, const std::filesystem::path& out,
             const std::filesystem::path& err);
  // Waits up to timeout_ms for the exit; true with exit_code set when it ended.
  bool wait(int timeout_ms);
  bool running();
  // CPU time (user + system) used so far, in clock ticks, or -1.
  long cpu_ticks() const;
  void kill_now();
  ~ChildProcess() { kill_now(); }
};

// Runs a shell command with DISPLAY set, bounded by timeout seconds; returns its output (trimmed)
// and sets ok to whether it exited with 0.
std::string run_x_command(const std::string& display, const std::string& command, int timeout_seconds, bool& ok);
// The whole screen of an X display as 8-bit RGB.
struct ScreenImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  // The pixel's red, green and blue bytes (the point must lie on the screen).
  const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};
// Captures the screen with ImageMagick's import as a PPM file at path and decodes it; false when
// either step failed.
bool capture_screen(const std::string& display, const std::filesystem::path& path, ScreenImage& image);
// The window's position and size on the screen (xdotool getwindowgeometry); false when unknown.
bool window_geometry(const std::string& display, const std::string& window, int& x, int& y, int& width, int& height);

// Polls fn every 50 ms until it returns true or timeout_ms passes.
template <typename Fn>
bool wait_until(int timeout_ms, Fn fn);

#include <chrono>
#include <thread>

template <typename Fn>
bool wait_until(int timeout_ms, Fn fn) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (true) {
    if (fn()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}
