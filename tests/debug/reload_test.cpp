// Reloading a rebuilt ROM set under the debugger: the archive is opened again when it changes,
// the symbols are read again, breakpoints set by name follow their names, and a name that is
// gone disables its breakpoint.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "board/board.h"
#include "debug/console.h"
#include "debug/debugger.h"
#include "game/set_loading.h"
#include "session/session.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kBuiltRoms = fs::path(VTRN_BINARY_DIR) / "roms";

// The address the demo game's .noi gives a symbol.
std::string built_noi_line(const std::string& name) {
  std::ifstream in(kBuiltRoms / "vtrndk.noi");
  std::string def, symbol, value;
  while (in >> def >> symbol >> value) {
    if (def == "DEF" && symbol == name) return "DEF " + symbol + " " + value + "\n";
  }
  return {};
}

TEST(DebugReload, ARebuiltSetIsOpenedAgainAndBreakpointsFollowTheirNames) {
  if (!fs::exists(kBuiltRoms / "vtrndk.noi")) GTEST_SKIP() << "the demo game's symbols were not built";
  TempDir dir;
  const fs::path archive = dir / "dev.zip";
  fs::copy_file(kBuiltRoms / "vtrndk.zip", archive);
  std::ofstream(dir / "dev.noi") << built_noi_line("_frame") << built_noi_line("_rnd") << built_noi_line("_game_sound");

  auto board = std::make_unique<Board>();
  board->power_on();
  Session session(*board, RomSetIdentity{});
  Release loaded = Release::New;
  SetFailure failure;
  ASSERT_TRUE(open_set(session, SetRequest{archive}, SetSteps{}, loaded, failure)) << failure.log_line;
  const RomSetIdentity before = session.identity();

  Debugger debugger;
  session.attach_runner(&debugger);
  std::ostringstream out, err;
  DebugConsole console(session, debugger, out, err);
  int reloads = 0;
  const auto reload = [&](std::string& why) {
    ++reloads;
    SetFailure again;
    Release release = Release::New;
    // The rebuilt program is the other release's; the request may take either.
    if (open_set(session, SetRequest{archive, Release::New, true, SetOpening::chosen_archive}, SetSteps{}, release,
                 again)) {
      return true;
    }
    why = again.log_line;
    return false;
  };
  console.set_sources(archive, {}, reload, true);
  std::string error;
  ASSERT_TRUE(console.read_symbols(error)) << error;
  console.set_frame_limit(600);
  ASSERT_EQ(console.run("bp frame", error), CommandResult::ok) << error;
  ASSERT_EQ(console.run("bp game_sound", error), CommandResult::ok) << error;
  ASSERT_EQ(console.run("bpdisable 2", error), CommandResult::ok) << error;
  ASSERT_EQ(console.run("go", error), CommandResult::ok) << error;
  EXPECT_NE(out.str().find("(breakpoint 1)"), std::string::npos) << out.str();
  EXPECT_EQ(reloads, 0);

  // The rebuild: the other release's program, where frame now sits at rnd's old address and
  // game_sound is gone.
  fs::copy_file(kBuiltRoms / "vtrnkod.zip", archive, fs::copy_options::overwrite_existing);
  fs::last_write_time(archive, fs::last_write_time(archive) + std::chrono::seconds(10));
  std::string moved = built_noi_line("_rnd");
  moved.replace(0, std::string("DEF _rnd").size(), "DEF _frame");
  std::ofstream(dir / "dev.noi", std::ios::trunc) << moved;

  out.str("");
  ASSERT_EQ(console.run("go", error), CommandResult::ok) << error;
  EXPECT_EQ(reloads, 1);
  EXPECT_EQ(err.str(), "");
  EXPECT_FALSE(session.identity() == before);
  EXPECT_NE(out.str().find("reloaded dev.zip (1 breakpoints kept, game_sound not found)\n"), std::string::npos)
      << out.str();
  const unsigned long rnd = std::stoul(moved.substr(moved.rfind("0x") + 2), nullptr, 16);
  char rnd_address[8];
  std::snprintf(rnd_address, sizeof rnd_address, "%04lX", rnd);
  EXPECT_EQ(board->main_cpu.pc, rnd);
  EXPECT_NE(out.str().find("stop main PC=" + std::string(rnd_address) + " _frame frame "), std::string::npos) << out.str();
  EXPECT_FALSE(debugger.breakpoints()[1].enabled);

  // An unchanged archive is not opened again.
  ASSERT_EQ(console.run("go", error), CommandResult::ok) << error;
  EXPECT_EQ(reloads, 1);
}

}  // namespace
