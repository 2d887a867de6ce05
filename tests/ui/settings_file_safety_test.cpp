// The settings file against whatever sits at its path: folders, FIFOs, devices, huge files,
// unreadable and read-only files, links, read-only folders, and a save killed at random moments.
// Cases that depend on permissions run in a child process as an ordinary user (the tests may run
// as the administrator, whom permissions do not stop).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/text_file.h"
#include "ui/settings/ini_file.h"
#include "ui/settings/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOrdinaryUser = 65534;  // "nobody"

void write_text(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

unsigned mode_of(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 0777) : 0u;
}

std::set<std::string> names_in(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Gives everything under dir to the ordinary user when running as the administrator.
void hand_over(const fs::path& dir) {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::lchown(dir.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryUser), 0) << entry.path();
  }
}

struct ChildResult {
  int exit_code = -1;  // the child's exit code, or 128 + signal
  std::string err;     // its standard error
};

// Runs body in a child process (as the ordinary user when the test runs as the administrator)
// with standard error captured; the child's exit code is body's result. A child that takes longer
// than 20 seconds (blocked on a FIFO, say) is killed.
ChildResult run_child(const std::function<int()>& body, rlim_t file_size_limit = RLIM_INFINITY) {
  int err_pipe[2];
  if (::pipe(err_pipe) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(err_pipe[1], 2);
    ::close(err_pipe[0]);
    ::close(err_pipe[1]);
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryUser) != 0 ||
                             ::setuid(kOrdinaryUser) != 0)) {
      ::_exit(100);
    }
    if (file_size_limit != RLIM_INFINITY) {
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{file_size_limit, file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::_exit(body());
  }
  ::close(err_pipe[1]);
  ChildResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  char buffer[4096];
  for (;;) {
    pollfd p{err_pipe[0], POLLIN, 0};
    if (::poll(&p, 1, 100) > 0) {
      const ssize_t got = ::read(err_pipe[0], buffer, sizeof buffer);
      if (got > 0) {
        result.err.append(buffer, static_cast<size_t>(got));
        continue;
      }
      break;  // end of output: the child has ended
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  ::close(err_pipe[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return result;
}

// Loads the settings at path, changes the scale to 2 and saves: 0 when saved, 1 when not, 2 when
// the load did not give the defaults expected for an unread file.
int load_change_save(const fs::path& path, bool expect_defaults) {
  Settings s;
  s.path = path;
  s.load();
  if (expect_defaults && (s.scale != 1 || s.cheats_enabled)) return 2;
  s.scale = 2;
  return s.save() ? 0 : 1;
}

const std::string kOld = "[Cheat]\nEnabled=1\n[Display]\nScale=3\n";

// Whether the text is a settings file written by us with Scale=2.
bool is_new_file(const std::string& text) {
  return text.find("[Display]\r\n") != std::string::npos && text.find("Scale=2\r\n") != std::string::npos;
}

// Each case: a folder prepared as the user left it, one load-change-save by the program, and
// what must hold afterwards.
struct SaveCase {
  const char* what;
  std::function<void(const fs::path&)> setup;   // fills the folder ("vtrnk.ini" is the settings file)
  int exit_code;                                 // 0 saved, 1 not saved
  std::function<void(const fs::path&)> check;    // what holds afterwards
  bool warns = false;                            // one warning line on standard error
  rlim_t file_size_limit = RLIM_INFINITY;     // the child's largest file (RLIMIT_FSIZE)
};

TEST(SettingsSave, EachKindOfExistingFile) {
  const std::vector<SaveCase> cases = {
      {"an unreadable file (mode 000) keeps the user's settings",
       [](const fs::path& d) {
         write_text(d / "vtrnk.ini", kOld);
         fs::permissions(d / "vtrnk.ini", fs::perms::none);
       },
       1,
       [](const fs::path& d) {
         EXPECT_EQ(mode_of(d / "vtrnk.ini"), 0u);
         fs::permissions(d / "vtrnk.ini", fs::perms::owner_read);
         EXPECT_EQ(read_text(d / "vtrnk.ini"), kOld);
       },
       true},
      {"a read-only file (0444) is left alone",
       [](const fs::path& d) {
         write_text(d / "vtrnk.ini", kOld);
         fs::permissions(d / "vtrnk.ini", static_cast<fs::perms>(0444));
       },
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "vtrnk.ini"), kOld);
         EXPECT_EQ(mode_of(d / "vtrnk.ini"), 0444u);
       }},
      {"a link is followed: its target is replaced, the link stays",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         write_text(d / "real" / "target.ini", kOld);
         fs::create_symlink("real/target.ini", d / "vtrnk.ini");
       },
       0,
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "vtrnk.ini"));
         EXPECT_EQ(fs::read_symlink(d / "vtrnk.ini"), "real/target.ini");
         EXPECT_TRUE(is_new_file(read_text(d / "real" / "target.ini")));
         EXPECT_EQ(names_in(d / "real"), std::set<std::string>{"target.ini"});
       }},
      {"a link to a file not yet there creates the file",
       [](const fs::path& d) {
         fs::create_directory(d / "real");
         fs::create_symlink("real/new.ini", d / "vtrnk.ini");
       },
       0,
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "vtrnk.ini"));
         EXPECT_TRUE(is_new_file(read_text(d / "real" / "new.ini")));
       }},
      {"permission bits 0600 stay 0600",
       [](const fs::path& d) {
         write_text(d / "vtrnk.ini", kOld);
         fs::permissions(d / "vtrnk.ini", static_cast<fs::perms>(0600));
       },
       0,
       [](const fs::path& d) {
         EXPECT_EQ(mode_of(d / "vtrnk.ini"), 0600u);
         EXPECT_TRUE(is_new_file(read_text(d / "vtrnk.ini")));
       }},
      {"a writable file in a read-only folder is rewritten in place",
       [](const fs::path& d) {
         fs::create_directory(d / "ro");
         write_text(d / "ro" / "vtrnk.ini", kOld + std::string(5000, '#') + "\n");
         fs::permissions(d / "ro", static_cast<fs::perms>(0555));
         fs::create_symlink("ro/vtrnk.ini", d / "vtrnk.ini");
       },
       0,
       [](const fs::path& d) {
         const std::string text = read_text(d / "ro" / "vtrnk.ini");
         EXPECT_TRUE(is_new_file(text));
         EXPECT_EQ(text.find('#'), std::string::npos) << "the longer old content is cut off";
         EXPECT_EQ(names_in(d / "ro"), std::set<std::string>{"vtrnk.ini"});
       },
      },
      {"no file in a read-only folder: nothing is created",
       [](const fs::path& d) {
         fs::create_directory(d / "ro");
         fs::permissions(d / "ro", static_cast<fs::perms>(0555));
         fs::create_symlink("ro/vtrnk.ini", d / "vtrnk.ini");
       },
       1,
       [](const fs::path& d) {
         EXPECT_TRUE(names_in(d / "ro").empty());
         EXPECT_TRUE(fs::is_symlink(d / "vtrnk.ini"));
       }},
      {"leftovers at the old temporary name (a FIFO, a file) are not touched; our own old ones go",
       [](const fs::path& d) {
         write_text(d / "vtrnk.ini", kOld);
         ASSERT_EQ(::mkfifo((d / "vtrnk.ini.tmp").c_str(), 0644), 0);
         write_text(d / "vtrnk.ini.x.tmp", "junk");
         write_text(d / "vtrnk.ini.abc123.tmp", "cut short an hour ago");
         fs::last_write_time(d / "vtrnk.ini.abc123.tmp", fs::file_time_type::clock::now() - std::chrono::hours(1));
         write_text(d / "vtrnk.ini.def456.tmp", "another save writing right now");
       },
       0,
       [](const fs::path& d) {
         EXPECT_TRUE(is_new_file(read_text(d / "vtrnk.ini")));
         EXPECT_TRUE(fs::is_fifo(d / "vtrnk.ini.tmp"));
         EXPECT_EQ(read_text(d / "vtrnk.ini.x.tmp"), "junk");
         EXPECT_EQ(names_in(d), (std::set<std::string>{"vtrnk.ini", "vtrnk.ini.tmp", "vtrnk.ini.x.tmp",
                                                       "vtrnk.ini.def456.tmp"}));
       }},
      {"a write that fails part way (file size limit) leaves the old file whole",
       [](const fs::path& d) { write_text(d / "vtrnk.ini", kOld); },
       1,
       [](const fs::path& d) {
         EXPECT_EQ(read_text(d / "vtrnk.ini"), kOld);
         EXPECT_EQ(names_in(d), std::set<std::string>{"vtrnk.ini"}) << "no temporary file left behind";
       },
       false, 100},
  };
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.setup(dir.path);
    hand_over(dir.path);
    const fs::path path = dir / "vtrnk.ini";
    // An unreadable file must read as defaults; any other file holds Scale=3 and is read.
    const bool unread = c.warns;
    const ChildResult r = run_child([&] { return load_change_save(path, unread); }, c.file_size_limit);
    ASSERT_NE(r.exit_code, 100) << "could not become an ordinary user";
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.warns) {
      EXPECT_EQ(r.err, "warning: cannot read " + path.string() +
                           " (Permission denied); using default settings and leaving the file as it is\n");
    } else {
      EXPECT_EQ(r.err, "");
    }
    c.check(dir.path);
  }
}

