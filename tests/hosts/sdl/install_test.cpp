// The Linux installation: "cmake --install" into a fresh prefix, the installed program run with no
// arguments (headless, then in a window under a virtual X display of the test's own), its files
// kept in the user's folders and nothing written under the prefix; the desktop entry and the manual
// page checked by their own tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "ui/settings/ini_file.h"
#include "support/x_session.h"
#include "support/text_file.h"

namespace {

namespace fs = std::filesystem;

// Every file under root with its size and modification time: what a run must leave unchanged.
std::map<std::string, std::string> snapshot(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    if (entry.is_regular_file()) {
      files[name] = std::to_string(entry.file_size()) + "@" +
                    std::to_string(entry.last_write_time().time_since_epoch().count());
    } else {
      files[name] = "folder";
    }
  }
  return files;
}

TEST(Install, InstalledProgramFindsItsDataAndWritesOnlyToTheUsersFolders) {
#if VTRN_ADDRESS_SANITIZER
  GTEST_SKIP() << "the installation is checked in the normal build";
#endif
  const fs::path built_demo = fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip";
  if (!fs::exists(built_demo)) GTEST_SKIP() << "the demo ROM sets were not built (no SDCC)";
  TempDir work;
  const fs::path prefix = work / "prefix";
  const ProcessResult install =
      run_process(VTRN_CMAKE, {"--install", VTRN_BINARY_DIR, "--prefix", prefix.string()});
  ASSERT_EQ(install.exit_code, 0) << install.out << install.err;
  for (const char* file : {"bin/vtrn", "share/vtrn/roms/vtrndk.zip", "share/vtrn/roms/vtrnkod.zip",
                           "share/vtrn/roms/vtrntest.zip", "share/applications/vtrn.desktop",
                           "share/man/man6/vtrn.6", "share/icons/hicolor/32x32/apps/vtrn.png",
                           "share/icons/hicolor/256x256/apps/vtrn.png"}) {
    EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
  }
  const auto installed = snapshot(prefix);

  const fs::path home = work / "home";
  const fs::path config = work / "config";
  const fs::path elsewhere = work / "elsewhere";
  fs::create_directories(home);
  fs::create_directories(elsewhere);
  const std::vector<std::pair<std::string, std::string>> user_env = {
      {"HOME", home.string()}, {"XDG_CONFIG_HOME", config.string()}};

  // Headless with no arguments, started from another folder: the installed demo set is found.
  ProcessOptions options;
  options.cwd = elsewhere;
  options.set_env = user_env;
  const ProcessResult headless = run_process(prefix / "bin" / "vtrn", {"--headless", "1"}, options);
  EXPECT_EQ(headless.exit_code, 0) << headless.err;
  EXPECT_NE(headless.out.find("  rom: " + (prefix / "share/vtrn/roms/vtrndk.zip").string() + "\n"), std::string::npos)
      << headless.out;

  // In a window: settings go to $XDG_CONFIG_HOME/vtrn, a screenshot to ~/Pictures/vtrn.
  XvfbServer x;
  std::string error;
  ASSERT_TRUE(x.start(error)) << error;
  std::vector<std::pair<std::string, std::string>> env = user_env;
  env.emplace_back("DISPLAY", x.name());
  env.emplace_back("SDL_AUDIODRIVER", "dummy");
  ChildProcess program;
  ASSERT_TRUE(program.start(prefix / "bin" / "vtrn", {}, env, work / "out.txt", work / "err.txt"));
  std::string id;
  bool ok = false;
  ASSERT_TRUE(wait_until(20000, [&] {
    id = run_x_command(x.name(), "xdotool search --name '^Veltrona Korean'", 5, ok);
    id = id.substr(id.rfind('\n') == std::string::npos ? 0 : id.rfind('\n') + 1);
    return (ok && !id.empty()) || !program.running();
  }));
  ASSERT_TRUE(program.running()) << read_text(work / "err.txt");
  const auto press = [&](const std::string& key) {
    run_x_command(x.name(), "xdotool windowfocus --sync " + id, 10, ok);
    run_x_command(x.name(), "xdotool keydown " + key, 10, ok);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    run_x_command(x.name(), "xdotool keyup " + key, 10, ok);
  };
  press("F12");
  const fs::path shots = home / "Pictures" / "vtrn";
  EXPECT_TRUE(wait_until(8000, [&] { return fs::exists(shots) && !fs::is_empty(shots); }))
      << read_text(work / "err.txt");
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  press("Escape");
  ASSERT_TRUE(program.wait(15000)) << "the program did not quit";
  EXPECT_EQ(program.exit_code, 0) << read_text(work / "err.txt");

  IniFile settings;
  EXPECT_TRUE(settings.load(config / "vtrn" / "vtrnk.ini"));
  EXPECT_EQ(settings.get_int("Input", "Encoding", 0), 20);
  EXPECT_EQ(snapshot(prefix), installed) << "nothing is written under the prefix";

  // The desktop entry and the manual page pass their own tools without a word.
  const ProcessResult desktop =
      run_process("/usr/bin/desktop-file-validate", {(prefix / "share/applications/vtrn.desktop").string()});
  EXPECT_EQ(desktop.exit_code, 0) << "desktop-file-validate (Debian package desktop-file-utils)";
  EXPECT_EQ(desktop.out + desktop.err, "");
  ProcessOptions man_options;
  man_options.set_env = {{"LC_ALL", "C.UTF-8"}, {"MANWIDTH", "80"}, {"MANPAGER", "cat"}, {"PAGER", "cat"}};
  const ProcessResult man = run_process(
      "/usr/bin/man", {"--warnings", "-E", "UTF-8", "-l", (prefix / "share/man/man6/vtrn.6").string()}, man_options);
  EXPECT_EQ(man.exit_code, 0) << "man (Debian package man-db)";
  EXPECT_EQ(man.err, "");
  EXPECT_NE(man.out.find("EXIT STATUS"), std::string::npos) << man.out;
}

}  // namespace
