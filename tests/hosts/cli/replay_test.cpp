// Input recordings: a session recorded through the board's input log (inputs, DIP changes, cheat
// writes, a reset) replays through "vtrn --replay FILE --headless N" with the session's own report
// lines and every recorded check matching; damaged or foreign recordings are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/cli/headless.h"
#include "ui/playback/state_files.h"
#include "board/board.h"
#include "session/input_log.h"
#include "session/session.h"
#include "romset/rom_set.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path demo_set() { return fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip"; }

// Plays a scripted session on a freshly loaded board while recording it; returns the report lines
// the headless mode prints for the same number of frames.
std::string record_session(const fs::path& file, int frames, Release mode = Release::New) {
  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  // EXPECT and not ASSERT, because a fatal gtest assertion can only be used in a function
  // returning void. After a failed load the session still runs and the failure is reported.
  EXPECT_TRUE(load_rom_set(*board, demo_set(), mode, error)) << error;
  Session session(*board, rom_set_identity(*board, mode));
  session.start_recording();
  std::ostringstream report;
  // Set after start_recording, so that these switches are part of what is recorded and the replay
  // plays with them.
  session.set_dip_switches(0xFE, 0xFF);
  for (int f = 1; f <= frames; ++f) {
    uint8_t system = 0xFF;
    if (f >= 30 && f < 34) system = 0xFE;  // coin
    if (f >= 60 && f < 64) system = 0xFB;  // start
    // A held input is a cleared bit. From frame 91 one of bits 0 to 5 is held and moves on every
    // 13 frames: 91 / 13 % 6 is 1, so p1 is 0xFD.
    const uint8_t p1 = f > 90 ? static_cast<uint8_t>(~(1u << (f / 13 % 6)) & 0xFFu) : uint8_t{0xFF};
    // The value is the low byte of the frame number, so frame 50 writes 0x32 and frame 300 writes
    // 0x2C. At frame 200 the write comes before the switch change.
    if (f % 50 == 0) session.write_work_ram({0xC010, static_cast<uint8_t>(f), 0x0F});  // a cheat write
    if (f == 200) session.set_dip_switches(0xFC, 0xFF);
    if (f == 260) session.reset();
    session.step(FrameInput{p1, 0xFF, system, {}}, FrameMode::normal);  // checks every 60th frame
    // 400 frames give eight lines: frame 1, the multiples of 60 up to 360, and 400. A last frame
    // that is also a multiple of 60 gets one line, not two.
    if (f == 1 || f == frames || f % 60 == 0) write_report_line(report, f, *board);
  }
  session.stop_recording();
  EXPECT_TRUE(write_recording(file, session.recorded(), error)) << error;
  return report.str();
}

// The report lines of the headless output (the banner's lines start differently).
std::string report_lines(const std::string& out) {
  std::istringstream in(out);
  std::string line, lines;
  while (std::getline(in, line)) {
    // rfind from position 0 can only match at the start of the line. getline drops the newline, so
    // it is put back to match record_session's text.
    if (line.rfind("  frame ", 0) == 0) lines += line + "\n";
  }
  return lines;
}

TEST(Replay, HeadlessReplayPrintsTheSessionsReportAndMatchesEveryCheck) {
  if (!fs::exists(demo_set())) GTEST_SKIP() << "demo ROM set not built";
  TempDir dir;
  const fs::path file = dir / "session.vrp";
  const std::string session = record_session(file, 400);
  const ProcessResult r = run_process(VTRN_EXE, {demo_set().string(), "--replay", file.string(), "--headless", "400"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(report_lines(r.out), session);
  // One check for each 60th frame: 60, 120, 180, 240, 300 and 360.
  EXPECT_NE(r.out.find("  replay: 400 of 400 recorded frames, 6 checks matched"), std::string::npos) << r.out;

  // Asking for fewer frames stops early; asking for more stops at the recording's end.
  const ProcessResult shorter =
      run_process(VTRN_EXE, {demo_set().string(), "--replay", file.string(), "--headless", "120"});
  EXPECT_NE(shorter.out.find("  replay: 120 of 400 recorded frames, 2 checks matched"), std::string::npos);
  const ProcessResult longer =
      run_process(VTRN_EXE, {demo_set().string(), "--replay", file.string(), "--headless", "9999"});
  EXPECT_NE(longer.out.find("  replay: 400 of 400 recorded frames"), std::string::npos);
}

TEST(Replay, DamagedOrForeignRecordingsAreRefused) {
  if (!fs::exists(demo_set())) GTEST_SKIP() << "demo ROM set not built";
  TempDir dir;
  const fs::path good = dir / "good.vrp";
  // 130 frames hold the coin, the start, two cheat writes and the checks of frames 60 and 120, but
  // end before the switch change at 200 and the reset at 260.
  record_session(good, 130);
  std::ifstream in(good, std::ios::binary);
  // Without the extra parentheses this line would declare a function instead of a vector.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  // Works on a copy, so each case differs from the good recording in a single byte.
  const auto changed = [&](std::size_t at, uint8_t value) {
    std::vector<uint8_t> b = bytes;
    b[at] = value;
    return b;
  };
  const std::vector<Case> cases = {
      {"cut", std::vector<uint8_t>(bytes.begin(), bytes.end() - 5), "truncated"},
      {"header cut", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 30), "truncated"},
      {"not a recording", std::vector<uint8_t>(200, 'x'), "not a VTRN input recording"},
      {"other version", changed(8, 9), "format version 9"},
      {"flipped compressed byte", changed(bytes.size() - 20, static_cast<uint8_t>(bytes[bytes.size() - 20] ^ 0x40)),
       "damaged"},
      {"frame count", changed(72, static_cast<uint8_t>(bytes[72] + 1)), "frames found"},
      {"other ROM set", changed(12, static_cast<uint8_t>(bytes[12] ^ 1)), "different ROM set"},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / "bad.vrp";
    // The same file is used for each case. Opening it truncates the previous one, and the
    // temporary stream closes at the end of the statement, before the program reads it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                static_cast<std::streamsize>(c.bytes.size()));
    const ProcessResult r = run_process(VTRN_EXE, {demo_set().string(), "--replay", file.string(), "--headless", "50"});
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
    // A refusal is exactly one line on stderr.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
  }
  const ProcessResult missing =
      run_process(VTRN_EXE, {demo_set().string(), "--replay", (dir / "none.vrp").string(), "--headless", "5"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_NE(missing.err.find("cannot open"), std::string::npos);
  const ProcessResult no_name = run_process(VTRN_EXE, {demo_set().string(), "--replay"});
  // A wrong command line exits with 2, while a recording that cannot be used exits with 1.
  EXPECT_EQ(no_name.exit_code, 2);
  EXPECT_NE(no_name.err.find("--replay requires a file name"), std::string::npos);
}

}  // namespace
