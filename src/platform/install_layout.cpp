// The installed data folder, found from the program's folder by the relative path the build installs.
#include "platform/install_layout.h"

#include <system_error>

#ifndef VTRN_DATA_FROM_BIN
#define VTRN_DATA_FROM_BIN "../share/vtrn"
#endif

std::filesystem::path installed_data_folder(const std::filesystem::path& exe_dir) {
  if (exe_dir.empty()) return {};
  std::error_code ec;
  // Resolved by the system (not folded as text), so ".." is the parent the system means.
  const std::filesystem::path data = std::filesystem::canonical(exe_dir / VTRN_DATA_FROM_BIN, ec);
  if (ec || !std::filesystem::is_directory(data, ec)) return {};
  return data;
}
