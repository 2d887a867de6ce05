// Reading one folder for the ROM set chooser.
#include "ui/romsets/folder_listing.h"

#include <algorithm>
#include <system_error>

#include "platform/utf8_path.h"

namespace {

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_zip_name(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string ending = name.substr(name.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(), lower_ascii);
  return ending == ".zip";
}

// The folder as an absolute path in normal form, without a trailing separator (except a root's).
std::filesystem::path normal_folder(const std::filesystem::path& folder) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  if (ec) absolute = folder;
  absolute = absolute.lexically_normal();
  if (absolute.has_relative_path() && absolute.filename().empty()) absolute = absolute.parent_path();
  return absolute;
}

}  // namespace

bool folder_name_less(const std::string& name, const std::string& other) {
  const size_t common = std::min(name.size(), other.size());
  for (size_t i = 0; i < common; ++i) {
    const auto a = static_cast<unsigned char>(lower_ascii(name[i]));
    const auto b = static_cast<unsigned char>(lower_ascii(other[i]));
    if (a != b) return a < b;
  }
  if (name.size() != other.size()) return name.size() < other.size();
  return name < other;  // the same but for case: upper case first, a fixed order all the same
}

FolderListing list_folder(const std::filesystem::path& folder) {
  FolderListing listing;
  listing.folder = normal_folder(folder);
  if (listing.folder.has_relative_path()) listing.entries.push_back({FolderEntryKind::Parent, ".."});
  std::vector<FolderEntry> folders;
  std::vector<FolderEntry> archives;
  std::error_code ec;
  std::filesystem::directory_iterator it(listing.folder, ec);
  const std::filesystem::directory_iterator end;
  while (!ec && it != end) {
    const std::string name = utf8_of(it->path().filename());
    if (!name.empty() && name[0] != '.') {
      // A link counts as what it leads to; an entry whose kind cannot be read is left out.
      std::error_code kind_error;
      if (it->is_directory(kind_error)) {
        folders.push_back({FolderEntryKind::Folder, name});
      } else if (!kind_error && is_zip_name(name) && it->is_regular_file(kind_error) && !kind_error) {
        archives.push_back({FolderEntryKind::Archive, name});
      }
    }
    it.increment(ec);
  }
  if (ec) {
    listing.readable = false;
    listing.reason = ec.message();
    return listing;  // only the way back up
  }
  const auto by_name = [](const FolderEntry& a, const FolderEntry& b) { return folder_name_less(a.name, b.name); };
  std::sort(folders.begin(), folders.end(), by_name);
  std::sort(archives.begin(), archives.end(), by_name);
  listing.entries.insert(listing.entries.end(), folders.begin(), folders.end());
  listing.entries.insert(listing.entries.end(), archives.begin(), archives.end());
  return listing;
}

std::filesystem::path folder_entry_path(const FolderListing& listing, const FolderEntry& entry) {
  if (entry.kind == FolderEntryKind::Parent) return listing.folder.parent_path();
  return listing.folder / path_from_utf8(entry.name);
}
