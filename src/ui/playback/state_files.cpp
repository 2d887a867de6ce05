// State and recording files on the disk.
#include "ui/playback/state_files.h"

#include <string_view>

#include "board/save_state.h"
#include "platform/atomic_file.h"
#include "platform/read_file.h"

namespace {

// A genuine state file is far smaller than this; anything bigger is refused before it is read.
constexpr uint64_t kMaxStateFileSize = 8u << 20;
// As large as the longest event stream a recording may declare (about 250 hours of play).
constexpr uint64_t kMaxRecordingFileSize = 256u << 20;

std::string_view as_text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Reads a whole file of at most max_size bytes; shown names the file in the messages.
bool read_file_bytes(const std::filesystem::path& path, uint64_t max_size, const std::string& shown,
                     const std::string& kind, FileBytes& bytes, std::string& error) {
  std::string reason;
  switch (read_whole_file(path, max_size, bytes, reason)) {
    case ReadResult::ok: return true;
    case ReadResult::too_large: error = shown + " is not a " + kind + " (too large)"; return false;
    case ReadResult::empty:
    case ReadResult::read_failed: error = "cannot read " + shown + " (" + reason + ")"; return false;
    case ReadResult::missing:
    case ReadResult::folder:
    case ReadResult::not_regular:
    case ReadResult::unreadable: error = "cannot open " + shown + " (" + reason + ")"; return false;
  }
  return false;
}

}  // namespace

bool write_state_file(const std::filesystem::path& path, std::span<const uint8_t> state, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!compress_state(state, bytes, error)) return false;
  std::string reason;
  if (!save_file_safely(path, as_text(bytes), reason)) {
    error = "could not write " + path.filename().string() + " (" + reason + ")";
    return false;
  }
  return true;
}

bool read_state_file(const std::filesystem::path& path, std::vector<uint8_t>& state, std::string& error) {
  FileBytes bytes;
  if (!read_file_bytes(path, kMaxStateFileSize, path.filename().string(), "VTRN state file", bytes, error)) {
    return false;
  }
  return decompress_state(bytes, state, error);
}

bool write_recording(const std::filesystem::path& path, const Recording& recording, std::string& error) {
  std::vector<uint8_t> bytes;
  if (!encode_recording(recording, bytes, error)) return false;
  std::string reason;
  if (!save_file_safely(path, as_text(bytes), reason)) {
    error = "could not write " + path.string() + " (" + reason + ")";
    return false;
  }
  return true;
}

bool read_recording(const std::filesystem::path& path, Recording& recording, std::string& error) {
  FileBytes bytes;
  if (!read_file_bytes(path, kMaxRecordingFileSize, path.string(), "VTRN input recording", bytes, error)) {
    return false;
  }
  if (!parse_recording(bytes, recording, error)) {
    error = path.filename().string() + ": " + error;
    return false;
  }
  return true;
}
