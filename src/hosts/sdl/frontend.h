// The interactive front end as the program's entry routine sees it.
#pragma once

#include <filesystem>
#include <string>

#include "board/release.h"

class Session;
class Debugger;
struct PlaybackFiles;

// Runs the interactive program on the session of a loaded board; 0 after a normal quit, 1 when SDL or the window failed.
int run_interactive(Session& session, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                    Release release, bool set_locked);
// The same, recording the session's inputs and/or replaying a recording.
int run_interactive_with(Session& session, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                         Release release, bool set_locked, const PlaybackFiles& playback,
                         Debugger* debugger = nullptr);
// The error box for when no game window exists (start-up errors): modal, UTF-8 caption and text;
// returns at once when no display is available.
void show_startup_error(const std::string& caption, const std::string& text);
