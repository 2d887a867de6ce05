// One folder as the ROM set chooser shows it: the way up, the sub-folders and the ZIP archives,
// each group sorted by name. Reading the folder is kept apart from drawing it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class FolderEntryKind : uint8_t { Parent, Folder, Archive };

struct FolderEntry {
  FolderEntryKind kind = FolderEntryKind::Archive;
  std::string name;  // UTF-8; ".." for the parent
};

struct FolderListing {
  std::filesystem::path folder;      // absolute, without a trailing separator
  std::vector<FolderEntry> entries;  // "..", then the folders, then the archives
  bool readable = true;              // false: the folder could not be read (entries hold ".." at most)
  std::string reason;                // why it could not be read (the system's words)
};

// Reads folder: ".." unless it is a root, its sub-folders, then its .zip files (any case), each
// group sorted by name (letters without regard to case); hidden entries (a leading '.') are left
// out. An unreadable folder gives readable false and its reason instead of failing.
FolderListing list_folder(const std::filesystem::path& folder);
// The path an entry of the listing stands for (the parent folder for "..").
std::filesystem::path folder_entry_path(const FolderListing& listing, const FolderEntry& entry);
// Whether name sorts before other in the chooser: ASCII letters compared without case, then bytes.
bool folder_name_less(const std::string& name, const std::string& other);
