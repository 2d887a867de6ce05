// Checking the recording's file at the start and writing it during the session.
#include "ui/playback/recording_file.h"

#include "ui/playback/state_files.h"
#include "platform/file_access.h"
#include "platform/utf8_path.h"

// Tries out whether a recording could be written to path and gives the reason when not. The checks
// go from the target itself to its folder, then to creating a file there.
bool check_writable_file(const std::filesystem::path& path, std::string& reason) {
  const std::filesystem::path target = final_link_target(path);
  std::error_code ec;
  if (std::filesystem::is_directory(target, ec)) {
    reason = "a folder";
    return false;
  }
  const FileFacts facts = file_facts(target);
  if (facts.exists && !facts.regular) {
    reason = "not a regular file";
    return false;
  }
  std::filesystem::path folder = target.parent_path();
  // A bare file name has no parent path; it means the current folder.
  if (folder.empty()) folder = ".";
  if (!std::filesystem::is_directory(folder, ec)) {
    reason = "the folder " + utf8_of(folder) + " does not exist";
    return false;
  }
  // The file is written beside its final place and then renamed: a new file must be possible.
  NativeFile probe;
  std::filesystem::path created;
  bool denied = false;
  std::string why;
  // The trial file only shows that the folder takes new files, so it is closed and removed at
  // once.
  if (create_fresh_file(folder, target.filename().string(), kDefaultPermissions, probe, created, denied, why)) {
    probe.close();
    remove_file(created);
    return true;
  }
  // A folder that takes no new files still lets an existing writable file be rewritten in place.
  if (facts.exists && facts.writable) return true;
  reason = why;
  return false;
}

bool recording_target_allowed(const std::filesystem::path& path, const std::filesystem::path& replay,
                              bool may_replace, std::string& error) {
  std::error_code ec;
  // Compares the files themselves, so two spellings of one path match. A target that does not
  // exist yet sets ec and counts as different. may_replace does not lift this refusal.
  if (!replay.empty() && std::filesystem::equivalent(path, replay, ec) && !ec) {
    error = utf8_of(path) + " is the recording being replayed; record into another file";
    return false;
  }
  // The link itself is looked at, so one with a missing target still counts as existing. Folders
  // pass here and are refused by check_writable_file.
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, ec);
  if (!may_replace && std::filesystem::exists(status) && !std::filesystem::is_directory(path, ec)) {
    error = utf8_of(path) + " already exists (add --overwrite to replace it)";
    return false;
  }
  return true;
}

bool RecordingFile::open(const std::filesystem::path& path, std::string& error) {
  std::string reason;
  if (!check_writable_file(path, reason)) {
    error = "cannot record to " + utf8_of(path) + " (" + reason + ")";
    return false;
  }
  path_ = path;
  return true;
}

RecordingSaveResult RecordingFile::save_if_due(const Recording& recording, std::string& message) {
  // Counts from the last try, not the last success, so a failing file is tried again once per
  // interval and not at every call.
  if (recording.log.frames < frames_at_last_try_ + kSaveInterval) return RecordingSaveResult::not_due;
  return save_now(recording, message);
}

RecordingSaveResult RecordingFile::save_now(const Recording& recording, std::string& message) {
  frames_at_last_try_ = recording.log.frames;
  std::string error;
  if (!write_recording(path_, recording, error)) {
    message = error + "; " +
              (frames_saved_ == 0 ? std::string("nothing was saved yet")
                                  : "the file keeps the first " + std::to_string(frames_saved_) + " frames");
    // Only the first failure in a row returns failed, which lets a caller report it once.
    if (failing_) return RecordingSaveResult::still_failing;
    failing_ = true;
    return RecordingSaveResult::failed;
  }
  // Each save writes the whole recording, so the count is replaced, not added to.
  frames_saved_ = recording.log.frames;
  if (!failing_) return RecordingSaveResult::saved;
  failing_ = false;
  // A plain saved result leaves message untouched; only the first success after failures fills it.
  message = std::to_string(frames_saved_) + " frames";
  return RecordingSaveResult::saved_again;
}
