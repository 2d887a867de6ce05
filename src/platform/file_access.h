// The file-system calls the program makes, each behind one small function so that every platform
// has its own implementation beside the others (file_access_posix.cpp, file_access_win32.cpp) over
// a shared part (file_access.cpp).
// Nothing here ever waits on a FIFO, a device or a socket: only regular files are read or written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// An open file of the platform (a descriptor, or a handle on Windows); closed by its destructor.
class NativeFile {
 public:
  NativeFile() = default;
  explicit NativeFile(intptr_t handle) : handle_(handle) {}
  ~NativeFile() { close(); }
  NativeFile(NativeFile&& other) noexcept : handle_(other.handle_) { other.handle_ = kNone; }
  NativeFile& operator=(NativeFile&& other) noexcept;
  NativeFile(const NativeFile&) = delete;
  NativeFile& operator=(const NativeFile&) = delete;

  bool is_open() const { return handle_ != kNone; }
  intptr_t handle() const { return handle_; }
  // Closes the file; false when the platform reports an error (a write it could not finish).
  bool close();

  static constexpr intptr_t kNone = -1;

 private:
  intptr_t handle_ = kNone;
};

// Why a file could not be opened for reading.
enum class OpenStatus {
  ok,           // a regular file, opened; its size is known
  missing,      // nothing at the path (or a link pointing nowhere)
  directory,    // a folder
  not_regular,  // a FIFO, a device, a socket: opened without waiting, but it has no size
  failed,       // anything else (no permission, too many links, ...)
};

// Opens path for reading without ever blocking; ok only for a regular file, with its size.
OpenStatus open_regular_for_reading(const std::filesystem::path& path, NativeFile& file, uint64_t& size,
                                    std::string& reason);
// Reads exactly size bytes from the current position; false on an error or an early end.
bool read_exactly(NativeFile& file, void* destination, std::size_t size);

// What is at a path, following symbolic links.
struct FileFacts {
  bool exists = false;
  bool regular = false;
  bool writable = false;     // has a write permission bit and the platform lets this process write it
  uint32_t permissions = 0;  // the permission bits (0777 on POSIX)
};
FileFacts file_facts(const std::filesystem::path& path);

// The file a write to path lands on: path itself, or the end of its chain of symbolic links (a
// relative link is taken from the link's folder). A link chain that does not end gives path.
std::filesystem::path final_link_target(const std::filesystem::path& path);

// Six letters and digits drawn at random, for the name of a new file (a clash is retried).
std::string fresh_name_suffix();

// Creates a new, empty file in folder named after base with a fresh suffix, exclusively: nothing
// that already exists (a file, a link, a FIFO left behind) is ever opened. permissions apply to the
// new file as they are (no umask), or kDefaultPermissions gives a new file's usual permissions.
// created receives its path. On failure denied tells whether the
// folder refused new files (no permission, read-only file system).
inline constexpr uint32_t kDefaultPermissions = 0xFFFFFFFFu;
bool create_fresh_file(const std::filesystem::path& folder, const std::string& base, uint32_t permissions,
                       NativeFile& file, std::filesystem::path& created, bool& denied, std::string& reason);
// Creates path as a new, empty file (the usual permissions of a new file), never opening anything
// that is already there; exists tells that the name was taken.
bool create_new_file(const std::filesystem::path& path, NativeFile& file, bool& exists, std::string& reason);
// Writes all of data at the current position (no flush to the disk).
bool write_all(NativeFile& file, std::string_view data, std::string& reason);
// Opens an existing regular file for writing without truncating it and without ever blocking.
bool open_existing_for_writing(const std::filesystem::path& path, NativeFile& file, std::string& reason);
// Writes data at offset 0, cuts the file to its length and flushes it to the disk.
bool write_whole_and_sync(NativeFile& file, std::string_view data, std::string& reason);
// Puts from in place of to in one step (the old to is gone, or nothing changed); false on failure.
bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason);
// Removes a file (not a folder); errors are ignored.
void remove_file(const std::filesystem::path& path);
// Flushes a folder's entries to the disk so that a replace survives a power cut; errors are ignored.
void sync_folder(const std::filesystem::path& folder);

// True when this process may create files in folder.
bool folder_is_writable(const std::filesystem::path& folder);
// The full path of the running program's own executable file; empty when the platform cannot say.
std::filesystem::path running_executable_path();
// The text of a platform error number.
std::string error_text(int error_number);
