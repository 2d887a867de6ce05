// Opening a ROM set: the one sequence every program runs to put a set on the board, at start-up,
// when the player picks an archive or a release, and in the libretro core.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "board/release.h"

class Session;
struct GameSettings;

// Why a set is opened; its failure report is worded for that moment.
enum class SetOpening : uint8_t {
  start_up,        // the set a program starts with (the command line, the libretro content)
  chosen_archive,  // an archive the player chose while the game runs
  rom_mode,        // the release chosen in the ROM mode menu
  saved_rom_mode,  // the release the settings file keeps, at start-up
  release_option,  // the release chosen in the libretro core's options
};

// What to open.
struct SetRequest {
  std::filesystem::path archive;
  Release release = Release::New;  // tried first
  bool try_other = false;          // then the other release, when the first fails
  SetOpening opening = SetOpening::start_up;
};

// The steps after a successful load.
struct SetSteps {
  // Runs after the load and before the session takes the new set (a host ends its recording
  // here, while the session still has it); may be empty.
  std::function<void()> before_switch;
  // The DIP switches and cheats put into the board once the session has the set; null leaves
  // the board's own switches (a start-up that applies the settings later, the headless run).
  const GameSettings* game = nullptr;
};

// The one report of a set that could not be opened: a box's caption and text, and the line for
// the log (standard error).
struct SetFailure {
  std::string caption;
  std::string text;
  std::string log_line;
  std::string detail;  // the loader's own line (empty when the archive is not there)
};

// Opens the set into the session's board. The archive must exist (checked at start-up, where the
// report says "not found"); it is loaded as request.release, then, with try_other, as the other
// release. On success the session is told of the new set (states, rewind and recordings follow
// it), steps run and loaded is the release now running; on failure the board and the session are
// unchanged and failure holds the report (whose hint names named_folder, a ROM folder the player
// named, when given).
bool open_set(Session& session, const SetRequest& request, const SetSteps& steps, Release& loaded,
              SetFailure& failure, const std::filesystem::path& named_folder = {});
