// The XDG base folders on Linux: configuration under $XDG_CONFIG_HOME, pictures under the user's
// pictures folder.
#include "platform/user_folders.h"

#include "platform/read_file.h"
#include "platform/utf8_path.h"

namespace {

namespace fs = std::filesystem;

// An XDG variable counts only when it holds an absolute path.
bool usable(const std::string& value) { return !value.empty() && value.front() == '/'; }

// XDG_PICTURES_DIR from user-dirs.dirs: "$HOME/..." or an absolute path in double quotes; a value
// that is just $HOME means the folder is switched off. Empty when not given.
std::string pictures_from_user_dirs(const fs::path& file, const std::string& home) {
  std::string text;
  std::string reason;
  if (read_whole_file(file, 65536, text, reason) != ReadResult::ok) return {};
  std::string found;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    const std::string key = "XDG_PICTURES_DIR=\"";
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    if (value.rfind("$HOME", 0) == 0) {
      const std::string rest = value.substr(5);
      if (rest.empty() || rest == "/") {
        found.clear();
        continue;
      }
      if (rest.front() != '/') continue;
      value = home + rest;
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    found = value;
  }
  return found;
}

}  // namespace

std::optional<PerUserFolders> per_user_folders(const UserFileEnvironment& env) {
  if (!usable(env.home)) return std::nullopt;
  const fs::path home = path_from_utf8(env.home);
  PerUserFolders folders;
  folders.config_base = usable(env.xdg_config_home) ? path_from_utf8(env.xdg_config_home) : home / ".config";
  std::string pictures = usable(env.xdg_pictures_dir) ? env.xdg_pictures_dir : "";
  if (pictures.empty()) pictures = pictures_from_user_dirs(folders.config_base / "user-dirs.dirs", env.home);
  folders.pictures_base = pictures.empty() ? home / "Pictures" : path_from_utf8(pictures);
  return folders;
}
