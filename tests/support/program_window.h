// The program as a player runs it, in a window on a private X server: a copy of the program in a
// temporary folder of its own (so its settings, state slots and screenshots land beside it), the
// ROM sets in roms/ there, its output in out.txt and err.txt, keys pressed through the X test
// extension. The end-to-end fixtures hold one and add what their own checks need.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "support/x_session.h"

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ProgramWindow {
  TempDir dir;
  XvfbServer x;
  ChildProcess program;
  std::filesystem::path exe;   // the program's copy: dir / "vtrn"
  std::filesystem::path roms;  // dir / "roms", where the program looks for its sets

  // Starts the X server and copies the program into the folder; false with error.
  bool prepare(std::string& error);
  // Copies the built demo set (build/roms/NAME) into roms/; false when it was not built.
  bool copy_demo_set(const std::string& name = "vtrndk.zip");
  // Writes the settings file beside the program.
  void write_settings(const std::string& text);

  // Starts the program on roms/ followed by args, with DISPLAY and env added to the test's own
  // environment (under AddressSanitizer without its leak check: Mesa's unloaded modules cannot be
  // told apart from ours). False with error when it could not start.
  bool start(const std::vector<std::string>& args, const Environment& env, std::string& error);
  // start, then waits for the game window; false with error (and the program's output) when the
  // program ended or showed no window.
  bool start_with_window(const std::vector<std::string>& args, const Environment& env, std::string& error);

  // The id of the newest game window (after a re-creation the highest id is the live one), waiting
  // up to timeout_ms for one; empty when none came or the program has ended.
  std::string window(int timeout_ms = 20000);
  // Runs an X command (xdotool, import ...) on the server; ok says whether it exited with 0.
  std::string run(const std::string& command, int timeout_seconds, bool& ok);
  std::string run(const std::string& command, int timeout_seconds = 10);
  // The game window's title.
  std::string title();
  // Waits up to timeout_ms for the title to contain part.
  bool title_has(const std::string& part, int timeout_ms = 5000);
  // Focuses the game window and presses one key as a keyboard would: down, held for hold_ms so at
  // least one frame sees it, up.
  void key(const std::string& name, int hold_ms = 120);

  // What the program wrote so far to standard output and standard error.
  std::string out() const;
  std::string err() const;
};
