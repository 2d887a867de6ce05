// Replacing a file's whole content so that a crash at any moment leaves the old or the new content.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Writes data as the new content of path:
// - a symbolic link is followed and the file it ends at is replaced (the link stays a link);
// - the data goes to a new file beside it (created exclusively under a fresh name), is flushed to
//   the disk and then takes the old file's place in one step, with the old file's permission bits;
// - a file without write permission, or something that is not a regular file, is left alone;
// - when the folder takes no new files but the file itself is writable, the file is rewritten in
//   place (the only case where a crash in the middle could leave a mix).
// False (with the reason) when nothing was written.
bool save_file_safely(const std::filesystem::path& path, std::string_view data, std::string& reason);
