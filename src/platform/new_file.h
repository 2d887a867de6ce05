// Writing a file under a name not yet taken, never replacing anything already there.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// How a new-file write ended.
enum class NewFileResult {
  written,       // path now holds data
  name_taken,    // something already has that name; nothing was touched
  not_created,   // the file could not be created
  write_failed,  // created, but writing it failed (it is removed again)
};

// Creates path exclusively and writes data into it; reason says why when it is not written.
NewFileResult write_new_file(const std::filesystem::path& path, std::string_view data, std::string& reason);
