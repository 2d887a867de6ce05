// The ROM set chooser's reading of one folder: the way up, folders before archives, names sorted,
// only .zip files, hidden entries left out, UTF-8 names, unreadable folders.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "support/temp_dir.h"
#include "ui/romsets/folder_listing.h"

namespace {

namespace fs = std::filesystem;

// The listing as text: "../" for the way up, "name/" for a folder, the name of an archive.
std::vector<std::string> shown(const FolderListing& listing) {
  std::vector<std::string> out;
  for (const FolderEntry& e : listing.entries) {
    out.push_back(e.kind == FolderEntryKind::Archive ? e.name : e.name + "/");
  }
  return out;
}

struct ListingCase {
  const char* what;
  std::vector<std::string> made;  // "name/" makes a folder, "a -> b" a link, anything else a file
  std::vector<std::string> expected;
};

void make(const fs::path& dir, const std::string& entry) {
  const size_t arrow = entry.find(" -> ");
  if (arrow != std::string::npos) {
    fs::create_symlink(path_from_utf8(entry.substr(arrow + 4)), dir / path_from_utf8(entry.substr(0, arrow)));
  } else if (entry.back() == '/') {
    fs::create_directories(dir / path_from_utf8(entry.substr(0, entry.size() - 1)));
  } else {
    std::ofstream(dir / path_from_utf8(entry)) << "PK";
  }
}

TEST(FolderListing, ListsTheWayUpFoldersThenArchivesEachByName) {
  const std::vector<ListingCase> cases = {
      {"an empty folder: only the way up", {}, {"../"}},
      {"folders first, then archives, each sorted",
       {"b.zip", "a.zip", "zeta/", "alpha/", "c.zip"},
       {"../", "alpha/", "zeta/", "a.zip", "b.zip", "c.zip"}},
      {"only .zip files, in any case; a folder named .zip stays a folder",
       {"notes.txt", "game.ZIP", "set.zip.bak", "zip", "old.zip/", "x.Zip"},
       {"../", "old.zip/", "game.ZIP", "x.Zip"}},
      {"letters sorted without regard to case",
       {"b.zip", "A.zip", "C.zip", "a2.zip", "Roms/", "music/"},
       {"../", "music/", "Roms/", "A.zip", "a2.zip", "b.zip", "C.zip"}},
      {"hidden entries left out", {".cache/", ".hidden.zip", "shown.zip"}, {"../", "shown.zip"}},
      {"UTF-8 names kept and sorted after ASCII, Hangul in its own order",
       {"한글.zip", "가나다.zip", "Élan.zip", "apple.zip", "게임/", "docs/"},
       {"../", "docs/", "게임/", "apple.zip", "Élan.zip", "가나다.zip", "한글.zip"}},
      {"a link counts as what it leads to; a broken link is left out",
       {"real/", "inside/", "linked -> real", "set.zip", "also.zip -> set.zip", "gone.zip -> missing.zip"},
       {"../", "inside/", "linked/", "real/", "also.zip", "set.zip"}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string& entry : c.made) make(dir.path, entry);
    const FolderListing listing = list_folder(dir.path);
    EXPECT_TRUE(listing.readable) << listing.reason;
    EXPECT_EQ(shown(listing), c.expected);
  }
}

TEST(FolderListing, EntryPathsLeadIntoTheFolderAndUp) {
  TempDir dir;
  make(dir.path, "sub/");
  make(dir.path, "sub/세트.zip");
  // A trailing separator and a "." step are the same folder.
  const FolderListing listing = list_folder(path_from_utf8(utf8_of(dir.path / "sub") + "/./"));
  ASSERT_EQ(shown(listing), (std::vector<std::string>{"../", "세트.zip"}));
  EXPECT_EQ(listing.folder, dir.path / "sub");
  EXPECT_EQ(folder_entry_path(listing, listing.entries[0]), dir.path);
  EXPECT_EQ(folder_entry_path(listing, listing.entries[1]), dir.path / "sub" / path_from_utf8("세트.zip"));
  EXPECT_EQ(utf8_of(folder_entry_path(listing, listing.entries[1]).filename()), "세트.zip");
  // The root has no way up.
  const FolderListing root = list_folder("/");
  EXPECT_EQ(root.folder, fs::path("/"));
  ASSERT_FALSE(root.entries.empty());
  EXPECT_NE(root.entries[0].kind, FolderEntryKind::Parent);
}

// A folder that cannot be read gives its reason and the way back up instead of failing.
TEST(FolderListing, UnreadableFolderGivesItsReasonAndTheWayUp) {
  TempDir dir;
  make(dir.path, "file.zip");
  make(dir.path, "locked/");
  make(dir.path, "locked/inside.zip");
  struct Unreadable {
    const char* what;
    fs::path folder;
  };
  std::vector<Unreadable> cases = {{"a folder that is gone", dir / "gone"},
                                   {"a file in place of the folder", dir / "file.zip"}};
  ::chmod((dir / "locked").c_str(), 0);
  // The superuser reads every folder whatever its permissions.
  if (::access((dir / "locked").c_str(), R_OK) != 0) cases.push_back({"a folder without permission", dir / "locked"});
  for (const Unreadable& c : cases) {
    SCOPED_TRACE(c.what);
    const FolderListing listing = list_folder(c.folder);
    EXPECT_FALSE(listing.readable);
    EXPECT_FALSE(listing.reason.empty());
    EXPECT_EQ(shown(listing), std::vector<std::string>{"../"});
    EXPECT_EQ(folder_entry_path(listing, listing.entries[0]), dir.path);
  }
  ::chmod((dir / "locked").c_str(), 0755);  // so that the folder can be removed
}

}  // namespace
