// Writing a file under a new name: it never replaces or follows anything already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/new_file.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace {

namespace fs = std::filesystem;

// Calls write_new_file on a path prepared in different ways and compares both its result and what
// lies on the disk afterwards. A case leaves the name free or puts something there, and its check
// then looks for the new text or for the old content untouched. Each case gets its own temporary
// folder, so no setup affects the next.
struct NewFileCase {
  const char* what;
  std::function<void(const fs::path&)> setup;  // what is at the path (or around it) before
  NewFileResult result;
  std::function<void(const fs::path&)> check;  // what is there after
};

TEST(WriteNewFile, WritesOnlyUnderAFreeName) {
  const std::vector<NewFileCase> cases = {
      {"a free name", [](const fs::path&) {}, NewFileResult::written,
       [](const fs::path& p) { EXPECT_EQ(read_text(p), "picture"); }},
      {"an existing file", [](const fs::path& p) { std::ofstream(p) << "older"; }, NewFileResult::name_taken,
       [](const fs::path& p) { EXPECT_EQ(read_text(p), "older"); }},
      {"a link pointing nowhere", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "target", p); },
       NewFileResult::name_taken,
       [](const fs::path& p) {
         EXPECT_TRUE(fs::is_symlink(p));
         // A test for existence that follows links would call this name free, and a plain open for
         // writing would then create the target.
         EXPECT_FALSE(fs::exists(p.parent_path() / "target")) << "the link was followed";
       }},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, NewFileResult::name_taken,
       [](const fs::path& p) { EXPECT_TRUE(fs::is_directory(p)); }},
  };
  for (const NewFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = dir / "shot.png";
    c.setup(path);
    std::string reason;
    EXPECT_EQ(write_new_file(path, "picture", reason), c.result);
    c.check(path);
  }
  // Here the parent folder is missing, so the name is not taken, yet no file can be made.
  TempDir dir;
  std::string reason;
  EXPECT_EQ(write_new_file(dir / "absent" / "shot.png", "picture", reason), NewFileResult::not_created);
  EXPECT_FALSE(reason.empty());
}

}  // namespace
