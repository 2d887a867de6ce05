// The exclusive-create write over the platform's file calls.
#include "platform/new_file.h"

#include "platform/file_access.h"

// Creates the file, writes and closes it, and asks for its removal when writing or closing fails.
NewFileResult write_new_file(const std::filesystem::path& path, std::string_view data, std::string& reason) {
  NativeFile file;
  bool exists = false;
  if (!create_new_file(path, file, exists, reason)) return exists ? NewFileResult::name_taken : NewFileResult::not_created;
  bool ok = write_all(file, data, reason);
  // Close runs even after a failed write, but sets reason only when the write itself had
  // succeeded.
  if (!file.close() && ok) {
    reason = "closing failed";
    ok = false;
  }
  if (!ok) {
    remove_file(path);
    return NewFileResult::write_failed;
  }
  return NewFileResult::written;
}
