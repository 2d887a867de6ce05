// Menu commands: their effect on the settings, the settings file, the board latches and RAM.
#include <gtest/gtest.h>

#include "support/menu_fixture.h"
#include "ui/menus/commands.h"
#include "debug/debugger.h"
#include "game/input_config.h"
#include "ui/menus/menu_ids.h"
#include "support/game_rows.h"

namespace {

using Commands = MenuFixture;

// Sends menu command ids through dispatch_command and checks what each one leaves behind. A
// command may change play_.settings, the check marks, the settings file, the board's DIP latches,
// its work RAM or the dialogs shown. DIP and cheat commands reach the board through play_.session,
// and cheat values are written only while the master switch is on. Expected values often build on
// the previous command in the same test, so the order of the dispatches matters.
TEST_F(Commands, ScanlineChoiceMovesTheCheckAndIsSaved) {
  dispatch_command(play_, cmd::kScanline25);
  EXPECT_EQ(play_.settings.scanline, 25);
  EXPECT_TRUE(menu_.checks.checked(1121));
  EXPECT_FALSE(menu_.checks.checked(1120));
  EXPECT_FALSE(menu_.checks.checked(1122));
  EXPECT_EQ(file_value("Display", "Scanline", -1), 25);
  dispatch_command(play_, cmd::kScanline50);
  EXPECT_EQ(file_value("Display", "Scanline", -1), 50);
  dispatch_command(play_, cmd::kScanlineOff);
  EXPECT_EQ(file_value("Display", "Scanline", -1), 0);
}

TEST_F(Commands, DisplayChoicesAreSaved) {
  // Item 1103 stores scale 3, and its check mark moves in the same call.
  dispatch_command(play_, 1103);
  EXPECT_EQ(file_value("Display", "Scale", -1), 3);
  EXPECT_TRUE(menu_.checks.checked(1103));
  dispatch_command(play_, cmd::kFilterBilinear);
  EXPECT_EQ(file_value("Display", "Filter", -1), 1);
  dispatch_command(play_, cmd::kFilterNearest);
  EXPECT_EQ(file_value("Display", "Filter", -1), 0);
}

// The item turns the waiting without focus on and off, moves its check mark and is saved at once.
TEST_F(Commands, PauseOnFocusLossTogglesItsCheckAndIsSaved) {
  EXPECT_FALSE(menu_.checks.checked(cmd::kPauseOnFocusLoss));
  // The same id is sent three times, so the expected state alternates from the unchecked start,
  // and both directions are tested.
  for (const bool on : {true, false, true}) {
    dispatch_command(play_, cmd::kPauseOnFocusLoss);
    EXPECT_EQ(play_.settings.pause_on_focus_loss, on);
    EXPECT_EQ(menu_.checks.checked(cmd::kPauseOnFocusLoss), on);
    EXPECT_EQ(file_value("States", "PauseOnFocusLoss", -1), on ? 1 : 0);
  }
}

// Developer mode switches the debug print port of the attached debugger and is saved at once.
TEST_F(Commands, DeveloperModeSwitchesThePrintPortAndIsSaved) {
  Debugger debugger;
  play_.debugger = &debugger;
  EXPECT_FALSE(menu_.checks.checked(cmd::kDeveloperMode));
  for (const bool on : {true, false, true}) {
    dispatch_command(play_, cmd::kDeveloperMode);
    EXPECT_EQ(play_.settings.developer_mode, on);
    EXPECT_EQ(debugger.print_port(), on);
    EXPECT_EQ(menu_.checks.checked(cmd::kDeveloperMode), on);
    EXPECT_EQ(file_value("States", "DeveloperMode", -1), on ? 1 : 0);
  }
  // The debugger is local to this test while play_ belongs to the fixture and outlives it, so the
  // pointer must be cleared before the local is destroyed.
  play_.debugger = nullptr;
}

TEST_F(Commands, CoinageOfSlotBTakesTheHighNibble) {
  // The code 8 goes into the high nibble only: 0xFF becomes 0x8F. The slot A choice below then
  // replaces the low nibble with 10, giving 0x8A, and the 8 stays.
  dispatch_command(play_, dip_item("vtrn_coin_b", "3코인 / 1크레딧"));
  EXPECT_EQ(play_.settings.dip_b, 0x8F);
  EXPECT_EQ(board_->dip_b, 0x8F);
  EXPECT_EQ(file_value("DIP", "SWB", -1), 0x8F);
  EXPECT_TRUE(menu_.checks.checked(1721));
  EXPECT_FALSE(menu_.checks.checked(1725));
  dispatch_command(play_, dip_item("vtrn_coin_a", "1코인 / 6크레딧"));  // code 10
  EXPECT_EQ(play_.settings.dip_b, 0x8A);
  EXPECT_TRUE(menu_.checks.checked(1714));
}

TEST_F(Commands, FreePlayThenDipDefaults) {
  // Free Play clears mask 0x0C, so 0xFE becomes 0xF2. Hard then clears 0x20, giving 0xD2. The
  // coinage choice after it changes only bank B, so bank A is still 0xD2 when it is checked.
  dispatch_command(play_, dip_item("vtrn_lives", "Free Play"));
  EXPECT_EQ(play_.settings.dip_a, 0xF2);
  EXPECT_EQ(board_->dip_a, 0xF2);
  EXPECT_EQ(file_value("DIP", "SWA", -1), 0xF2);
  EXPECT_TRUE(menu_.checks.checked(1763));
  dispatch_command(play_, dip_item("vtrn_difficulty", "Hard"));
  dispatch_command(play_, dip_item("vtrn_coin_a", "4코인 / 1크레딧"));
  EXPECT_EQ(play_.settings.dip_a, 0xD2);
  dispatch_command(play_, cmd::kDipDefaults);
  EXPECT_EQ(play_.settings.dip_a, 0xFE);
  EXPECT_EQ(play_.settings.dip_b, 0xFF);
  EXPECT_EQ(board_->dip_a, 0xFE);
  EXPECT_EQ(board_->dip_b, 0xFF);
  EXPECT_EQ(file_value("DIP", "SWA", -1), 0xFE);
  // The defaults also have to move the check marks back: 1780 and 1761 are the rows that set bit
  // 0x20 and both bits of 0x0C.
  EXPECT_TRUE(menu_.checks.checked(1780));
  EXPECT_TRUE(menu_.checks.checked(1761));
}

TEST_F(Commands, DipBitsEachTouchOnlyTheirMask) {
  struct Step {
    int id;
    uint8_t expected;
  };
  play_.settings.dip_a = 0x7E;  // bit 0x80 clear stays clear
  // Each step starts from the byte the last one left. For example 1760 turns 0x7D into 0x75 and
  // 1762 turns that into 0x79, changing only bits within 0x0C. The second half puts the bits back
  // in reverse, so the walk ends at 0x7E where it began.
  for (const Step& step : {Step{1741, 0x7F}, Step{1751, 0x7D}, Step{1760, 0x75}, Step{1762, 0x79},
                           Step{1771, 0x69}, Step{1781, 0x49}, Step{1791, 0x09}, Step{1790, 0x49},
                           Step{1780, 0x69}, Step{1770, 0x79}, Step{1761, 0x7D}, Step{1750, 0x7F},
                           Step{1740, 0x7E}}) {
    dispatch_command(play_, step.id);
    EXPECT_EQ(play_.settings.dip_a, step.expected) << step.id;
    EXPECT_EQ(board_->dip_a, step.expected) << step.id;
  }
}

TEST_F(Commands, GetKeyNowWritesOnlyWithCheatsEnabledAndIsNotRemembered) {
  board_->work_ram[0x215] = 0x00;
  dispatch_command(play_, cmd::kGetKeyNow);
  EXPECT_EQ(ram(0xC215), 0x00);
  EXPECT_FALSE(settings_file_exists());
  // The switch is set directly, not through its menu command, so nothing has been saved and the
  // file check below still tests the key command alone.
  play_.settings.cheats_enabled = true;
  dispatch_command(play_, cmd::kGetKeyNow);
  EXPECT_EQ(ram(0xC215), 0x01);
  EXPECT_FALSE(settings_file_exists());
  // The four sub-power items are consecutive ids, and item k writes 0x14 + k to 0xC227, so k = 2
  // gives 0x16.
  for (int k = 0; k < 4; ++k) {
    dispatch_command(play_, cmd::kSubPowerFirst + k);
    EXPECT_EQ(ram(0xC227), 0x14 + k);
  }
}

TEST_F(Commands, CheatFlagWithMasterOffIsSavedButWritesNothing) {
  // The cheat writes 0 to this byte, so it starts at a nonzero value; otherwise a write made with
  // the master switch off would go unnoticed.
  board_->work_ram[0x344] = 0x33;
  dispatch_command(play_, 1502);  // "무한 시간"
  EXPECT_TRUE(cheat_flag(play_.settings, "InfiniteTime"));
  EXPECT_EQ(file_value("Cheat", "InfiniteTime", -1), 1);
  EXPECT_EQ(ram(0xC344), 0x33);
  EXPECT_TRUE(menu_.checks.checked(1502));
  dispatch_command(play_, cmd::kCheatsEnabled);  // turning the master switch on writes at once
  EXPECT_EQ(file_value("Cheat", "Enabled", -1), 1);
  EXPECT_EQ(ram(0xC344), 0x00);
  dispatch_command(play_, 1502);
  EXPECT_FALSE(cheat_flag(play_.settings, "InfiniteTime"));
  EXPECT_EQ(file_value("Cheat", "InfiniteTime", -1), 0);
}

TEST_F(Commands, ArmorChosenWhileOffIsWrittenWhenCheatsAreEnabled) {
  // The choice is stored and saved although cheats are off, and RAM stays untouched until the
  // master switch applies the stored value.
  dispatch_command(play_, 1564);  // "Heavy" = 13
  EXPECT_EQ(cheat_choice(play_.settings, "Armor"), 13);
  EXPECT_EQ(file_value("Cheat", "Armor", 0), 13);
  EXPECT_EQ(ram(0xC223), 0x00);
  dispatch_command(play_, cmd::kCheatsEnabled);
  EXPECT_EQ(ram(0xC223), 13);
}

TEST_F(Commands, SelectionsSetTheirValuesAndOffStopsForcing) {
  play_.settings.cheats_enabled = true;
  struct Pick {
    int id;
    uint16_t address;
    int value;
  };
  for (const Pick& p : {Pick{1533, 0xC21A, 3}, Pick{1542, 0xC213, 6}, Pick{1551, 0xC221, 0},
                        Pick{1555, 0xC221, 10}, Pick{1562, 0xC223, 11}, Pick{1571, 0xC225, 0},
                        Pick{1574, 0xC225, 18}}) {
    // 0x77 is none of the picked values, so even a pick of 0, such as item 1551, shows as a write.
    board_->work_ram[p.address - 0xC000] = 0x77;
    dispatch_command(play_, p.id);
    EXPECT_EQ(ram(p.address), p.value) << p.id;
    EXPECT_TRUE(menu_.checks.checked(p.id)) << p.id;
  }
  // Selection 0, row 0 is the Off row of Sword. It stores -1, which means no write, unlike 0,
  // which is a value to force.
  dispatch_command(play_, cmd::cheat_selection_id(0, 0));
  EXPECT_EQ(cheat_choice(play_.settings, "Sword"), -1);
  EXPECT_EQ(file_value("Cheat", "Sword", 0), -1);
  board_->work_ram[0x21A] = 0x02;  // the game changes it; nothing forces it back
  // Item 1505 turns on infinite money, which makes the cheats be written again. The 0x09 at 0xC21F
  // proves that this happened, so the 0x02 left at 0xC21A shows that Sword is no longer forced.
  dispatch_command(play_, 1505);
  EXPECT_EQ(ram(0xC21A), 0x02);
  EXPECT_EQ(ram(0xC21F), 0x09);
}

TEST_F(Commands, TwoPendingCommandsOnlyTheSecondRuns) {
  // There is one pending slot, so the second post replaces the first and the pause is lost. The
  // exchange takes the id and leaves 0, meaning nothing is waiting, so a command cannot run twice.
  post_command(play_, cmd::kPause);
  post_command(play_, cmd::kScanline25);
  const int32_t id = play_.pending_command.exchange(0);
  dispatch_command(play_, id);
  EXPECT_FALSE(play_.paused);
  EXPECT_EQ(play_.settings.scanline, 25);
  EXPECT_EQ(play_.pending_command.load(), 0);
}

TEST_F(Commands, QuitEndsTheLoop) {
  dispatch_command(play_, cmd::kQuit);
  EXPECT_FALSE(play_.running);
}

TEST_F(Commands, InputDefaultsAreRestoredSavedAndAnnounced) {
  play_.settings.input.keys[kP1Button1] = 'q';
  play_.settings.input.pad_bindings[kP1Left][0] = {0, kBindButton, 3};
  play_.settings.input.deadzone = 20000;
  dispatch_command(play_, cmd::kInputDefaults);
  EXPECT_EQ(play_.settings.input.keys[kP1Button1], 'z');
  EXPECT_FALSE(binding_configured(play_.settings.input.pad_bindings[kP1Left][0]));
  // Restoring the defaults resets the keys and removes pad bindings but keeps the player's dead
  // zone.
  EXPECT_EQ(play_.settings.input.deadzone, 20000);
  EXPECT_EQ(file_value("Input", "P1Button1", 0), 'z');
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_EQ(shown_dialogs()[0].caption, "입력 설정");
  EXPECT_EQ(shown_dialogs()[0].text, "키보드/게임패드 설정을 기본값으로 복원했습니다.");
}

TEST_F(Commands, AboutBoxText) {
  dispatch_command(play_, cmd::kAbout);
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_EQ(shown_dialogs()[0].caption, "프로그램 정보");
  EXPECT_EQ(shown_dialogs()[0].text,
            "Veltrona Korean  v1.0\n\n\nF2 리셋 / P 일시정지 / M 사운드 / F11 전체화면 / F12 "
            "스크린샷\n\nSDL 2.0 Software / OpenGL Renderer\n\n\nOrvane System 2 보드 전용 "
            "독립 구현");
  EXPECT_FALSE(settings_file_exists());
}

TEST_F(Commands, UnknownIdsDoNothing) {
  // An id that is not a command must be ignored altogether: no save, no dialog and no quit. This
  // includes 0, the value of an empty pending slot.
  for (int id : {0, 999, 1005, 1100, 1108, 1204, 1511, 1525, 1536, 1715, 1735, 1801, 1903}) {
    dispatch_command(play_, id);
  }
  EXPECT_TRUE(play_.running);
  EXPECT_FALSE(settings_file_exists());
  EXPECT_TRUE(shown_dialogs().empty());
}

TEST_F(Commands, WithoutBoardOnlyTheSettingsChange) {
  // Only the session is taken away. The fixture's board still exists, so the checks below can show
  // that it was not touched.
  play_.session = nullptr;
  play_.settings.cheats_enabled = true;
  dispatch_command(play_, dip_item("vtrn_lives", "Free Play"));
  dispatch_command(play_, cmd::kDipDefaults);
  dispatch_command(play_, cmd::kGetKeyNow);
  dispatch_command(play_, 1505);
  EXPECT_EQ(play_.settings.dip_a, 0xFE);
  // The flag changes in the settings, but with cheats enabled and no session the byte at 0xC21F
  // stays 0.
  EXPECT_TRUE(cheat_flag(play_.settings, "InfiniteMoney"));
  EXPECT_EQ(board_->dip_a, 0xFE);
  EXPECT_EQ(ram(0xC21F), 0x00);
}

}  // namespace