// Whatever is at the path, a load returns at once with the defaults, says so once, and a save
// leaves it as it is.
TEST(SettingsRead, NonRegularAndHugeFilesGiveDefaultsAndStayAsTheyAre) {
  struct ReadCase {
    const char* what;
    std::function<void(const fs::path&)> setup;
    std::string reason;
    std::function<void(const fs::path&)> check;
  };
  const std::vector<ReadCase> cases = {
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "a folder",
       [](const fs::path& p) { EXPECT_TRUE(fs::is_directory(p)); }},
      {"a FIFO without a writer", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "not a regular file", [](const fs::path& p) { EXPECT_TRUE(fs::is_fifo(p)); }},
      {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file",
       [](const fs::path& p) { EXPECT_EQ(fs::read_symlink(p), "/dev/zero"); }},
      {"a file over 1 MiB",
       [](const fs::path& p) {
         write_text(p, kOld);
         fs::resize_file(p, kIniFileMaxSize + 1);
       },
       "larger than 1048576 bytes", [](const fs::path& p) { EXPECT_EQ(fs::file_size(p), kIniFileMaxSize + 1); }},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const fs::path path = dir / "vtrnk.ini";
    c.setup(path);
    hand_over(dir.path);
    const ChildResult r = run_child([&] { return load_change_save(path, true); });
    EXPECT_EQ(r.exit_code, 1) << "not saved (2: not the defaults; 137: blocked and killed)";
    EXPECT_EQ(r.err, "warning: cannot read " + path.string() + " (" + c.reason +
                         "); using default settings and leaving the file as it is\n");
    c.check(path);
    EXPECT_EQ(names_in(dir.path), std::set<std::string>{"vtrnk.ini"});
  }
  // A file of exactly the limit is still read.
  TempDir dir;
  write_text(dir / "vtrnk.ini", "[Display]\nScale=3\n");
  fs::resize_file(dir / "vtrnk.ini", kIniFileMaxSize);
  Settings s;
  s.path = dir / "vtrnk.ini";
  s.load();
  EXPECT_EQ(s.scale, 3);
}

