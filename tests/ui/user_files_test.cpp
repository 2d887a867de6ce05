// Where the program keeps its files: beside itself (portable) or in the user's XDG folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/settings/user_files.h"

namespace {

namespace fs = std::filesystem;

// One row of the table: how the program is laid out on disk, the environment it sees, and the
// locations that must follow from both.
struct LocationCase {
  const char* what;
  bool installed;                 // program in prefix/bin with prefix/share/vtrn/roms, no roms beside it
  UserFileEnvironment env;        // "$W" stands for the test folder
  std::string user_dirs;          // content of $XDG_CONFIG_HOME (or ~/.config)/user-dirs.dirs; empty: none
  bool portable;
  std::string settings;           // expected paths ("$W" expanded)
  std::string screenshots;
};

// Replaces each "$W" with the test folder. The search resumes behind the inserted text, so a "$W"
// within dir itself is not expanded again, which could go on forever. With dir "/tmp/a", "$W/x"
// becomes "/tmp/a/x" and the next search starts at 6.
std::string expand(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("$W"); at != std::string::npos; at = text.find("$W", at + dir.size())) {
    text.replace(at, 2, dir);
  }
  return text;
}

TEST(UserFiles, PortableBesideTheProgramElseTheUsersFolders) {
  // The three strings in braces are the home folder, XDG_CONFIG_HOME and XDG_PICTURES_DIR, in that
  // order; an empty one stands for an unset variable.
  const std::vector<LocationCase> cases = {
      {"a build tree or unpacked archive stays portable", false, {"$W/home", "$W/cfg", ""}, "", true,
       "$W/prefix/bin/vtrnk.ini", "$W/prefix/bin/screenshots"},
      {"installed: XDG_CONFIG_HOME and ~/Pictures", true, {"$W/home", "$W/cfg", ""}, "", false,
       "$W/cfg/vtrn/vtrnk.ini", "$W/home/Pictures/vtrn"},
      {"installed: ~/.config when XDG_CONFIG_HOME is unset", true, {"$W/home", "", ""}, "", false,
       "$W/home/.config/vtrn/vtrnk.ini", "$W/home/Pictures/vtrn"},
      {"installed: a relative XDG_CONFIG_HOME is ignored", true, {"$W/home", "cfg", ""}, "", false,
       "$W/home/.config/vtrn/vtrnk.ini", "$W/home/Pictures/vtrn"},
      {"installed: XDG_PICTURES_DIR from the environment", true, {"$W/home", "$W/cfg", "$W/pics"}, "", false,
       "$W/cfg/vtrn/vtrnk.ini", "$W/pics/vtrn"},
      {"installed: the pictures folder named in user-dirs.dirs", true, {"$W/home", "$W/cfg", ""},
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/사진\"\n", false,
       "$W/cfg/vtrn/vtrnk.ini", "$W/home/사진/vtrn"},
      {"installed: a pictures folder switched off in user-dirs.dirs", true, {"$W/home", "$W/cfg", ""},
       "XDG_PICTURES_DIR=\"$HOME/\"\n", false, "$W/cfg/vtrn/vtrnk.ini", "$W/home/Pictures/vtrn"},
      {"installed without a home folder stays portable", true, {"", "", ""}, "", true, "$W/prefix/bin/vtrnk.ini",
       "$W/prefix/bin/screenshots"},
  };
  for (const LocationCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::string w = dir.path.string();
    const fs::path bin = dir / "prefix" / "bin";
    fs::create_directories(bin);
    // The place of the roms folder is the only difference on disk between the two layouts: under
    // prefix/share when installed, beside the program otherwise.
    if (c.installed) {
      fs::create_directories(dir / "prefix" / "share" / "vtrn" / "roms");
    } else {
      fs::create_directories(bin / "roms");
    }
    // The environment is handed over as a value, so the test neither changes the variables of its
    // own process nor depends on them.
    const UserFileEnvironment env{expand(c.env.home, w), expand(c.env.xdg_config_home, w),
                                  expand(c.env.xdg_pictures_dir, w)};
    if (!c.user_dirs.empty()) {
      // Follows the same rule that the table expects of the program: an XDG_CONFIG_HOME that is
      // empty or not absolute gives way to ~/.config. Otherwise user-dirs.dirs would be put where
      // it is not looked for.
      const fs::path config = env.xdg_config_home.empty() || env.xdg_config_home[0] != '/'
                                  ? fs::path(env.home) / ".config"
                                  : fs::path(env.xdg_config_home);
      fs::create_directories(config);
      std::ofstream(config / "user-dirs.dirs") << c.user_dirs;
    }
    const UserFileLocations where = user_file_locations(bin, env);
    EXPECT_EQ(where.portable, c.portable);
    EXPECT_EQ(where.settings_file.string(), expand(c.settings, w));
    EXPECT_EQ(where.screenshots_folder.string(), expand(c.screenshots, w));
    // Holds in both modes: in a portable setup the config folder is the program's own folder.
    EXPECT_EQ(where.config_folder, where.settings_file.parent_path());
    if (!where.portable) {
      // Only the folder for user-dirs.dirs may exist by now, not the vtrn folder inside it, so
      // this call has to create what is missing. Portable rows are left out because their folder
      // was made above.
      ASSERT_TRUE(prepare_config_folder(where));
      EXPECT_TRUE(fs::is_directory(where.config_folder));
    }
  }
}

}  // namespace
