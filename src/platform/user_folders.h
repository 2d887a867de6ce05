// The desktop's per-user folders for settings and pictures (the XDG locations on Linux, the
// known folders %APPDATA% and Pictures on Windows).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The environment values the per-user folders depend on (empty when unset).
struct UserFileEnvironment {
  std::string home;             // HOME
  std::string xdg_config_home;  // XDG_CONFIG_HOME
  std::string xdg_pictures_dir; // XDG_PICTURES_DIR
};

// Where per-user files go: the base folders, each program adds its own folder below them.
struct PerUserFolders {
  std::filesystem::path config_base;    // $XDG_CONFIG_HOME, else ~/.config
  std::filesystem::path pictures_base;  // $XDG_PICTURES_DIR, else the one named in user-dirs.dirs, else ~/Pictures
  std::string program_folder = "vtrn";  // the program's own folder below each base ("VTRN" on Windows)
};

// The per-user folders for env (Linux; Windows asks the system instead); none when there is no
// usable home folder or the system gives no such folders.
std::optional<PerUserFolders> per_user_folders(const UserFileEnvironment& env);
