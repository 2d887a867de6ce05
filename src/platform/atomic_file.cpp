// The replace-by-rename save with its fallbacks; the file-system calls themselves are per platform.
#include "platform/atomic_file.h"

#include <chrono>
#include <system_error>

#include "platform/file_access.h"

namespace {

bool rewrite_in_place(const std::filesystem::path& target, std::string_view data, std::string& reason) {
  NativeFile file;
  if (!open_existing_for_writing(target, file, reason)) return false;
  if (!write_whole_and_sync(file, data, reason)) return false;
  if (!file.close()) {
    reason = "closing failed";
    return false;
  }
  return true;
}

// Temporary files of saves that were cut short (the program was killed) are removed once they
// are old enough that no save can still be writing them.
void remove_stale_temporaries(const std::filesystem::path& folder, const std::string& base) {
  const auto cutoff = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(10);
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // base + "." + six letters or digits + ".tmp", as create_fresh_file names them.
    if (name.size() != base.size() + 11 || name.compare(0, base.size() + 1, base + ".") != 0 ||
        name.compare(name.size() - 4, 4, ".tmp") != 0) {
      continue;
    }
    bool fresh_name = true;
    for (std::size_t i = base.size() + 1; i < base.size() + 7; ++i) {
      const char c = name[i];
      fresh_name = fresh_name && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
    }
    std::error_code item_ec;
    if (!fresh_name || !it->is_regular_file(item_ec) || it->is_symlink(item_ec)) continue;
    const auto written = it->last_write_time(item_ec);
    if (!item_ec && written < cutoff) remove_file(it->path());
  }
}

}  // namespace

bool save_file_safely(const std::filesystem::path& path, std::string_view data, std::string& reason) {
  const std::filesystem::path target = final_link_target(path);
  const FileFacts facts = file_facts(target);
  if (facts.exists && !facts.regular) {
    std::error_code ec;
    reason = std::filesystem::is_directory(target, ec) ? "a folder" : "not a regular file";
    return false;
  }
  if (facts.exists && !facts.writable) {
    reason = "the file is read-only";
    return false;
  }

  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  NativeFile temp;
  std::filesystem::path temp_path;
  bool denied = false;
  const uint32_t permissions = facts.exists ? facts.permissions : kDefaultPermissions;
  if (!create_fresh_file(folder, target.filename().string(), permissions, temp, temp_path, denied, reason)) {
    // A folder that takes no new files: a file already there can still be rewritten.
    if (denied && facts.exists) return rewrite_in_place(target, data, reason);
    return false;
  }
  bool ok = write_whole_and_sync(temp, data, reason);
  if (!temp.close() && ok) {
    reason = "closing failed";
    ok = false;
  }
  if (ok) ok = replace_file(temp_path, target, reason);
  if (!ok) {
    remove_file(temp_path);
    return false;
  }
  sync_folder(folder);
  remove_stale_temporaries(folder, target.filename().string());
  return true;
}
