// The program's entry routine: command line, ROM set choice, headless or interactive run.
#pragma once

#include <filesystem>
#include <string>

#include "board/release.h"
#include "ui/playback/playback_files.h"

class Session;
class Debugger;

// What the entry routine needs from an interactive front end. The core and the command line do
// not depend on any windowing library; the program's main() hands these in when it has one.
struct FrontEndHooks {
  // Runs the interactive program on the session of a loaded board and returns the exit code.
  int (*run_interactive)(Session& session, const std::filesystem::path& exe_dir,
                         const std::filesystem::path& roms_dir, Release release, bool set_locked,
                         const PlaybackFiles& playback, Debugger* debugger);
  // Shows a modal error box (UTF-8 caption and text) when a display is available; may do nothing.
  void (*show_startup_error)(const std::string& caption, const std::string& text);
};

// Runs the program with UTF-8 arguments and returns the process exit code. hooks may be null
// (no front end built in: only the headless mode can run).
int run_program(int argc, char** argv, const FrontEndHooks* hooks);
