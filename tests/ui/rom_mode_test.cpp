// ROM mode switching from the menu and the saved mode applied at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>

#include "support/menu_fixture.h"
#include "ui/menus/commands.h"
#include "support/rom_set_writer.h"
#include "ui/menus/menu_ids.h"
#include "ui/romsets/rom_mode.h"
#include "support/game_rows.h"

namespace {

// Drives ROM set switching through menu commands and the start-up call, using two generated
// archives in the fixture's folder. The two sets differ in one program byte, so the first byte of
// the board's program ROM tells which one is loaded. Every test starts with the New set on the
// board, then compares the board with the play state, the settings and the dialogs shown. A value
// planted in work RAM tells a restarted board from one left running.
class RomMode : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    new_images_ = generated_rom_images(1);
    old_images_ = generated_rom_images(1);
    // XOR with a nonzero value changes the byte whatever it was, so first_program_byte() can tell
    // the sets apart.
    old_images_.program_rom[0] ^= 0x5A;  // the releases differ only in their first image
    write_rom_set_zip(dir_ / "vtrndk.zip", Release::New, new_images_);
    write_rom_set_zip(dir_ / "vtrnkod.zip", Release::Old, old_images_);
    std::string error;
    // Both archives must exist by now. This call fills only the board, not play_, and a failure
    // here keeps the test body from running.
    ASSERT_TRUE(load_rom_set(*board_, dir_ / "vtrndk.zip", Release::New, error)) << error;
  }
  uint8_t first_program_byte() const { return board_->program_rom[0]; }

  RomSetImages new_images_;
  RomSetImages old_images_;
};

TEST_F(RomMode, SwitchLoadsTheOtherSetAndReappliesDipsAndCheats) {
  play_.settings.dip_a = 0xF2;
  play_.settings.cheats_enabled = true;
  cheat_flag(play_.settings, "InfiniteMoney") = true;
  dispatch_command(play_, cmd::kRomOld);
  EXPECT_EQ(play_.loaded_release, Release::Old);
  EXPECT_EQ(play_.settings.rom_release, Release::Old);
  EXPECT_EQ(first_program_byte(), old_images_.program_rom[0]);
  // The DIP value was put only in the settings, so finding it on the board shows that the switch
  // copied it over.
  EXPECT_EQ(board_->dip_a, 0xF2);
  EXPECT_EQ(ram(0xC21F), 0x09);
  EXPECT_EQ(file_value("ROM", "Mode", -1), 1);
  EXPECT_TRUE(menu_.checks.checked(1202));
  EXPECT_FALSE(menu_.checks.checked(1201));
  EXPECT_TRUE(shown_dialogs().empty());
}

TEST_F(RomMode, ReloadKeepsTheModeAndRestartsTheBoard) {
  // work_ram[0x100] reads back as ram(0xC100). The release is the same before and after a reload,
  // so only this mark turning to 0 proves the restart.
  board_->work_ram[0x100] = 0x42;
  dispatch_command(play_, cmd::kRomReload);
  EXPECT_EQ(play_.loaded_release, Release::New);
  EXPECT_EQ(ram(0xC100), 0x00);
  EXPECT_EQ(file_value("ROM", "Mode", -1), 0);
}

TEST_F(RomMode, FailedSwitchKeepsTheRunningSetAndExplains) {
  std::filesystem::remove(dir_ / "vtrnkod.zip");
  board_->work_ram[0x100] = 0x42;
  dispatch_command(play_, cmd::kRomOld);
  EXPECT_EQ(play_.loaded_release, Release::New);
  EXPECT_EQ(play_.settings.rom_release, Release::New);
  // The mark survives, so a failed switch does not restart the running game.
  EXPECT_EQ(ram(0xC100), 0x42);
  EXPECT_EQ(first_program_byte(), new_images_.program_rom[0]);
  // Nothing is written on failure, so the mode that failed is not saved for the next start.
  EXPECT_FALSE(settings_file_exists());
  ASSERT_EQ(shown_dialogs().size(), 1u);
  const std::string path = (dir_ / "vtrnkod.zip").string();
  EXPECT_EQ(shown_dialogs()[0].caption, "ROM load failed");
  EXPECT_EQ(shown_dialogs()[0].text,
            path + "\n\nROM ZIP not found: " + path +
                "\n\nEach member's name, size and CRC-32 are checked.");
}

