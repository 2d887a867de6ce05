// Size and modification time of a watched file.
#include "debug/file_watch.h"

#include <system_error>

// Polls a watched file by comparing a fresh size and modification time with the stored pair; a
// failed read in changed() leaves that pair alone, and a file unreadable at watch() counts as
// changed on its first successful read.
bool FileWatch::stamp(uintmax_t& size, std::filesystem::file_time_type& time) const {
  std::error_code ec;
  size = std::filesystem::file_size(path_, ec);
  if (ec) return false;
  time = std::filesystem::last_write_time(path_, ec);
  return !ec;
}

void FileWatch::watch(const std::filesystem::path& path) {
  path_ = path;
  known_ = stamp(size_, time_);
}

bool FileWatch::changed() {
  if (path_.empty()) return false;
  uintmax_t size = 0;
  std::filesystem::file_time_type time{};
  if (!stamp(size, time)) return false;
  const bool differs = !known_ || size != size_ || time != time_;
  size_ = size;
  time_ = time;
  known_ = true;
  return differs;
}
