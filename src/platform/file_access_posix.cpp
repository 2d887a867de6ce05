// File-system calls on Linux and other POSIX systems.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/file_access.h"

namespace {

int fd_of(const NativeFile& file) { return static_cast<int>(file.handle()); }

// Reads the errno of the call that just failed, so it must run before any other system call can
// change it.
std::string errno_text() { return error_text(errno); }

// When creating the temporary file fails with one of these, save_file_safely may rewrite the
// existing file in place; any other error ends the save.
bool is_denied(int error_number) { return error_number == EACCES || error_number == EPERM || error_number == EROFS; }

}  // namespace

bool NativeFile::close() {
  if (handle_ == kNone) return true;
  const int fd = static_cast<int>(handle_);
  // Forgotten before the close, so that a failed close is never repeated on a number that may by
  // then belong to another file.
  handle_ = kNone;
  return ::close(fd) == 0;
}

OpenStatus open_regular_for_reading(const std::filesystem::path& path, NativeFile& file, uint64_t& size,
                                    std::string& reason) {
  file.close();
  size = 0;
  // Looked at first, so that a device is never even opened (opening one can have effects).
  struct stat before {};
  // stat follows links, so a link pointing nowhere gives ENOENT and counts as missing.
  if (::stat(path.c_str(), &before) != 0) {
    const int e = errno;
    reason = error_text(e);
    return e == ENOENT ? OpenStatus::missing : OpenStatus::failed;
  }
  if (S_ISDIR(before.st_mode)) return OpenStatus::directory;
  if (!S_ISREG(before.st_mode)) return OpenStatus::not_regular;
  // Non-blocking, in case the path was swapped for a FIFO since: the open then returns at once.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    reason = error_text(e);
    return e == ENOENT ? OpenStatus::missing : OpenStatus::failed;
  }
  file = NativeFile(fd);
  struct stat st {};
  // Asked again on the descriptor itself, because the path may have come to name something else
  // between the stat and the open.
  if (::fstat(fd, &st) != 0) {
    reason = errno_text();
    file.close();
    return OpenStatus::failed;
  }
  if (S_ISDIR(st.st_mode)) {
    file.close();
    return OpenStatus::directory;
  }
  if (!S_ISREG(st.st_mode)) {
    file.close();
    return OpenStatus::not_regular;
  }
  // Non-blocking mode was wanted for the open only, so it is taken off again before the caller
  // reads.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  size = static_cast<uint64_t>(st.st_size);
  return OpenStatus::ok;
}

bool read_exactly(NativeFile& file, void* destination, std::size_t size) {
  auto* out = static_cast<char*>(destination);
  while (size > 0) {
    const ssize_t got = ::read(fd_of(file), out, size);
    if (got < 0 && errno == EINTR) continue;
    // 0 means the file ended early, for example because it shrank after its size was taken.
    if (got <= 0) return false;
    out += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

FileFacts file_facts(const std::filesystem::path& path) {
  FileFacts facts;
  struct stat st {};
  // Any stat failure, not just a missing file, leaves the defaults with exists false.
  if (::stat(path.c_str(), &st) != 0) return facts;
  facts.exists = true;
  facts.regular = S_ISREG(st.st_mode);
  facts.permissions = static_cast<uint32_t>(st.st_mode & 0777);
  // A file without any write bit is read-only even for the administrator, who may write anything.
  facts.writable = (st.st_mode & 0222) != 0 && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  return facts;
}

std::filesystem::path final_link_target(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    // A name that lstat cannot find also ends the chain, so for a link pointing nowhere the result
    // is the path of the file it names.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    // One byte more than the link's text needs, so that a full buffer shows the text may have been
    // cut: a size of 10 gives 11 bytes, and a length of 11 is refused. Where the size is reported
    // as 0, the buffer has 256 bytes.
    std::vector<char> text(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t length = ::readlink(current.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) return path;
    const std::filesystem::path target(std::string(text.data(), static_cast<std::size_t>(length)));
    // A link /a/b/link holding ../c leads to /a/b/../c.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return path;
}

bool create_fresh_file(const std::filesystem::path& folder, const std::string& base, uint32_t permissions,
                       NativeFile& file, std::filesystem::path& created, bool& denied, std::string& reason) {
  file.close();
  denied = false;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = folder / (base + "." + fresh_name_suffix() + ".tmp");
    // 0666 is narrowed by the umask as for any new file. With given permissions the file starts as
    // 0600, so nobody else can open it before fchmod sets the wanted bits, which the umask does
    // not touch.
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                            permissions == kDefaultPermissions ? 0666 : 0600);
    if (fd < 0) {
      const int e = errno;
      // Either way the next attempt draws a new name.
      if (e == EEXIST || e == EINTR) continue;
      denied = is_denied(e);
      reason = error_text(e);
      return false;
    }
    file = NativeFile(fd);
    if (permissions != kDefaultPermissions && ::fchmod(fd, static_cast<mode_t>(permissions & 0777)) != 0) {
      // The text is taken before close and unlink, which may change errno.
      reason = errno_text();
      file.close();
      ::unlink(candidate.c_str());
      return false;
    }
    created = candidate;
    return true;
  }
  // denied is still false here, so save_file_safely gives up instead of rewriting in place.
  reason = "no free temporary file name";
  return false;
}

bool create_new_file(const std::filesystem::path& path, NativeFile& file, bool& exists, std::string& reason) {
  file.close();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    const int e = errno;
    exists = e == EEXIST;
    reason = error_text(e);
    return false;
  }
  exists = false;
  file = NativeFile(fd);
  return true;
}