TEST_F(RomMode, SavedModeAtStartUp) {
  // Fixed on the command line: the loaded set is recorded, nothing is loaded.
  play_.settings.rom_release = Release::Old;
  // With the set locked, the saved Old gives way to the loaded New in the settings, and the
  // program byte stays New.
  apply_saved_rom_mode(play_, true);
  EXPECT_EQ(play_.settings.rom_release, Release::New);
  EXPECT_EQ(play_.loaded_release, Release::New);
  EXPECT_EQ(first_program_byte(), new_images_.program_rom[0]);
  // Same mode: nothing happens.
  board_->work_ram[0x100] = 0x42;
  // The call above left the setting at New, equal to the loaded release. The mark would be cleared
  // if the set were loaded again.
  apply_saved_rom_mode(play_, false);
  EXPECT_EQ(ram(0xC100), 0x42);
  // Another mode saved: it is loaded.
  play_.settings.rom_release = Release::Old;
  apply_saved_rom_mode(play_, false);
  EXPECT_EQ(play_.loaded_release, Release::Old);
  EXPECT_EQ(first_program_byte(), old_images_.program_rom[0]);
  EXPECT_TRUE(shown_dialogs().empty());
}

TEST_F(RomMode, SavedModeThatFailsKeepsTheLoadedSet) {
  std::filesystem::remove(dir_ / "vtrnkod.zip");
  play_.settings.rom_release = Release::Old;
  apply_saved_rom_mode(play_, false);
  EXPECT_EQ(play_.loaded_release, Release::New);
  // The setting falls back from Old to New, so it agrees with the set still running.
  EXPECT_EQ(play_.settings.rom_release, Release::New);
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_EQ(shown_dialogs()[0].caption, "ROM load failed");
  const std::string text = shown_dialogs()[0].text;
  EXPECT_NE(text.find("\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used."),
            std::string::npos);
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with the path.
  EXPECT_EQ(text.rfind((dir_ / "vtrnkod.zip").string(), 0), 0u);
}

// Standard output names the set that runs: a switch at start-up or from the menu adds the lines
// of the set that took over; a set kept (fixed, same mode, failed load) adds nothing.
TEST_F(RomMode, StandardOutputNamesTheSetThatRuns) {
  struct Case {
    const char* name;
    bool set_locked;
    Release saved;
    bool old_archive_present;
    int command;  // a menu command after start-up, 0 for none
    std::string expected;
  };
  const std::string old_path = (dir_ / "vtrnkod.zip").string();
  const std::vector<Case> cases = {
      {"saved old mode switches", false, Release::Old, true, 0,
       "  set: Korean Japan Old Ver. (saved ROM mode)\n  rom: " + old_path + "\n"},
      {"fixed on the command line", true, Release::Old, true, 0, ""},
      {"same mode", false, Release::New, true, 0, ""},
      {"saved mode fails to load", false, Release::Old, false, 0, ""},
      {"menu switch", true, Release::New, true, cmd::kRomOld,
       "  set: Korean Japan Old Ver. (ROM mode menu)\n  rom: " + old_path + "\n"},
      {"failed menu switch", true, Release::New, false, cmd::kRomOld, ""},
  };
  // The cases share one fixture, so each first restores the New set, both release fields and the
  // Old archive's presence. Otherwise the first case would leave Old loaded for the next.
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(load_rom_set(*board_, dir_ / "vtrndk.zip", Release::New, error)) << error;
    play_.loaded_release = Release::New;
    play_.settings.rom_release = c.saved;
    if (c.old_archive_present) {
      write_rom_set_zip(dir_ / "vtrnkod.zip", Release::Old, old_images_);
    } else {
      std::filesystem::remove(dir_ / "vtrnkod.zip");
    }
    std::ostringstream out;
    // rdbuf returns the previous buffer. It must be put back before out is destroyed, or std::cout
    // would write through a dangling pointer.
    std::streambuf* const kept = std::cout.rdbuf(out.rdbuf());
    apply_saved_rom_mode(play_, c.set_locked);
    // The lock covers only the saved mode: the "menu switch" case is locked at start-up and still
    // changes sets here.
    if (c.command != 0) dispatch_command(play_, c.command);
    std::cout.rdbuf(kept);
    EXPECT_EQ(out.str(), c.expected) << c.name;
  }
}

}  // namespace
