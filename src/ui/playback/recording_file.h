// The file a session is recorded into: checked before anything runs, written again every few
// seconds of play so that a disk that fills up is reported when it happens and the file keeps
// what was recorded up to the last write that succeeded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "session/input_log.h"

// What a save of the recording did.
enum class RecordingSaveResult : uint8_t {
  not_due,      // too soon since the last write; nothing written
  saved,        // the file holds the whole recording so far
  saved_again,    // saved after earlier writes failed (message: the frames saved)
  failed,         // the first failure of a run of failures (message: why, and what the file keeps)
  still_failing,  // failed again (message as for failed); already reported
};

class RecordingFile {
 public:
  // Frames of play between two writes (10 s).
  static constexpr uint32_t kSaveInterval = 600;

  // Checks that path can take a recording: an existing regular file that may be replaced, or a
  // folder that takes a new file (a file is created there and removed again). False with a
  // one-line message when it cannot.
  bool open(const std::filesystem::path& path, std::string& error);
  const std::filesystem::path& path() const { return path_; }
  bool is_open() const { return !path_.empty(); }

  // Writes the recording when kSaveInterval frames were recorded since the last write.
  RecordingSaveResult save_if_due(const Recording& recording, std::string& message);
  // Writes the recording now (at the end of the session).
  RecordingSaveResult save_now(const Recording& recording, std::string& message);
  // Frames the file holds (those of the last write that succeeded).
  uint32_t frames_saved() const { return frames_saved_; }

 private:
  std::filesystem::path path_;
  uint32_t frames_at_last_try_ = 0;
  uint32_t frames_saved_ = 0;
  bool failing_ = false;
};

// Whether path may take the recording of this run: never the recording being replayed (the same
// file under any name), and an existing file only when the player asked to replace it. False with
// a one-line message.
bool recording_target_allowed(const std::filesystem::path& path, const std::filesystem::path& replay,
                              bool may_replace, std::string& error);

// Checks that path can be written as a new or replaced file; false with the reason ("a folder",
// "the folder does not exist", the system's reason for a refused file).
bool check_writable_file(const std::filesystem::path& path, std::string& reason);
