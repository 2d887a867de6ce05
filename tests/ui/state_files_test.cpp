// State and recording files: read only from regular files of a sane size (never waiting on a FIFO),
// and written whole through a temporary file that takes the old file's place.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "ui/playback/state_files.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct BadFileCase {
  const char* what;
  std::function<void(const fs::path&)> setup;
  const char* message_part;
};

// Both readers refuse the same things with the same kind of message.
TEST(StateFiles, ReadersRefuseWhatIsNotARegularFileOfASaneSize) {
  const std::vector<BadFileCase> cases = {
      {"nothing there", [](const fs::path&) {}, "cannot open"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "(a folder)"},
      {"a FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "(not a regular file)"},
      {"a sparse file of 300 MiB",
       [](const fs::path& p) {
         std::ofstream(p, std::ios::binary) << "x";
         fs::resize_file(p, uint64_t{300} << 20);
       },
       "(too large)"},
      {"an empty file", [](const fs::path& p) { std::ofstream(p, std::ios::binary).flush(); }, "(empty)"},
  };
  for (const BadFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = dir / "vtrndk-0.sta";
    c.setup(path);
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> state;
    std::string error;
    EXPECT_FALSE(read_state_file(path, state, error));
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
    Recording recording;
    EXPECT_FALSE(read_recording(path, recording, error));
    EXPECT_NE(error.find(c.message_part), std::string::npos) << error;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "a reader waited";
  }
}

// A slot that is a link to a file elsewhere stays a link; the file it points at gets the new state
// and keeps its permission bits.
TEST(StateFiles, WritingFollowsALinkAndKeepsPermissions) {
  TempDir dir;
  fs::create_directory(dir / "real");
  const fs::path real = dir / "real" / "slot.sta";
  std::ofstream(real, std::ios::binary) << "old";
  fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
  const fs::path slot = dir / "vtrndk-2.sta";
  fs::create_symlink(real, slot);

  const std::vector<uint8_t> state(1000, 0x5A);
  std::string error;
  ASSERT_TRUE(write_state_file(slot, state, error)) << error;
  EXPECT_TRUE(fs::is_symlink(slot));
  EXPECT_EQ(fs::status(real).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  std::vector<uint8_t> back;
  ASSERT_TRUE(read_state_file(slot, back, error)) << error;
  EXPECT_EQ(back, state);
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir / "real")) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "a temporary file was left behind";
}

}  // namespace
