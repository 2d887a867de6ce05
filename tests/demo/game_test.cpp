// Sky Patrol, driven like a player would through the board's inputs: coins and credits, starts,
// the ship moving and firing, hits the game takes from the collision hardware, sound commands
// reaching the tone generators, and the DIP switches changing what the DIP menu says.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/board_internal.h"
#include "demo_board.h"

namespace {

// Work RAM the game keeps (see roms-src/game/game.h).
constexpr uint16_t kCredits = 0xC010;
constexpr uint16_t kLivesP1 = 0xC013;
constexpr uint16_t kEnemyHits = 0xC080;
constexpr uint16_t kPlayerLost = 0xC082;
constexpr uint16_t kMode = 0xC085;
constexpr uint16_t kPlayerX = 0xC086;
constexpr uint16_t kBombsUsed = 0xC088;
constexpr uint16_t kLastSound = 0xC089;
constexpr uint8_t kModeTitle = 1;
constexpr uint8_t kModeAttract = 2;
constexpr uint8_t kModePlay = 3;

constexpr uint8_t kCoin1 = 0x01;
constexpr uint8_t kStart1 = 0x10;
constexpr uint8_t kLeft = 0x80;
constexpr uint8_t kRight = 0x40;
constexpr uint8_t kButton1 = 0x04;
constexpr uint8_t kButton2 = 0x02;

constexpr int kPlayerSlot = 16;
constexpr int kIntroFrames = 130;   // "PLAYER 1 / STAGE 1" before the ship answers the controls

uint16_t sprite_x(const Board& b, int slot) {
  return static_cast<uint16_t>((b.sprite_ram[16 * slot + 2] | (b.sprite_ram[16 * slot + 3] << 8)) & 0x1FF);
}

// Boots to the title screen, inserts a coin and starts a one-player game.
void start_game(DemoBoard& demo) {
  demo.run(60);
  demo.tap_system(kCoin1);
  demo.tap_system(kStart1);
  demo.run(kIntroFrames);
  ASSERT_EQ(demo.ram(kMode), kModePlay);
}

struct VariantCase {
  const char* archive;
  Release release;
  const char* shown;
};

class TitleScreen : public ::testing::TestWithParam<VariantCase> {};

TEST_P(TitleScreen, NamesTheRunningVariant) {
  DemoBoard demo(GetParam().archive, GetParam().release);
  demo.run(60);
  EXPECT_EQ(demo.ram(kMode), kModeTitle);
  EXPECT_NE(demo.fg_row(12).find(GetParam().shown), std::string::npos) << demo.fg_row(12);
  EXPECT_NE(demo.fg_row(16).find("INSERT COIN"), std::string::npos) << demo.fg_row(16);
}

INSTANTIATE_TEST_SUITE_P(Variants, TitleScreen,
                         ::testing::Values(VariantCase{"vtrndk.zip", Release::New, "KOREAN JAPAN NEW VER."},
                                           VariantCase{"vtrnkod.zip", Release::Old, "KOREAN JAPAN OLD VER."}));

TEST(SkyPatrol, AttractRunFollowsTheTitleWithoutCoins) {
  DemoBoard demo("vtrndk.zip");
  demo.run(500);
  EXPECT_EQ(demo.ram(kMode), kModeAttract);
  EXPECT_NE(demo.fg_row(27).find("CREDIT 00"), std::string::npos) << demo.fg_row(27);
}

TEST(SkyPatrol, CoinsBecomeCreditsAndStartTakesOne) {
  DemoBoard demo("vtrndk.zip");
  demo.run(60);
  demo.tap_system(kCoin1);
  demo.tap_system(kCoin1);
  EXPECT_EQ(demo.ram(kCredits), 2);
  EXPECT_EQ(demo.ram(kLastSound), 0x01);
  demo.run(2);
  EXPECT_NE(demo.fg_row(27).find("CREDIT 02"), std::string::npos) << demo.fg_row(27);
  EXPECT_NE(demo.fg_row(16).find("PUSH 1 OR 2 PLAYER START"), std::string::npos) << demo.fg_row(16);
  demo.tap_system(kStart1);
  EXPECT_EQ(demo.ram(kMode), kModePlay);
  EXPECT_EQ(demo.ram(kCredits), 1);
}

TEST(SkyPatrol, StartWithoutCreditDoesNothing) {
  DemoBoard demo("vtrndk.zip");
  demo.run(60);
  demo.tap_system(kStart1);
  EXPECT_EQ(demo.ram(kMode), kModeTitle);
}

TEST(SkyPatrol, ShipMovesInSpriteRamAndOnScreen) {
  DemoBoard demo("vtrndk.zip");
  start_game(demo);
  const Board& b = *demo.board;
  const uint16_t x0 = sprite_x(b, kPlayerSlot);
  const int top = b.sprite_ram[16 * kPlayerSlot];
  const uint32_t body = demo.colour_of_entry(16 * kPlayerSlot + 1);
  const double seen0 = demo.mean_x_of(body, top + 1, top + 16);
  ASSERT_GE(seen0, 0.0) << "the ship is not on screen";
  // 2 pixels a frame while held: the sprite position counts 2 units per pixel.
  demo.run(20, {static_cast<uint8_t>(~kRight), 0xFF, 0xFF});
  demo.run(3);
  const uint16_t x1 = sprite_x(b, kPlayerSlot);
  EXPECT_GE(x1, x0 + 4 * 18);
  EXPECT_LE(x1, x0 + 4 * 20);
  EXPECT_EQ(x1, 2 * demo.ram(kPlayerX) - 14);
  const double seen1 = demo.mean_x_of(body, top + 1, top + 16);
  EXPECT_NEAR(seen1 - seen0, (x1 - x0) / 2.0, 0.5) << "the picture follows the sprite";
  demo.run(10, {static_cast<uint8_t>(~kLeft), 0xFF, 0xFF});
  demo.run(3);
  const uint16_t x2 = sprite_x(b, kPlayerSlot);
  EXPECT_LT(x2, x1);
  EXPECT_GE(x2, x1 - 4 * 10);
  EXPECT_NEAR(demo.mean_x_of(body, top + 1, top + 16) - seen1, (x2 - x1) / 2.0, 0.5);
}

TEST(SkyPatrol, FireButtonLaunchesAShotWithItsSound) {
  DemoBoard demo("vtrndk.zip");
  start_game(demo);
  demo.run(1, {static_cast<uint8_t>(~kButton1), 0xFF, 0xFF});
  demo.run(2);
  const Board& b = *demo.board;
  bool shot_visible = false;
  for (int slot = 9; slot < 15; ++slot) shot_visible |= b.sprite_ram[16 * slot] < 0xE0;
  EXPECT_TRUE(shot_visible);
  EXPECT_EQ(demo.ram(kLastSound), 0x02);
}

TEST(SkyPatrol, BombButtonClearsTheScreenWithAFlash) {
  DemoBoard demo("vtrndk.zip");
  start_game(demo);
  demo.run(1, {static_cast<uint8_t>(~kButton2), 0xFF, 0xFF});
  demo.run(1);
  EXPECT_EQ(demo.ram(kBombsUsed), 1);
  EXPECT_NE(demo.board->palette_ram[0], 0) << "the backdrop flashes";
  EXPECT_NE(demo.fg_row(27).find("BOMBS 2"), std::string::npos) << demo.fg_row(27);
  demo.run(20);
  EXPECT_EQ(demo.board->palette_ram[0], 0x01) << "and fades back to the stage colour";
}

// Flying into the rock wall is a sprite-over-background hit from the collision hardware; with a
// priority PROM that reports no background hits, the same flight is harmless.
TEST(SkyPatrol, WallHitComesFromTheCollisionHardware) {
  for (bool prom_reports : {true, false}) {
    DemoBoard demo("vtrndk.zip");
    if (!prom_reports) {
      for (uint8_t& p : demo.board->priority_prom) p |= 0x04;
    }
    start_game(demo);
    demo.run(90, {static_cast<uint8_t>(~kLeft), 0xFF, 0xFF});
    EXPECT_EQ(demo.ram(kPlayerLost), prom_reports ? 1 : 0) << "PROM reports hits: " << prom_reports;
  }
}

// Shots destroy enemies through the sprite collision window; if the window never reports a hit,
// nothing is destroyed.
TEST(SkyPatrol, EnemiesAreHitThroughTheSpriteCollisionWindow) {
  for (bool window_works : {true, false}) {
    DemoBoard demo("vtrndk.zip");
    if (!window_works) {
      demo.board->main_cpu.read = [](void* user, uint16_t address) -> uint8_t {
        if (address >= 0xF800 && address < 0xFC00) return 0x7E;
        return board_memory_read(user, address);
      };
    }
    start_game(demo);
    uint16_t hits = 0;
    for (int f = 0; f < 1500 && hits == 0; ++f) {
      demo.run(1, {static_cast<uint8_t>(~kButton1), 0xFF, 0xFF});
      demo.run(1);
      hits = static_cast<uint16_t>(demo.ram(kEnemyHits) | (demo.ram(kEnemyHits + 1) << 8));
    }
    if (window_works) {
      EXPECT_GT(hits, 0);
      EXPECT_NE(demo.fg_row(1).substr(1, 6), "000000") << demo.fg_row(1);
    } else {
      EXPECT_EQ(hits, 0);
    }
  }
}

// Bonus ship: with the score just under 30,000, the next enemy destroyed gives a ship when the
// bonus switch says 30000/100000/200000, and none when it says 50000/150000/250000.
TEST(SkyPatrol, BonusSwitchSetsTheFirstExtraShip) {
  for (bool early_bonus : {true, false}) {
    DemoBoard demo("vtrndk.zip", Release::New, early_bonus ? 0xFE : 0xEE);
    start_game(demo);
    demo.board->work_ram[0x19] = 2995 & 0xFF;   // score of player 1, in tens
    demo.board->work_ram[0x1A] = 2995 >> 8;
    ASSERT_EQ(demo.ram(kLivesP1), 4);
    uint16_t hits = 0;
    for (int f = 0; f < 1500 && hits == 0; ++f) {
      demo.run(1, {static_cast<uint8_t>(~kButton1), 0xFF, 0xFF});
      demo.run(1);
      hits = static_cast<uint16_t>(demo.ram(kEnemyHits) | (demo.ram(kEnemyHits + 1) << 8));
    }
    ASSERT_GT(hits, 0);
    ASSERT_EQ(demo.ram(kPlayerLost), 0) << "the ship survived until the first hit";
    EXPECT_EQ(demo.ram(kLivesP1), early_bonus ? 5 : 4) << "early bonus " << early_bonus;
  }
}

// The test screen's sound test sends command 0x21: tone 0 of the 4 MHz chip at period 256,
// 4,000,000 / (32 x 256) = 488.28 Hz, at full volume +-1,800.
TEST(SkyPatrol, SoundTestTonePlaysAtItsPitch) {
  DemoBoard demo("vtrndk.zip", Release::New, 0xBE);
  demo.run(30);
  ASSERT_NE(demo.fg_row(0).find("TEST MODE"), std::string::npos) << demo.fg_row(0);
  demo.run(2, {static_cast<uint8_t>(~kButton1), 0xFF, 0xFF});
  demo.run(3);
  int crossings = 0;
  size_t count = 0;
  int16_t peak = 0;
  int16_t last = 0;
  size_t settled = 0;
  for (int f = 0; f < 6; ++f) {
    demo.run(1);
    for (int16_t s : demo.board->samples) {
      if (last != 0 && (s > 0) != (last > 0)) ++crossings;
      if (s != 0) last = s;
      peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
      settled += std::abs(s) == 1800;
    }
    count += demo.board->samples.size();
  }
  // A band-limited square wave of one 4 MHz chip tone at full level: settled at +-1800 between
  // its edges, which overshoot by no more than the low-pass kernel's ringing.
  EXPECT_GT(settled, count / 3);
  EXPECT_LE(peak, 1800 * 6 / 5);
  const double hz = crossings / 2.0 / (static_cast<double>(count) / 48000.0);
  EXPECT_NEAR(hz, 488.28, 8.0);
}

struct DipCase {
  const char* name;
  uint8_t dip_a;
  uint8_t dip_b;
  int coins;
  int credits;         // after the coins
  int lives;           // after a start, -1: not started
  const char* row27;   // on the title screen after the coins
};

class DipSwitch : public ::testing::TestWithParam<DipCase> {};

TEST_P(DipSwitch, ChangesWhatTheMenuSays) {
  const DipCase& c = GetParam();
  DemoBoard demo("vtrndk.zip", Release::New, c.dip_a, c.dip_b);
  demo.run(60);
  for (int i = 0; i < c.coins; ++i) demo.tap_system(kCoin1);
  EXPECT_EQ(demo.ram(kCredits), c.credits);
  demo.run(2);
  EXPECT_NE(demo.fg_row(27).find(c.row27), std::string::npos) << demo.fg_row(27);
  if (c.lives >= 0) {
    demo.tap_system(kStart1);
    EXPECT_EQ(demo.ram(kMode), kModePlay);
    EXPECT_EQ(demo.ram(kLivesP1), c.lives);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, DipSwitch,
    ::testing::Values(DipCase{"FourLivesByDefault", 0xFE, 0xFF, 1, 1, 4, "CREDIT 01"},
                      DipCase{"ThreeLives", 0xF6, 0xFF, 1, 1, 3, "CREDIT 01"},
                      DipCase{"FiveLives", 0xFA, 0xFF, 1, 1, 5, "CREDIT 01"},
                      DipCase{"FreePlayStartsWithoutCoins", 0xF2, 0xFF, 0, 0, 3, "FREE PLAY"},
                      DipCase{"OneCoinTwoCredits", 0xFE, 0xFE, 1, 2, -1, "CREDIT 02"},
                      DipCase{"TwoCoinsOneCredit", 0xFE, 0xF9, 1, 0, -1, "CREDIT 00"},
                      DipCase{"TwoCoinsOneCreditSecondCoin", 0xFE, 0xF9, 2, 1, -1, "CREDIT 01"}),
    [](const ::testing::TestParamInfo<DipCase>& p) { return p.param.name; });

struct TitleDipCase {
  const char* name;
  uint8_t dip_a;
  int row;
  const char* shown;
};

class TitleDip : public ::testing::TestWithParam<TitleDipCase> {};

TEST_P(TitleDip, TitleShowsTheSetting) {
  DemoBoard demo("vtrndk.zip", Release::New, GetParam().dip_a);
  demo.run(60);
  EXPECT_NE(demo.fg_row(GetParam().row).find(GetParam().shown), std::string::npos)
      << demo.fg_row(GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, TitleDip,
    ::testing::Values(TitleDipCase{"BonusEasy", 0xFE, 19, "BONUS 30000 100000 200000"},
                      TitleDipCase{"BonusHard", 0xEE, 19, "BONUS 50000 150000 250000"},
                      TitleDipCase{"Easy", 0xFE, 21, "DIFFICULTY  EASY"},
                      TitleDipCase{"Hard", 0xDE, 21, "DIFFICULTY  HARD"}),
    [](const ::testing::TestParamInfo<TitleDipCase>& p) { return p.param.name; });

// Demo sounds: the title tune plays on the 2 MHz chip while the game waits for coins, unless the
// switch is off; a coin always sounds.
TEST(SkyPatrol, DemoSoundSwitchSilencesTheAttractCycle) {
  for (bool demo_sound : {true, false}) {
    DemoBoard demo("vtrndk.zip", Release::New, demo_sound ? 0xFE : 0xFC);
    demo.run(60);
    bool any = false;
    for (int16_t s : demo.board->samples) any |= s != 0;
    EXPECT_EQ(any, demo_sound);
    EXPECT_EQ(demo.board->psg_a.attenuation[0] < 15, demo_sound) << "melody voice";
    demo.run(1, {0xFF, 0xFF, 0xFE});
    demo.run(4);
    any = false;
    for (int16_t s : demo.board->samples) any |= s != 0;
    EXPECT_TRUE(any) << "coin sound, demo sound " << demo_sound;
    EXPECT_LT(demo.board->psg_b.attenuation[1], 15) << "coin effect on the 4 MHz chip";
  }
}

TEST(SkyPatrol, DipChangeTakesEffectWithoutReset) {
  DemoBoard demo("vtrndk.zip");
  demo.run(60);
  demo.board->set_dip_switches(0xFE, 0xFB);   // coin A: 1 coin 5 credits
  demo.tap_system(kCoin1);
  EXPECT_EQ(demo.ram(kCredits), 5);
  demo.board->set_dip_switches(0xBE, 0xFF);   // test mode on: the test screen shows at once
  demo.run(20);
  EXPECT_NE(demo.fg_row(0).find("TEST MODE"), std::string::npos) << demo.fg_row(0);
  EXPECT_NE(demo.fg_row(4).find("LIVES"), std::string::npos) << demo.fg_row(4);
  EXPECT_NE(demo.fg_row(4).find("4"), std::string::npos) << demo.fg_row(4);
  demo.board->set_dip_switches(0xBA, 0xFF);   // five lives, seen live on the test screen
  demo.run(10);
  EXPECT_NE(demo.fg_row(4).find("5"), std::string::npos) << demo.fg_row(4);
  demo.board->set_dip_switches(0xFE, 0xFF);   // test mode off: back to the game
  demo.run(60);
  EXPECT_EQ(demo.ram(kMode), kModeTitle);
}

// Cocktail cabinet: the second player's turn flips the screen.
TEST(SkyPatrol, CocktailFlipsTheScreenForPlayerTwo) {
  DemoBoard demo("vtrndk.zip", Release::New, 0xFF);   // cocktail
  demo.run(60);
  demo.tap_system(kCoin1);
  demo.tap_system(kCoin1);
  demo.tap_system(0x20);   // start 2
  demo.run(kIntroFrames);
  EXPECT_EQ(demo.board->video_mode & 0x80, 0) << "player 1 plays upright";
  // Player 1 flies into the wall until the ship is lost; player 2 then plays flipped.
  demo.run(200, {static_cast<uint8_t>(~kLeft), 0xFF, 0xFF});
  EXPECT_EQ(demo.ram(kPlayerLost), 1);
  demo.run(20);
  EXPECT_EQ(demo.board->video_mode & 0x80, 0x80);
  EXPECT_EQ(demo.ram(0xC012), 1) << "current player";
}

}  // namespace
