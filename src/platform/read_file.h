// Reading a whole file into memory, only from a regular file and never waiting on anything else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

// Allocates with malloc so that a failed allocation for a huge file is a catchable std::bad_alloc in
// every build (sanitizer allocators abort inside a throwing operator new).
template <typename T>
struct FileByteAllocator {
  using value_type = T;
  FileByteAllocator() = default;
  template <typename U>
  FileByteAllocator(const FileByteAllocator<U>&) {}
  // Memory for n values, or std::bad_alloc.
  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = std::malloc(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  // Gives the memory back.
  void deallocate(T* p, std::size_t) { std::free(p); }
  friend bool operator==(const FileByteAllocator&, const FileByteAllocator&) { return true; }
};

// A file's bytes in memory.
using FileBytes = std::vector<uint8_t, FileByteAllocator<uint8_t>>;

// How a whole-file read ended; every outcome but ok comes with a one-line reason.
enum class ReadResult {
  ok,           // the whole content was read
  empty,        // a regular file with nothing in it: "empty" (content is empty, as for ok)
  missing,      // nothing at the path; reason is the system's
  folder,       // a folder: "a folder"
  not_regular,  // a FIFO, a device, a socket: "not a regular file" (never opened for reading)
  unreadable,   // exists but could not be opened (no permission, ...); reason is the system's
  too_large,    // larger than the limit: "larger than N bytes"
  read_failed,  // opened, but reading it (or finding the memory for it) failed: "read error"
};

// Reads the file at path into content when it is a regular file of at most max_size bytes.
// content is empty unless the result is ok.
ReadResult read_whole_file(const std::filesystem::path& path, uint64_t max_size, FileBytes& content,
                           std::string& reason);
// The same into text.
ReadResult read_whole_file(const std::filesystem::path& path, uint64_t max_size, std::string& content,
                           std::string& reason);