bool write_all(NativeFile& file, std::string_view data, std::string& reason) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t wrote = ::write(fd_of(file), data.data() + done, data.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      reason = wrote < 0 ? errno_text() : "nothing written";
      return false;
    }
    // A write may take only part of the data; the loop goes on from the first byte not yet
    // written.
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool open_existing_for_writing(const std::filesystem::path& path, NativeFile& file, std::string& reason) {
  file.close();
  struct stat before {};
  if (::stat(path.c_str(), &before) != 0) {
    reason = errno_text();
    return false;
  }
  if (!S_ISREG(before.st_mode)) {
    reason = "not a regular file";
    return false;
  }
  // Without O_TRUNC the old content stays until write_whole_and_sync overwrites it.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    reason = errno_text();
    return false;
  }
  file = NativeFile(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    reason = "not a regular file";
    file.close();
    return false;
  }
  return true;
}

bool write_whole_and_sync(NativeFile& file, std::string_view data, std::string& reason) {
  const int fd = fd_of(file);
  std::size_t done = 0;
  while (done < data.size()) {
    // pwrite takes its own offset and leaves the descriptor's position where it was.
    const ssize_t wrote = ::pwrite(fd, data.data() + done, data.size() - done, static_cast<off_t>(done));
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      reason = wrote < 0 ? errno_text() : "nothing written";
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // The cut matters when the new content is shorter: 4 bytes written over 10 would otherwise keep
  // the last 6 old ones. fsync comes last so that it covers both the data and the new length.
  if (::ftruncate(fd, static_cast<off_t>(data.size())) != 0 || ::fsync(fd) != 0) {
    reason = errno_text();
    return false;
  }
  return true;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason) {
  // rename works only within one file system, which holds for saves because the temporary file is
  // created in the target's own folder.
  if (std::rename(from.c_str(), to.c_str()) != 0) {
    reason = errno_text();
    return false;
  }
  return true;
}

void remove_file(const std::filesystem::path& path) { ::unlink(path.c_str()); }

void sync_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool folder_is_writable(const std::filesystem::path& folder) {
  // Creating an entry takes both write and search permission on the folder, checked for the
  // effective user.
  return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::filesystem::path running_executable_path() {
  std::vector<char> text(4096);
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", text.data(), text.size());
    if (length < 0) return {};
    // readlink does not tell when it cut the text, so a completely filled buffer is doubled and
    // tried again, from 4096 bytes up to 1 MiB.
    if (static_cast<std::size_t>(length) < text.size()) {
      return std::filesystem::path(std::string(text.data(), static_cast<std::size_t>(length)));
    }
    if (text.size() >= (1u << 20)) return {};
    text.resize(text.size() * 2);
  }
}

std::string error_text(int error_number) { return std::generic_category().message(error_number); }
