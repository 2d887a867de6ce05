// The input recording and replay files a run was started with, and the archive it loaded.
#pragma once

#include <filesystem>

// Input recording and replay files named on the command line (empty when not given).
struct PlaybackFiles {
  std::filesystem::path record;  // "--record FILE": the session's inputs are written here at exit
  std::filesystem::path replay;  // "--replay FILE": the inputs come from this recording
  std::filesystem::path archive; // the ROM set archive the board was loaded from
};
