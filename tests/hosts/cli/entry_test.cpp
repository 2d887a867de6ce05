// The entry routine in-process: what it hands the front end, the error report and the headless run.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/cli/app.h"
#include "hosts/cli/headless.h"
#include "hosts/cli/rom_error.h"
#include "ui/playback/state_files.h"
#include "romset/rom_set.h"
#include "board/board.h"
#include "session/session.h"
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// What the fake front end saw.
struct Seen {
  // Counts front end calls since run() last reset the record; 0 after a failed start shows that no
  // window was asked for.
  int runs = 0;
  fs::path exe_dir;
  fs::path roms_dir;
  Release release = Release::New;
  bool set_locked = false;
  // Copied from the session's board during the call, so it shows the mute state the front end
  // receives.
  bool host_mute = false;
  bool debugger_attached = false;
  // One "caption|text" entry for each dialog call, in call order.
  std::vector<std::string> dialogs;
};
// The fakes have no context argument, so they record into this shared object. run() clears it
// first, so it describes the latest run only.
Seen seen;

// Returns 7, which is none of the codes 0, 1 and 2 the program's own outcomes give in these tests.
// A 7 from run() therefore proves that the front end was called and that its result became the
// exit code.
int fake_run_interactive(Session& session, const fs::path& exe_dir, const fs::path& roms_dir, Release release,
                         bool set_locked, const PlaybackFiles&, Debugger* debugger) {
  ++seen.runs;
  seen.debugger_attached = debugger != nullptr;
  seen.exe_dir = exe_dir;
  seen.roms_dir = roms_dir;
  seen.release = release;
  seen.set_locked = set_locked;
  seen.host_mute = session.board().host_mute;
  return 7;
}

void fake_dialog(const std::string& caption, const std::string& text) { seen.dialogs.push_back(caption + "|" + text); }

const FrontEndHooks kHooks{fake_run_interactive, fake_dialog};

// Runs the entry routine with argv[0] = dir/vtrn; returns the exit code and captures both streams.
int run(const fs::path& dir, std::vector<std::string> args, const FrontEndHooks* hooks, std::string* out = nullptr,
        std::string* err = nullptr) {
  // Cleared on every call, so a test may run the program several times without seeing dialogs or
  // counts of an earlier run.
  seen = Seen{};
  args.insert(args.begin(), (dir / "vtrn").string());
  // The pointers are taken only after argv[0] has been inserted, because an insertion can move the
  // strings. They point into this function's own copy of args, which outlives the call.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  // The closing null is not part of argc: two arguments give an argc of 3 and four pointers.
  argv.push_back(nullptr);
  // GoogleTest allows one capture per stream at a time, so both are fetched after every run, even
  // when the caller wants neither text; otherwise the next run could not start its own.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int code = run_program(static_cast<int>(args.size()), argv.data(), hooks);
  const std::string captured_out = testing::internal::GetCapturedStdout();
  const std::string captured_err = testing::internal::GetCapturedStderr();
  if (out != nullptr) *out = captured_out;
  if (err != nullptr) *err = captured_err;
  return code;
}

TEST(EntryRoutine, HandsTheLoadedBoardToTheFrontEnd) {
  TempDir dir;
  // The old set stands alone in roms, so the automatic choice must find it. The second copy lies
  // outside that folder under a name that says nothing about its release, for the run that names
  // an archive.
  fs::create_directory(dir / "roms");
  write_rom_set_zip(dir / "roms" / "vtrnkod.zip", Release::Old, RomSetImages{});
  write_rom_set_zip(dir / "old.zip", Release::Old, RomSetImages{});

  std::string out;
  // The program's folder is that of the running executable (here the test program), whatever
  // argv[0] says; the ROM folder is named.
  EXPECT_EQ(run(dir.path, {"--mute", (dir / "roms").string()}, &kHooks, &out), 7);
  EXPECT_EQ(seen.runs, 1);
  // On Linux this link leads to the running executable, here the test program, so the expected
  // folder differs from the one argv[0] names.
  EXPECT_EQ(seen.exe_dir, fs::read_symlink("/proc/self/exe").parent_path());
  EXPECT_EQ(seen.roms_dir, dir / "roms");
  EXPECT_EQ(seen.release, Release::Old) << "only the old set is present";
  EXPECT_FALSE(seen.set_locked);
  EXPECT_TRUE(seen.host_mute);
  EXPECT_TRUE(seen.debugger_attached) << "the window's developer mode reaches the print port";
  EXPECT_NE(out.find("  set: Korean Japan Old Ver.\n"), std::string::npos) << out;

  // The same set is loaded as before, so only the given mode can explain the changed lock. Mute is
  // off again because it comes from this run's arguments.
  EXPECT_EQ(run(dir.path, {"--old", (dir / "roms").string()}, &kHooks), 7);
  EXPECT_TRUE(seen.set_locked) << "a mode was given";
  EXPECT_FALSE(seen.host_mute);

  // No mode is given, so the archive is tried as the new release first and loads as the old one.
  // The ROM folder becomes the one that holds the archive.
  EXPECT_EQ(run(dir.path, {(dir / "old.zip").string()}, &kHooks, &out), 7);
  EXPECT_EQ(seen.release, Release::Old) << "the retry found the old set";
  EXPECT_TRUE(seen.set_locked) << "an archive was named";
  EXPECT_EQ(seen.roms_dir, dir.path);
  EXPECT_TRUE(seen.dialogs.empty()) << "the first failure is discarded";
}

