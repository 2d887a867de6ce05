// DIP bytes and cheat writes into the board's work RAM.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

#include "board/board.h"
#include "session/session.h"
#include "game/cheats.h"
#include "ui/settings/settings.h"
#include "support/game_rows.h"

namespace {

namespace fs = std::filesystem;

// Checks how settings reach the emulated board: DIP bytes go to its two latches and cheat values
// to work RAM. The fixture gives a test its own powered-on Board, a Session built on it and a
// Settings object whose path lies in a temporary folder. Tests change settings_ or a local
// Settings, call the cheat and DIP functions, then read the latches or ram(). The cheat functions
// act only with cheats_enabled set, while DIP bytes are applied regardless. Some calls pass a null
// session, which must leave the board alone.
class CheatsAndDips : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = std::make_unique<Board>();
    board_->power_on();
    session_ = std::make_unique<Session>(*board_, RomSetIdentity{});
    // The process id in the folder name keeps test processes that run at the same time from
    // sharing a folder, which TearDown deletes whole.
    dir_ = fs::temp_directory_path() / ("vtrn_cheats_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    settings_.path = dir_ / "vtrnk.ini";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Takes an address as the game's CPU sees it; work RAM starts at 0xC000, so 0xC215 reads
  // work_ram[0x215]. A lower address would index before the array.
  uint8_t ram(uint16_t address) const { return board_->work_ram[address - 0xC000]; }
  // Members are destroyed in reverse order, so session_ goes before the board it was built on.
  std::unique_ptr<Board> board_;
  std::unique_ptr<Session> session_;
  fs::path dir_;
  Settings settings_;
};

struct DipCase {
  DipBank bank;
  uint8_t mask, value;
  uint8_t expected_a, expected_b;
};

// The cases build on one another, so their order matters. Bank A goes 0xFE, 0xBE, 0xB2, 0x92 as
// masks 0x40, 0x0C and 0x20 are cleared; bank B then goes 0xFF, 0x8F, 0x87 while A stays at 0x92.
TEST_F(CheatsAndDips, SetDipBitsChangesOnlyTheMaskedBitsAndStores) {
  const DipCase cases[] = {
      {DipBank::A, 0x40, 0x00, 0xBE, 0xFF},  // test mode on
      {DipBank::A, 0x0C, 0x00, 0xB2, 0xFF},  // free play
      {DipBank::A, 0x20, 0x00, 0x92, 0xFF},  // hard
      {DipBank::B, 0xF0, 0x80, 0x92, 0x8F},  // coin B: 3 coins / 1 credit
      {DipBank::B, 0x0F, 0x07, 0x92, 0x87},  // coin A: 4 coins / 1 credit
  };
  for (const DipCase& c : cases) {
    set_dip_bits(settings_, session_.get(), c.bank, c.mask, c.value);
    EXPECT_EQ(settings_.dip_a, c.expected_a);
    EXPECT_EQ(settings_.dip_b, c.expected_b);
    EXPECT_EQ(board_->dip_a, c.expected_a);
    EXPECT_EQ(board_->dip_b, c.expected_b);
  }
}

TEST_F(CheatsAndDips, BitSevenStaysAsReadAndNoBoardOnlyChangesSettings) {
  settings_.dip_a = 0x7E;
  // 0x7E with bit 0 set gives 0x7F, so the clear bit 7 is not forced back to 1. The null session
  // means the board's latch keeps its default.
  set_dip_bits(settings_, nullptr, DipBank::A, 0x01, 0x01);
  EXPECT_EQ(settings_.dip_a, 0x7F);
  EXPECT_EQ(board_->dip_a, kDefaultDipA);
}

struct CheatRow {
  void (*enable)(Settings&);
  std::vector<std::pair<uint16_t, uint8_t>> writes;
};

TEST_F(CheatsAndDips, EveryCheatRowWritesItsBytes) {
  const CheatRow rows[] = {
      {[](Settings& s) { cheat_flag(s, "InfiniteTime") = true; }, {{0xC344, 0x00}}},
      {[](Settings& s) { cheat_flag(s, "InfiniteEnergy") = true; }, {{0xC202, 0x0A}, {0xC203, 0x0A}}},
      {[](Settings& s) { cheat_flag(s, "InfinitePills") = true; }, {{0xC216, 0x01}}},
      {[](Settings& s) { cheat_flag(s, "InfiniteMoney") = true; }, {{0xC21F, 0x09}}},
      {[](Settings& s) { cheat_flag(s, "InfiniteGauntlet") = true; }, {{0xC23C, 0x09}}},
      {[](Settings& s) { cheat_flag(s, "InfiniteHelmet") = true; }, {{0xC23D, 0x09}}},
      {[](Settings& s) { cheat_flag(s, "InfiniteBoots") = true; }, {{0xC23B, 0x09}}},
      {[](Settings& s) { cheat_flag(s, "InfiniteSubPower") = true; }, {{0xC226, 0x01}, {0xC228, 0x99}}},
      {[](Settings& s) { cheat_flag(s, "AlwaysKey") = true; }, {{0xC215, 0x01}}},
      {[](Settings& s) { cheat_choice(s, "Sword") = 4; }, {{0xC21A, 4}}},
      {[](Settings& s) { cheat_choice(s, "BellCrystal") = 6; }, {{0xC213, 6}}},
      {[](Settings& s) { cheat_choice(s, "Shield") = 0; }, {{0xC221, 0}}},
      {[](Settings& s) { cheat_choice(s, "Armor") = 13; }, {{0xC223, 13}}},
      {[](Settings& s) { cheat_choice(s, "BootsSelect") = 19; }, {{0xC225, 19}}},
  };
  for (const CheatRow& row : rows) {
    board_->power_on();
    // 0x55 is not a value in the table, so each expected write shows up as a changed byte,
    // including those that write 0.
    std::memset(board_->work_ram, 0x55, sizeof board_->work_ram);
    // A fresh Settings for each row keeps an earlier row's cheat from adding writes to this one.
    Settings s;
    s.cheats_enabled = true;
    row.enable(s);
    apply_cheats(s, *session_);
    int changed = 0;
    // Counting changes over all 4096 bytes also catches a write to an address the row does not
    // list.
    for (uint16_t a = 0xC000; a < 0xD000; ++a) changed += ram(a) != 0x55 ? 1 : 0;
    int expected_changes = 0;
    for (const auto& [address, value] : row.writes) {
      EXPECT_EQ(ram(address), value) << std::hex << address;
      expected_changes += value != 0x55 ? 1 : 0;
    }
    EXPECT_EQ(changed, expected_changes);
  }
}

TEST_F(CheatsAndDips, OffSelectionsWriteNothing) {
  std::memset(board_->work_ram, 0x55, sizeof board_->work_ram);
  // Off has to be -1 because 0 is a real choice: Shield at 0 writes 0 to 0xC221.
  Settings s;  // every selection -1, every flag off
  s.cheats_enabled = true;
  apply_cheats(s, *session_);
  for (uint16_t a = 0xC000; a < 0xD000; ++a) ASSERT_EQ(ram(a), 0x55);
}

TEST_F(CheatsAndDips, PokeNowNeedsCheatsEnabledAndABoard) {
  poke_now(settings_, session_.get(), 0xC215, 0x01);
  EXPECT_EQ(ram(0xC215), 0x00);
  settings_.cheats_enabled = true;
  // With no session there is nothing to write to, and the call must simply return.
  poke_now(settings_, nullptr, 0xC215, 0x01);
  poke_now(settings_, session_.get(), 0xC227, 0x16);
  EXPECT_EQ(ram(0xC227), 0x16);
}

TEST_F(CheatsAndDips, StartUpAndResetMomentRestoresDipsAndCheats) {
  settings_.dip_a = 0xB2;
  settings_.dip_b = 0x8F;
  cheat_choice(settings_, "Armor") = 13;
  apply_dips_and_cheats(settings_, *session_);  // cheats disabled: DIP only
  EXPECT_EQ(board_->dip_a, 0xB2);
  EXPECT_EQ(board_->dip_b, 0x8F);
  EXPECT_EQ(ram(0xC223), 0x00);
  // The reset puts latch A back to 0xFE while settings_ still holds 0xB2, so the settings have to
  // be applied again after each reset.
  board_->reset();
  EXPECT_EQ(board_->dip_a, 0xFE);
  settings_.cheats_enabled = true;
  apply_dips_and_cheats(settings_, *session_);
  EXPECT_EQ(board_->dip_a, 0xB2);
  EXPECT_EQ(ram(0xC223), 13);
}

}  // namespace
