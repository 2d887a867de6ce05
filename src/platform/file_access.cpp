// The parts of file access every platform shares.
#include "platform/file_access.h"

#include <random>

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
  if (this != &other) {
    // The file held so far goes first; emptying other then stops its destructor closing the same
    // handle.
    close();
    handle_ = other.handle_;
    other.handle_ = kNone;
  }
  return *this;
}

std::string fresh_name_suffix() {
  std::random_device source;
  uint64_t bits = static_cast<uint64_t>(source()) << 32 ^ source();
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  for (int i = 0; i < 6; ++i) {
    // Each round takes one base-36 digit; six give about 2.2 billion names.
    out += kLetters[bits % 36];
    bits /= 36;
  }
  return out;
}