// The roms folder is never created, so the search ends at the new set's default archive, which the
// message names.
TEST(EntryRoutine, RomFailureGoesToStandardErrorAndTheDialog) {
  TempDir dir;
  std::string out;
  std::string err;
  const std::string roms = (dir / "roms").string();
  EXPECT_EQ(run(dir.path, {roms}, &kHooks, &out, &err), 1);
  const std::string text = rom_error_text(dir / "roms" / "vtrndk.zip", "", RomError::not_found, dir / "roms");
  EXPECT_EQ(err, text + "\n");
  EXPECT_EQ(out, "");
  ASSERT_EQ(seen.dialogs.size(), 1u);
  EXPECT_EQ(seen.dialogs[0], "Veltrona Korean|" + text);
  EXPECT_EQ(seen.runs, 0);

  // Without a dialog function the failure must still reach standard error with exit code 1.
  const FrontEndHooks no_dialog{fake_run_interactive, nullptr};
  EXPECT_EQ(run(dir.path, {roms}, &no_dialog, &out, &err), 1);
  EXPECT_EQ(err, text + "\n");
}

// A recording that cannot be replayed is shown in the error window when the program was to open
// its window, as a ROM error is; a headless replay reports it on standard error only. A replay
// fixes the set: the saved ROM mode does not replace it.
TEST(EntryRoutine, RefusedReplayShowsTheErrorWindow) {
  TempDir dir;
  write_rom_set_zip(dir / "vtrndk.zip", Release::New, RomSetImages{});
  std::ofstream(dir / "bad.vrp") << "not a recording at all, just some text of a fair length";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // How many error windows the case must produce.
    std::size_t dialogs;
  };
  const std::vector<Case> cases = {
      {"in the window", {dir.path.string(), "--replay", (dir / "bad.vrp").string()}, 1},
      {"headless", {dir.path.string(), "--replay", (dir / "bad.vrp").string(), "--headless", "5"}, 0},
      {"missing file in the window", {dir.path.string(), "--replay", (dir / "none.vrp").string()}, 1},
  };
  // A good recording reaches the front end with its set fixed.
  auto board = std::make_unique<Board>();
  // The recording is made in-process from the same archive the program loads later, so the set it
  // was made with is the one present at replay.
  board->power_on();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, dir / "vtrndk.zip", Release::New, error)) << error;
  // The identity is read from the board, so the ROM set has to be loaded before this line.
  Session session(*board, rom_set_identity(*board, Release::New));
  // One stepped frame between start and stop is enough for a valid recording.
  session.start_recording();
  session.step(FrameInput{}, FrameMode::normal);
  session.stop_recording();
  ASSERT_TRUE(write_recording(dir / "good.vrp", session.recorded(), error)) << error;
  EXPECT_EQ(run(dir.path, {dir.path.string(), "--replay", (dir / "good.vrp").string()}, &kHooks), 7);
  EXPECT_TRUE(seen.set_locked);
  EXPECT_TRUE(seen.dialogs.empty());

  for (const Case& c : cases) {
    std::string out;
    std::string err;
    EXPECT_EQ(run(dir.path, c.args, &kHooks, &out, &err), 1) << c.name;
    EXPECT_EQ(seen.runs, 0) << c.name;
    // rfind with position 0 matches only at the start, so this is a prefix test; the reason after
    // it differs from case to case.
    EXPECT_EQ(err.rfind("Replay refused: ", 0), 0u) << c.name << ": " << err;
    ASSERT_EQ(seen.dialogs.size(), c.dialogs) << c.name;
    if (c.dialogs == 1) {
      EXPECT_EQ(seen.dialogs[0].rfind("Veltrona Korean|리플레이를 재생할 수 없습니다.\n\n", 0), 0u) << seen.dialogs[0];
    }
  }
}

