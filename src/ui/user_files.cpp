// The choice between the portable layout and the per-user folders of an installed program.
#include "ui/user_files.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "romset/file_access.h"
#include "romset/install_layout.h"
#include "romset/utf8_path.h"
#include "ui/settings.h"

namespace {

namespace fs = std::filesystem;

// An unset variable and an empty one both give "", which usable() then refuses.
std::string env_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

#ifndef _WIN32
// The XDG locations exist on Linux only; Windows keeps every file beside the program.

// An XDG variable counts only when it holds an absolute path.
bool usable(const std::string& value) { return !value.empty() && value.front() == '/'; }

// XDG_PICTURES_DIR from user-dirs.dirs: "$HOME/..." or an absolute path in double quotes; a value
// that is just $HOME means the folder is switched off. Empty when not given.
std::string pictures_from_user_dirs(const fs::path& file, const std::string& home) {
  NativeFile handle;
  uint64_t size = 0;
  std::string reason;
  // A file that is missing, not regular or above 65536 bytes counts as giving no folder, and the
  // caller falls back to Pictures under the home folder.
  if (open_regular_for_reading(file, handle, size, reason) != OpenStatus::ok || size > 65536) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!read_exactly(handle, text.data(), text.size())) return {};
  std::string found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    // The last line may lack a line break; it then runs to the end of the text.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string key = "XDG_PICTURES_DIR=\"";
    // key includes the opening quote, so the length test makes sure that the closing quote is a
    // second one. Lines with leading blanks, or with anything after the closing quote, are
    // skipped.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      const std::string rest = value.substr(5);
      if (rest.empty() || rest == "/") {
        // Clears what an earlier line gave; a later line can still set a folder, as the last
        // usable line decides.
        found.clear();
        continue;
      }
      // Refuses names that merely begin like the variable, such as "$HOMEDIR/x". With home
      // "/home/u", "$HOME/Bilder" passes and becomes "/home/u/Bilder".
      if (rest.front() != '/') continue;
      value = home + rest;
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    found = value;
  }
  return found;
}

#endif

}  // namespace

UserFileEnvironment current_user_file_environment() {
  return {env_value("HOME"), env_value("XDG_CONFIG_HOME"), env_value("XDG_PICTURES_DIR")};
}

UserFileLocations user_file_locations(const fs::path& exe_dir, const UserFileEnvironment& env) {
  UserFileLocations where;
  where.config_folder = exe_dir;
  where.settings_file = exe_dir / kSettingsFileName;
  where.screenshots_folder = exe_dir / "screenshots";
#ifndef _WIN32
  std::error_code ec;
  // A roms folder beside the program marks it as not installed, and the data folder is then not
  // looked for.
  const bool installed = !fs::exists(exe_dir / "roms", ec) && !installed_data_folder(exe_dir).empty();
  // Without an absolute home path the portable layout stays, even when the program's folder is not
  // writable, as the default folders below are built from home.
  if ((folder_is_writable(exe_dir) && !installed) || !usable(env.home)) return where;
  const fs::path home = path_from_utf8(env.home);
  const fs::path config_base =
      usable(env.xdg_config_home) ? path_from_utf8(env.xdg_config_home) : home / ".config";
  std::string pictures = usable(env.xdg_pictures_dir) ? env.xdg_pictures_dir : "";
  // The environment variable takes precedence; user-dirs.dirs is opened only when that is unset or
  // not absolute. The file is looked for in the configuration base, so XDG_CONFIG_HOME moves it
  // too.
  if (pictures.empty()) pictures = pictures_from_user_dirs(config_base / "user-dirs.dirs", env.home);
  where.portable = false;
  where.config_folder = config_base / "vtrn";
  where.settings_file = where.config_folder / kSettingsFileName;
  where.screenshots_folder = (pictures.empty() ? home / "Pictures" : path_from_utf8(pictures)) / "vtrn";
#else
  (void)env;
#endif
  return where;
}

bool prepare_config_folder(const UserFileLocations& locations) {
  if (locations.portable) return true;
  std::error_code ec;
  const fs::path base = locations.config_folder.parent_path();
  // Permissions are set only on a base folder made here, never on one the user already has.
  if (!fs::exists(base, ec)) {
    fs::create_directories(base, ec);
    if (!ec) fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  // Runs only while ec is clear, so the warning names the first failure. An existing folder is no
  // error.
  if (!ec) fs::create_directories(locations.config_folder, ec);
  if (ec) {
    std::fprintf(stderr, "warning: cannot create the settings folder %s: %s\n",
                 utf8_of(locations.config_folder).c_str(), ec.message().c_str());
    return false;
  }
  return true;
}
