// Where the interactive program keeps the files it writes: settings, screenshots and the
// controller mapping file.
#pragma once

#include <filesystem>
#include <string>

#include "platform/user_folders.h"

struct UserFileLocations {
  bool portable = true;                    // everything beside the program
  std::filesystem::path config_folder;     // settings file and controller mappings
  std::filesystem::path settings_file;     // config_folder / "vtrnk.ini"
  std::filesystem::path screenshots_folder;
};

// The current process's environment values.
UserFileEnvironment current_user_file_environment();

// Beside the program when its folder takes new files and is not the bin folder of an installation
// (P/bin with P/share/vtrn and no roms beside the program): the portable layout of a build tree
// or an unpacked archive. Otherwise, on Linux, settings in $XDG_CONFIG_HOME/vtrn (else
// ~/.config/vtrn) and screenshots in the pictures folder's "vtrn" ($XDG_PICTURES_DIR, else the
// one named in user-dirs.dirs, else ~/Pictures); on Windows, settings in %APPDATA%\VTRN and
// screenshots in the Pictures folder's VTRN. Without a home folder it stays portable.
UserFileLocations user_file_locations(const std::filesystem::path& exe_dir, const UserFileEnvironment& env);

// Creates the configuration folder when it is not the program's own (the base folder 0700 as the
// XDG rules ask when it is new); false with a message on standard error when that fails.
bool prepare_config_folder(const UserFileLocations& locations);
