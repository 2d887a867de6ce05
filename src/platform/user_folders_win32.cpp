// The per-user folders on Windows: settings under %APPDATA% (the roaming application data
// folder) and screenshots under the user's Pictures folder, both from the known-folder API.
#include "platform/user_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

namespace {

// A known folder's path; empty when the system does not give it.
std::filesystem::path known_folder(REFKNOWNFOLDERID id) {
  PWSTR text = nullptr;
  std::filesystem::path path;
  if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &text)) && text != nullptr) path = text;
  CoTaskMemFree(text);
  return path;
}

}  // namespace

std::optional<PerUserFolders> per_user_folders(const UserFileEnvironment&) {
  PerUserFolders folders;
  folders.config_base = known_folder(FOLDERID_RoamingAppData);
  folders.pictures_base = known_folder(FOLDERID_Pictures);
  folders.program_folder = "VTRN";
  if (folders.config_base.empty()) return std::nullopt;  // no per-user place: stay beside the program
  // Without a Pictures folder the screenshots go beside the settings.
  if (folders.pictures_base.empty()) folders.pictures_base = folders.config_base;
  return folders;
}
