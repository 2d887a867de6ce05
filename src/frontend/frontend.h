// The interactive front end as the program's entry routine sees it.
#pragma once

#include <filesystem>
#include <string>

#include "romset/release.h"

struct Board;
struct PlaybackFiles;

// Runs the interactive session on a loaded board; 0 after a normal quit, 1 when SDL or the window failed.
int run_interactive(Board& board, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                    Release release, bool set_locked);
// The same, recording the session's inputs and/or replaying a recording.
int run_interactive_with(Board& board, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                         Release release, bool set_locked, const PlaybackFiles& playback);
// Shows a modal error box (UTF-8 caption and text); returns at once when no display is available.
void show_error_dialog(const std::string& caption, const std::string& text);
