// The bounded whole-file reader over the platform's non-blocking open.
#include "platform/read_file.h"

#include <new>
#include <stdexcept>

#include "platform/file_access.h"

namespace {

// Opens a path, checks the size found at opening against the limit, sizes the buffer once and
// reads exactly that many bytes. Both public overloads go through one template, so binary and text
// callers get the same results and reasons. The content is cleared first and replaced by an empty
// object on later failures, so no partly read bytes reach the caller.
template <class Bytes>
ReadResult read_into(const std::filesystem::path& path, uint64_t max_size, Bytes& content, std::string& reason) {
  content.clear();
  NativeFile file;
  uint64_t size = 0;
  switch (open_regular_for_reading(path, file, size, reason)) {
    case OpenStatus::ok: break;
    case OpenStatus::missing: return ReadResult::missing;
    case OpenStatus::directory: reason = "a folder"; return ReadResult::folder;
    case OpenStatus::not_regular: reason = "not a regular file"; return ReadResult::not_regular;
    case OpenStatus::failed: return ReadResult::unreadable;
  }
  if (size == 0) {
    reason = "empty";
    return ReadResult::empty;
  }
  // The limit is inclusive: with max_size 65536, a file of 65536 bytes is read and one of 65537 is
  // too_large.
  if (size > max_size) {
    reason = "larger than " + std::to_string(max_size) + " bytes";
    return ReadResult::too_large;
  }
  // A size beyond what memory can hold is a failed read, not a crash.
  try {
    // The 64-bit size may not fit std::size_t on a 32-bit build, so this check must precede the
    // cast below.
    if (size > content.max_size()) throw std::length_error("file size");
    content.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    content = Bytes();
    reason = "read error";
    return ReadResult::read_failed;
  } catch (const std::length_error&) {
    content = Bytes();
    reason = "read error";
    return ReadResult::read_failed;
  }
  if (!read_exactly(file, content.data(), content.size())) {
    content = Bytes();
    reason = "read error";
    return ReadResult::read_failed;
  }
  return ReadResult::ok;
}

}  // namespace

ReadResult read_whole_file(const std::filesystem::path& path, uint64_t max_size, FileBytes& content,
                           std::string& reason) {
  return read_into(path, max_size, content, reason);
}

ReadResult read_whole_file(const std::filesystem::path& path, uint64_t max_size, std::string& content,
                           std::string& reason) {
  return read_into(path, max_size, content, reason);
}