TEST(EntryRoutine, WithoutAFrontEndOnlyHeadlessRuns) {
  TempDir dir;
  write_rom_set_zip(dir / "vtrndk.zip", Release::New, RomSetImages{});
  std::string out;
  std::string err;
  // The ROM set loads and the banner is printed before the missing front end is reported, so
  // standard output is not empty although the run fails.
  EXPECT_EQ(run(dir.path, {dir.path.string()}, nullptr, &out, &err), 1);
  EXPECT_EQ(err, "This build has no interactive front end; use --headless FRAMES\n");
  EXPECT_EQ(out.rfind("VTRN Standalone\n", 0), 0u);

  EXPECT_EQ(run(dir.path, {dir.path.string(), "--headless", "2"}, nullptr, &out, &err), 0);
  EXPECT_EQ(err, "");
}

TEST(RomErrorText, HeadingPathDetailAndHint) {
  // An empty detail leaves no blank paragraph: the hint follows the path directly. With no folder
  // passed, the hint speaks of roms.
  EXPECT_EQ(rom_error_text("/r/vtrndk.zip", "", RomError::not_found),
            "ROM 파일을 찾을 수 없습니다.\n\n/r/vtrndk.zip\n\nroms 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.");
  EXPECT_EQ(rom_error_text("/r/x.zip", "Invalid ZIP size: /r/x.zip", RomError::load_failed),
            "ROM 파일을 불러오지 못했습니다.\n\n/r/x.zip\n\nInvalid ZIP size: /r/x.zip\n\n"
            "roms 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.");
  // A detail that is not UTF-8 shows each byte as one character.
  EXPECT_EQ(rom_error_text("/r", "caf\xE9 \xFF", RomError::load_failed),
            "ROM 파일을 불러오지 못했습니다.\n\n/r\n\ncaf\xC3\xA9 \xC3\xBF\n\n"
            "roms 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.");
  // Valid UTF-8 passes unchanged.
  EXPECT_NE(rom_error_text("/r", "\xED\x95\x9C", RomError::load_failed).find("\n\n\xED\x95\x9C\n\n"),
            std::string::npos);
}

TEST(HeadlessRun, ReportsFrameOneEverySixtiethAndTheLast) {
  struct Case {
    int32_t frames;
    std::vector<int32_t> reported;
  };
  // Frame 1, each multiple of 60 and the last frame are reported, a frame that meets two of these
  // only once: 60 frames give 1 and 60, while 61 give 1, 60 and 61.
  const Case cases[] = {{1, {1}}, {2, {1, 2}}, {59, {1, 59}}, {60, {1, 60}}, {61, {1, 60, 61}}, {120, {1, 60, 120}},
                        {185, {1, 60, 120, 180, 185}}};
  auto board = std::make_unique<Board>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    // The board is shared by all cases, so each one powers it on again before making its session.
    board->power_on();
    Session session(*board, RomSetIdentity{});
    std::ostringstream out;
    EXPECT_EQ(run_headless(session, c.frames, out), 0);
    std::istringstream lines(out.str());
    std::vector<int32_t> reported;
    for (std::string line; std::getline(lines, line);) {
      ASSERT_EQ(line.rfind("  frame ", 0), 0u) << line;
      // The prefix is 8 characters long and stoi stops at the first non-digit, so "  frame 60
      // main_pc=..." gives 60.
      reported.push_back(std::stoi(line.substr(8)));
    }
    EXPECT_EQ(reported, c.reported);
  }
}

TEST(HeadlessRun, ReportLineFormat) {
  auto board = std::make_unique<Board>();
  board->power_on();
  // Hexadecimal fields are lower case without leading zeros: 0xABCD prints as $abcd and 0x0012 as
  // $12. The frame, bank and audio fields are decimal.
  board->main_cpu.pc = 0xABCD;
  board->sound_cpu.pc = 0x0012;
  board->rom_bank = 3;
  board->video_mode = 0x8C;
  board->vram_select = 0x85;
  board->samples.assign(799, 0);
  std::ostringstream out;
  write_report_line(out, 60, *board);
  board->main_cpu.pc = 0;
  board->samples.resize(798);
  write_report_line(out, 100, *board);
  // Proves that the report leaves the stream in decimal; if hexadecimal mode stayed on, this would
  // print ff.
  out << 255;
  EXPECT_EQ(out.str(),
            "  frame 60  main_pc=$abcd sound_pc=$12 bank=3 video=$8c vram=$85 audio=799\n"
            "  frame 100  main_pc=$0 sound_pc=$12 bank=3 video=$8c vram=$85 audio=798\n"
            "255");
}

}  // namespace