TEST(SettingsRead, EmbeddedNulInAValueGivesTheDefault) {
  TempDir dir;
  write_text(dir / "vtrnk.ini", std::string("[Display]\nScale=2\0junk\nScanline=25\n", 35));
  Settings s;
  s.path = dir / "vtrnk.ini";
  s.load();
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.scanline, 25) << "the lines after it still count";
}

// A child saves two different settings files in turn, as fast as it can, and is killed at a
// random moment; the file must then hold one of the two complete texts. Repeated 1,000 times.
TEST(SettingsSave, KilledAtRandomMomentsLeavesOldOrNewContent) {
  // In memory when the system has a RAM file system (a flush to disk there costs nothing): a kill
  // tests the order of the steps, not the disk.
  TempDir disk_dir;
  fs::path base = disk_dir.path;
  std::error_code ec;
  if (fs::is_directory("/dev/shm", ec)) {
    base = "/dev/shm/vtrn-kill-test-" + std::to_string(::getpid());
    fs::create_directory(base, ec);
    if (ec) base = disk_dir.path;
  }
  struct Cleanup {
    fs::path path;
    ~Cleanup() {
      std::error_code e;
      if (path.string().rfind("/dev/shm/", 0) == 0) fs::remove_all(path, e);
    }
  } cleanup{base};
  const fs::path path = base / "vtrnk.ini";
  Settings a;
  a.path = path;
  a.scale = 2;
  a.write_fields();
  Settings b = a;
  b.scale = 3;
  b.cheats_enabled = true;
  b.write_fields();
  const std::string text_a = a.ini.serialize();
  const std::string text_b = b.ini.serialize();
  ASSERT_TRUE(a.save());

  std::mt19937 random(12345);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  constexpr int kKills = 1000;
  int killed_mid_run = 0;
  int saw_a = 0;
  int saw_b = 0;
  for (int i = 0; i < kKills; ++i) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(ready[0]);
      Settings s = a;
      bool started = false;
      for (uint32_t n = 0;; ++n) {
        s.scale = (n & 1) ? 3 : 2;
        s.cheats_enabled = (n & 1) != 0;
        s.save();
        if (!started) {
          started = true;
          (void)!::write(ready[1], "x", 1);  // the child runs: start the clock
        }
      }
    }
    ::close(ready[1]);
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    ::usleep(static_cast<useconds_t>(delay_us(random)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed_mid_run;
    const std::string text = read_text(path);
    ASSERT_TRUE(text == text_a || text == text_b) << "kill " << i << " left:\n" << text.substr(0, 200);
    (text == text_a ? saw_a : saw_b) += 1;
    IniFile parsed;
    ASSERT_TRUE(parsed.load(path));
    ASSERT_EQ(parsed.get_int("Display", "Scale", 0), text == text_a ? 2 : 3);
  }
  std::size_t leftovers = names_in(base).size() - 1;
  std::printf("[ kill test ] %d kills (%d while running), file held the first text %d times and the second %d "
              "times; %zu temporary files left by killed saves\n",
              kKills, killed_mid_run, saw_a, saw_b, leftovers);
  EXPECT_EQ(killed_mid_run, kKills);
  EXPECT_GT(saw_a, 0);
  EXPECT_GT(saw_b, 0);
}

}  // namespace
