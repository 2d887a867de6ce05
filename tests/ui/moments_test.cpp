// When the front end writes DIP bytes and cheats, and the saved ROM mode at start-up (no window needed).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "ui/run/actions.h"
#include "ui/run/play_state.h"
#include "ui/romsets/rom_mode.h"
#include "romset/rom_set.h"
#include "session/session.h"
#include "support/rom_set_writer.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "support/game_rows.h"
#include "ui/run/frame_step.h"

namespace {

// These tests run the front end's start-up, frame and reset steps against a real Board and
// Session, with a FakeHost collecting the dialogs, so no window is needed. SetUp wires a Play to
// them and points its paths at a temporary directory. Each test changes the settings, the board or
// the loaded release, calls one front-end function, and then reads back board RAM, DIP bytes, the
// mute, the release or the recorded dialogs. The frame and reset tests cover the writing of
// cheats, and the remaining three the outcomes of applying a saved ROM mode.
class Moments : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = std::make_unique<Board>();
    board_->power_on();
    session_ = std::make_unique<Session>(*board_, RomSetIdentity{});
    play_ = std::make_unique<Play>();
    play_->session = session_.get();
    play_->exe_dir = dir_.path;
    play_->roms_dir = dir_.path;
    play_->settings.path = dir_ / "vtrnk.ini";
    play_->host = &host_;
  }
  const std::vector<ShownMessage>& dialogs() const { return host_.messages; }
  // Takes a CPU address of at least 0xC000 and turns it into an offset, so 0xC221 reads
  // work_ram[0x221].
  uint8_t ram(uint16_t address) const { return board_->work_ram[address - 0xC000]; }

  // Members are destroyed in reverse order: play_ holds plain pointers to session_ and host_, and
  // session_ was built on *board_, so each must be declared after what it uses.
  TempDir dir_;
  std::unique_ptr<Board> board_;
  std::unique_ptr<Session> session_;
  FakeHost host_;
  std::unique_ptr<Play> play_;
};

TEST_F(Moments, EveryEmulatedFrameEndsWithTheCheatsWritten) {
  Settings& s = play_->settings;
  s.cheats_enabled = true;
  cheat_flag(s, "InfiniteMoney") = true;
  // Choice 0 is a value to force, not "off": the 0x44 planted at 0xC221 has to become 0.
  cheat_choice(s, "Shield") = 0;
  board_->work_ram[0x221] = 0x44;
  emulate_frame(*play_, FrameMode::normal);
  EXPECT_EQ(ram(0xC21F), 0x09);
  EXPECT_EQ(ram(0xC221), 0x00);
  // Switched off: the RAM keeps its last value, nothing is forced any more.
  s.cheats_enabled = false;
  // A value other than the forced 0x09, so a further cheat write would show.
  board_->work_ram[0x21F] = 0x03;
  emulate_frame(*play_, FrameMode::normal);
  EXPECT_EQ(ram(0xC21F), 0x03);
}

// The reset button: DIPs and cheats written again from the settings; the host's mute, which only
// the sound switch changes, stays as it was.
TEST_F(Moments, ResetRestoresDipsCheatsAndKeepsTheMute) {
  Settings& s = play_->settings;
  s.dip_a = 0xBE;
  s.dip_b = 0x8F;
  s.sound_enabled = false;
  session_->set_host_mute(true);
  s.cheats_enabled = true;
  cheat_choice(s, "Armor") = 13;
  board_->work_ram[0x500] = 0x77;
  front_end_reset(*play_);
  EXPECT_EQ(board_->work_ram[0x500], 0x00);  // the board itself was reset
  EXPECT_EQ(board_->dip_a, 0xBE);
  EXPECT_EQ(board_->dip_b, 0x8F);
  EXPECT_TRUE(board_->host_mute);
  EXPECT_EQ(ram(0xC223), 13);
  s.cheats_enabled = false;
  s.sound_enabled = true;
  session_->set_host_mute(false);
  board_->work_ram[0x223] = 0;
  front_end_reset(*play_);
  EXPECT_EQ(ram(0xC223), 0);
  EXPECT_FALSE(board_->host_mute);
}

TEST_F(Moments, SavedRomModeLoadsTheOtherSet) {
  const RomSetImages images = generated_rom_images(7);
  // Both archives hold the same images, so the check rests on the recorded release, not on ROM
  // contents.
  write_rom_set_zip(dir_ / "vtrndk.zip", Release::New, images);
  write_rom_set_zip(dir_ / "vtrnkod.zip", Release::Old, images);
  std::string error;
  ASSERT_TRUE(load_rom_set(*board_, dir_ / "vtrndk.zip", Release::New, error)) << error;
  play_->loaded_release = Release::New;
  play_->settings.rom_release = Release::Old;
  apply_saved_rom_mode(*play_, false);
  EXPECT_EQ(play_->loaded_release, Release::Old);
  EXPECT_EQ(play_->settings.rom_release, Release::Old);
  EXPECT_TRUE(dialogs().empty());
}

TEST_F(Moments, LockedSetIsKeptAndRecorded) {
  play_->loaded_release = Release::Old;
  play_->settings.rom_release = Release::New;
  // No archive exists in the directory, so an attempted switch would fail with a dialog; the empty
  // list shows that none was tried.
  apply_saved_rom_mode(*play_, true);
  EXPECT_EQ(play_->loaded_release, Release::Old);
  EXPECT_EQ(play_->settings.rom_release, Release::Old);
  EXPECT_TRUE(dialogs().empty());
}

TEST_F(Moments, FailedSavedModeKeepsTheLoadedSetAndSaysSo) {
  play_->loaded_release = Release::New;
  play_->settings.rom_release = Release::Old;
  // A marker byte: it survives only if the failed load leaves the program ROM alone.
  board_->program_rom[0] = 0x3C;
  apply_saved_rom_mode(*play_, false);
  EXPECT_EQ(play_->loaded_release, Release::New);
  EXPECT_EQ(play_->settings.rom_release, Release::New);
  EXPECT_EQ(board_->program_rom[0], 0x3C);
  ASSERT_EQ(dialogs().size(), 1u);
  EXPECT_EQ(dialogs()[0].caption, "ROM load failed");
  const std::string& text = dialogs()[0].text;
  // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
  EXPECT_EQ(text.rfind((dir_ / "vtrnkod.zip").string() + "\n\n", 0), 0u) << text;
  const std::string tail = "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used.";
  // Without this check a shorter text would wrap the unsigned subtraction below.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
