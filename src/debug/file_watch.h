// Notices when a file is rewritten (a rebuilt ROM set): its size or modification time changed.
#pragma once

#include <cstdint>
#include <filesystem>

class FileWatch {
 public:
  // Watches path from its state now.
  void watch(const std::filesystem::path& path);
  // True once for each change seen since the last call; a file that is gone is no change
  // (a build deletes before it writes).
  bool changed();
  const std::filesystem::path& path() const { return path_; }

 private:
  bool stamp(uintmax_t& size, std::filesystem::file_time_type& time) const;

  std::filesystem::path path_;
  uintmax_t size_ = 0;
  std::filesystem::file_time_type time_{};
  bool known_ = false;
};
