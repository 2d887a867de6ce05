// The choice between the portable layout and the per-user folders of an installed program.
#include "ui/settings/user_files.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/file_access.h"
#include "platform/install_layout.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"
#include "ui/settings/settings.h"

namespace {

namespace fs = std::filesystem;

// A null pointer cannot be turned into a std::string, so an unset variable becomes "", the same as
// one set to nothing.
std::string env_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

UserFileEnvironment current_user_file_environment() {
  return {env_value("HOME"), env_value("XDG_CONFIG_HOME"), env_value("XDG_PICTURES_DIR")};
}

UserFileLocations user_file_locations(const fs::path& exe_dir, const UserFileEnvironment& env) {
  UserFileLocations where;
  where.config_folder = exe_dir;
  where.settings_file = exe_dir / kSettingsFileName;
  where.screenshots_folder = exe_dir / "screenshots";
  // Asked first: where the system has no per-user folders the program folder is not even probed.
  const std::optional<PerUserFolders> per_user = per_user_folders(env);
  if (!per_user) return where;
  std::error_code ec;
  // A roms folder beside the program rules out an installation without looking for its data
  // folder.
  const bool installed = !fs::exists(exe_dir / "roms", ec) && !installed_data_folder(exe_dir).empty();
  // Being writable is not enough: an installed program run by a user who may write to its folder
  // still gets the per-user folders.
  if (folder_is_writable(exe_dir) && !installed) return where;
  where.portable = false;
  where.config_folder = per_user->config_base / per_user->program_folder;
  where.settings_file = where.config_folder / kSettingsFileName;
  where.screenshots_folder = per_user->pictures_base / per_user->program_folder;
  return where;
}

bool prepare_config_folder(const UserFileLocations& locations) {
  if (locations.portable) return true;
  std::error_code ec;
  const fs::path base = locations.config_folder.parent_path();
  // Only a base folder created here gets owner-only permissions; an existing one keeps its own.
  if (!fs::exists(base, ec)) {
    fs::create_directories(base, ec);
    if (!ec) fs::permissions(base, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  // Skipped after an earlier error, so ec still holds the first failure for the message. A folder
  // that already exists is not an error, which lets this run at each start.
  if (!ec) fs::create_directories(locations.config_folder, ec);
  if (ec) {
    std::fprintf(stderr, "warning: cannot create the settings folder %s: %s\n",
                 utf8_of(locations.config_folder).c_str(), ec.message().c_str());
    return false;
  }
  return true;
}
