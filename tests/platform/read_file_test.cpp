// The bounded whole-file reader: only regular files, never waiting, within the limit, and a
// one-line reason for everything it refuses.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/read_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the bytes are there before the next call. Binary mode writes them unchanged, and an
// empty text still creates the file, which the empty-file case needs.
void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// One row of the table: setup builds the object in a new folder, then both overloads of the reader
// must give the same result, reason and content for it.
struct ReadCase {
  const char* what;
  std::function<void(const fs::path&)> setup;  // makes whatever is at the path
  uint64_t limit;
  ReadResult result;
  std::string reason;   // empty: not checked (the system's own text)
  std::string content;  // what an ok read gives
};

// The limit is inclusive: with a limit of 8, the 8-byte file is read and the 9-byte one is
// refused, with the limit itself named in the reason.
TEST(ReadWholeFile, ReadsRegularFilesWithinTheLimitAndRefusesEverythingElse) {
  const std::vector<ReadCase> cases = {
      {"a file", [](const fs::path& p) { write_text(p, "[Display]\nScale=2\n"); }, 64, ReadResult::ok, "",
       "[Display]\nScale=2\n"},
      {"an empty file", [](const fs::path& p) { write_text(p, ""); }, 64, ReadResult::empty, "empty", ""},
      {"a file of exactly the limit", [](const fs::path& p) { write_text(p, "12345678"); }, 8, ReadResult::ok, "",
       "12345678"},
      {"a file one byte over the limit", [](const fs::path& p) { write_text(p, "123456789"); }, 8,
       ReadResult::too_large, "larger than 8 bytes", ""},
      {"nothing there", [](const fs::path&) {}, 64, ReadResult::missing, "", ""},
      {"a link pointing nowhere", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "absent", p); }, 64,
       ReadResult::missing, "", ""},
      {"a link to a file", [](const fs::path& p) {
         // The target lies in the same temporary folder as the link. The read must report on the
         // target, not on the link.
         write_text(p.parent_path() / "real", "linked");
         fs::create_symlink(p.parent_path() / "real", p);
       }, 64, ReadResult::ok, "", "linked"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, 64, ReadResult::folder, "a folder", ""},
      {"a FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, 64,
       ReadResult::not_regular, "not a regular file", ""},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, 64,
       ReadResult::not_regular, "not a regular file", ""},
      {"a socket", [](const fs::path& p) {
         // It is bind that creates the entry in the folder. Closing the descriptor does not remove
         // it, so a socket is still at the path when the reader runs.
         const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
         ASSERT_GE(fd, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // Strictly less, because strcpy also writes the terminating zero into sun_path.
         ASSERT_LT(p.string().size(), sizeof address.sun_path);
         std::strcpy(address.sun_path, p.c_str());
         ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(fd);
       }, 64, ReadResult::not_regular, "not a regular file", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case, since they all use the same name for the path.
    TempDir dir;
    const fs::path path = dir / "s";  // short: a socket path has little room
    c.setup(path);
    // Setup runs once and the reads follow each other, so the second overload meets the same
    // object as the first.
    for (const bool as_text : {true, false}) {
      std::string reason;
      // Both outputs start with old data. A refused or empty read must clear them, because those
      // rows expect empty content.
      std::string content = "old";
      FileBytes bytes = {1, 2, 3};
      const auto start = std::chrono::steady_clock::now();
      const ReadResult result =
          as_text ? read_whole_file(path, c.limit, content, reason) : read_whole_file(path, c.limit, bytes, reason);
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "it waited";
      EXPECT_EQ(result, c.result);
      // Rows with an empty reason depend on the system's wording, so for them only the check below
      // applies: a refusal must say something.
      if (!c.reason.empty()) {
        EXPECT_EQ(reason, c.reason);
      }
      if (result != ReadResult::ok) {
        EXPECT_FALSE(reason.empty());
      }
      if (as_text) {
        EXPECT_EQ(content, c.content);
      } else {
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
      }
    }
  }
}

// Without read permission the reason is the system's own ("Permission denied").
TEST(ReadWholeFile, UnreadableFileGivesTheSystemsReason) {
  // Permission bits do not stop root, so the read would succeed and the expectations below would
  // not hold.
  if (::geteuid() == 0) GTEST_SKIP() << "the administrator reads any file";
  TempDir dir;
  write_text(dir / "locked", "secret");
  fs::permissions(dir / "locked", fs::perms::none);
  std::string content;
  std::string reason;
  EXPECT_EQ(read_whole_file(dir / "locked", 64, content, reason), ReadResult::unreadable);
  EXPECT_EQ(reason, "Permission denied");
  EXPECT_EQ(content, "");
}

}  // namespace
