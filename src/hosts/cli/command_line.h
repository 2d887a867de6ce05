// Command-line options of the program and where the ROM set is looked for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <iosfwd>
#include <vector>

#include "board/release.h"

// The parsed command line.
struct CommandLine {
  bool mute = false;                // "--mute": stored into the board's host_mute
  bool mode_given = false;          // "--new" or "--old" was given
  Release release = Release::New;   // the selected release
  int32_t headless_frames = 0;      // frames to run without a window; 0 = interactive
  bool hashes = false;              // "--hashes": the headless run prints every frame's hashes
  std::filesystem::path record;     // "--record FILE": the session's input recording
  bool overwrite = false;           // "--overwrite": the recording may replace an existing file
  std::filesystem::path replay;     // "--replay FILE": inputs come from this recording
  std::filesystem::path save_state; // "--save-state FILE": the headless run's last state is written here
  std::string net_host_port;        // "--host PORT": play as player 1 and wait for player 2 there
  std::string net_connect;          // "--connect HOST:PORT": join as player 2
  std::string net_watch;            // "--watch HOST:PORT": watch a game over the network
  std::filesystem::path net_inputs; // "--inputs FILE": this side plays a recording's player-1 inputs
  int net_delay = -1;               // "--delay N": input delay 0-4 (else from the round trip)
  std::filesystem::path debug_script;            // "--debug-script FILE": debugger commands to run
  std::vector<std::filesystem::path> symbols;    // "--symbols FILE" (repeatable): SDCC symbol files
  bool dev = false;                 // "--dev": the debug print port prints what the program writes
  bool watch = false;               // "--watch" alone: the ROM set is loaded again when its file changes
  std::filesystem::path rom_zip;    // an archive named on the command line
  std::filesystem::path roms_dir;   // folder holding the archives
  bool roms_dir_given = false;      // the folder was named on the command line
  std::filesystem::path exe_dir;    // folder of the program
};

// The absolute form of a path (the current folder for an empty path), with "." components removed
// and "x/.." folded only where x is a real folder, never across a symbolic link.
std::filesystem::path absolute_form(const std::filesystem::path& path);
// "roms" beside the program; when there is none, the installed ROM sets (P/share/vtrn/roms).
std::filesystem::path default_roms_folder(const std::filesystem::path& exe_dir);
// The folder of the running program's executable file; from argv0 when the system cannot say.
std::filesystem::path program_folder(const char* argv0);

// Writes the usage text with program as the program name.
void print_usage(std::ostream& out, const char* program);

// Parses argv left to right. Returns true when the program goes on; false when it ends here with
// exit_code (usage shown: 0; bad option or frame count: 2), having written its messages.
bool parse_command_line(int argc, char** argv, CommandLine& line, int& exit_code, std::ostream& out,
                        std::ostream& err);

// Makes roms_dir absolute and, with no mode and no archive given, picks the old release when only
// its archive is present in roms_dir.
void resolve_rom_location(CommandLine& line);

// The archive to load: the named archive, else the selected release's archive in roms_dir.
std::filesystem::path rom_path_of(const CommandLine& line);
