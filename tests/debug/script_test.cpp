// Debugger scripts run by the program with --headless: against the demo game's own symbols
// (a function by name, a C line, a global), the same output on two runs, errors with their line
// and exit code 2, the frame limit, and the print port of the board test under --dev.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace {

// Runs the program as a child process on the built ROM sets and checks its exit code, standard
// output and standard error. Expected addresses are read from the symbol files built with the demo
// game, so they follow a rebuild instead of being fixed here. Each script is written to a
// temporary directory and passed on the command line with a limit of 300 frames.
const std::string kRoms = std::string(VTRN_BINARY_DIR) + "/roms/";

// The address the demo game's .noi gives a symbol, as four hex digits.
std::string noi_address(const std::string& name) {
  // A file that is not there makes the first read fail, so the result is empty, and the symbol
  // test uses that to skip itself.
  std::ifstream in(kRoms + "vtrndk.noi");
  std::string def, symbol, value;
  while (in >> def >> symbol >> value) {
    if (def == "DEF" && symbol == name) {
      char text[8];
      // Base 16 accepts the 0x prefix, and the padding matches the debugger's output: 0x108
      // becomes "0108".
      std::snprintf(text, sizeof text, "%04lX", std::stoul(value, nullptr, 16));
      return text;
    }
  }
  return {};
}

// The first address the demo game's .cdb gives a C line of main.c, as four hex digits.
std::string cdb_line_address(int line) {
  std::ifstream in(kRoms + "vtrndk.cdb");
  const std::string prefix = "L:C$main.c$" + std::to_string(line) + "$";
  std::string record;
  while (std::getline(in, record)) {
    if (record.compare(0, prefix.size(), prefix) != 0) continue;
    char text[8];
    // The address follows the record's last colon, in hex without a prefix.
    std::snprintf(text, sizeof text, "%04lX", std::stoul(record.substr(record.rfind(':') + 1), nullptr, 16));
    return text;
  }
  return {};
}

ProcessResult run_script(const TempDir& dir, const std::string& script, const std::vector<std::string>& extra = {}) {
  // The temporary stream is destroyed at the end of this statement, so the script is flushed and
  // closed before the program starts.
  std::ofstream(dir / "script.txt") << script;
  std::vector<std::string> args = {kRoms + "vtrndk.zip", "--debug-script", (dir / "script.txt").string(), "--headless",
                                   "300"};
  args.insert(args.end(), extra.begin(), extra.end());
  return run_process(VTRN_EXE, args);
}

TEST(DebugScript, DemoGameSymbolsGiveTheSameStopsOnEveryRun) {
  const std::string frame = noi_address("_frame");
  if (frame.empty()) GTEST_SKIP() << "the demo game's symbols were not built";
  TempDir dir;
  const std::string script =
      "# break at a function by name and at a C line, print a global\n"
      "bp frame\n"
      "bp main.c:95\n"
      "go\n"
      "print rnd_state\n"
      "go\n"
      "regs\n"
      "bpclear\n"
      "step\n"
      "quit\n";
  const ProcessResult first = run_script(dir, script);
  const ProcessResult second = run_script(dir, script);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  // Whole outputs are compared, so anything that varies between runs, such as a time or a
  // temporary path, would fail here if the debugger printed it.
  EXPECT_EQ(first.out, second.out);
  const std::string& out = first.out;
  EXPECT_NE(out.find("breakpoint 1: main " + frame + " _frame\n"), std::string::npos) << out;
  EXPECT_NE(out.find("breakpoint 2: main " + cdb_line_address(95) + " _title_tick\n"), std::string::npos) << out;
  EXPECT_NE(out.find("stop main PC=" + frame + " _frame frame "), std::string::npos) << out;
  EXPECT_NE(out.find("(breakpoint 1)\n"), std::string::npos) << out;
  EXPECT_NE(out.find("rnd_state = "), std::string::npos) << out;
  EXPECT_NE(out.find(" at " + noi_address("_rnd_state") + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("_title_tick frame "), std::string::npos) << out;
  // The leading newline ties the match to the regs line; without it "stop main PC=" would match as
  // well.
  EXPECT_NE(out.find("\nmain PC=" + cdb_line_address(95) + " SP="), std::string::npos) << out;
  EXPECT_NE(out.find("\nsound PC="), std::string::npos) << out;
  EXPECT_NE(out.find("_title_tick+0x"), std::string::npos) << out;  // the step
}

TEST(DebugScript, ErrorsStopTheScriptWithTheirLineAndExitCodeTwo) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"regs\nbp no_such_function\ngo\n", "script.txt:2: unknown symbol \"no_such_function\""},
      {"\n\nwp 0xC010 0xC000 w\n", "script.txt:3: bad range: 0xC000 is below 0xC010"},
      {"bp main.c:100000\n", "script.txt:1: no code at main.c:100000"},
      {"print 1 +\n", "script.txt:1: missing value"},
      {"# fine\nfly away\n", "script.txt:2: unknown command \"fly\""},
      {"iop 0x123 w\n", "script.txt:1: bad port \"0x123\""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const ProcessResult run = run_script(dir, c.script);
    EXPECT_EQ(run.exit_code, 2) << c.script;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.script << "\n" << run.err;
  }
}

// Reaching the limit is a normal end with exit code 0, but the rest of the script is dropped, so
// regs must leave no output.
TEST(DebugScript, GoEndsAtTheFrameLimit) {
  TempDir dir;
  const ProcessResult run = run_script(dir, "go\nregs\n");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("end frame 300 (frame limit)\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("main PC="), std::string::npos) << "the script ends at the limit";
}

TEST(DebugPrintPort, TheBoardTestPrintsItsReportOnlyInDeveloperMode) {
  for (const bool dev : {false, true}) {
    std::vector<std::string> args = {kRoms + "vtrntest.zip", "--headless", "300"};
    if (dev) args.push_back("--dev");
    const ProcessResult run = run_process(VTRN_EXE, args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Comparing the search result with dev covers both directions: the text must be there with
    // --dev and absent without it.
    EXPECT_EQ(run.err.find("ALL CHECKS PASSED\n") != std::string::npos, dev) << run.err;
    EXPECT_EQ(run.err.find("CPU TIMING PASS ") != std::string::npos, dev) << run.err;
  }
}

}  // namespace
