// A fresh temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>

struct TempDir {
  std::filesystem::path path;

  // Creates a new empty folder under the system's temporary folder.
  TempDir();
  // Removes the folder and its content.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // path / name.
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path / name; }
};
