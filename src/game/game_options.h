// The game's own settings as the "게임 설정" (DIP switches) and "치트" menus offer them: which
// setting each one changes, its Korean title and its choices with their command ids, Korean labels
// and values, in menu order. Plain tables with no platform in them: the command table, the menu
// tree and the libretro core's options all read these.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "board/release.h"
#include "game/cheats.h"
#include "ui/menus/menu_ids.h"
#include "ui/settings/settings.h"

// The setting (or loop state) a menu item reflects with its check mark.
enum class Setting : uint8_t {
  None,  // never checked
  Paused,
  Scale,
  Fullscreen,
  Renderer,
  Filter,
  Scanline,
  LoadedRelease,
  Sound,
  Rewind,
  PauseOnFocusLoss,
  RunAhead,
  StateSlot,
  CheatsEnabled,
  InfiniteTime,
  InfiniteEnergy,
  InfinitePills,
  InfiniteMoney,
  InfiniteGauntlet,
  InfiniteHelmet,
  InfiniteBoots,
  InfiniteSubPower,
  AlwaysKey,
  Sword,
  BellCrystal,
  Shield,
  Armor,
  Boots,
  CoinA,
  CoinB,
  Cabinet,
  DemoSound,
  Lives,
  Bonus,
  Difficulty,
  TestMode,
  FastForward,  // the menu's fast-forward toggle
};

// One choice of a setting: the command id of its menu item, its Korean label (UTF-8) and value.
struct SettingChoice {
  int id = 0;
  const char* label = "";
  int value = 0;
};

// A setting with a list of choices (one popup of the menu).
struct GameSetting {
  Setting setting = Setting::None;
  const char* title = "";  // Korean (UTF-8)
  std::span<const SettingChoice> choices;
};

// An on/off cheat (one item of the cheat menu with a check mark).
struct CheatFlag {
  int id = 0;
  const char* label = "";
  Setting setting = Setting::None;
};

// Number of coinage choices per coin slot.
inline constexpr int kCoinageCount = 15;
// Menu labels of the coinage choices, by item offset (ids 1700 + k and 1720 + k).
inline constexpr std::array<const char*, kCoinageCount> kCoinageLabels = {
    "4코인 / 1크레딧",        "3코인 / 1크레딧",        "2코인 / 1크레딧",
    "2코인 / 1크레딧 (5/3, 6/4)", "2코인 / 1크레딧 (4/3)", "1코인 / 1크레딧",
    "1코인 / 1크레딧 (2/3)",  "1코인 / 1크레딧 (4/5)",  "1코인 / 1크레딧 (5/6)",
    "2코인 / 3크레딧",        "1코인 / 2크레딧",        "1코인 / 3크레딧",
    "1코인 / 4크레딧",        "1코인 / 5크레딧",        "1코인 / 6크레딧"};
// The 4-bit DIP coinage code of each choice, by item offset (code 0 has no item).
inline constexpr std::array<uint8_t, kCoinageCount> kCoinageCodes = {7,  8, 9, 5,  4,  15, 1, 2,
                                                                     3,  6, 14, 13, 12, 11, 10};

namespace game_options_detail {

constexpr std::array<SettingChoice, kCoinageCount> coinage_choices(int first_id) {
  std::array<SettingChoice, kCoinageCount> choices{};
  for (int k = 0; k < kCoinageCount; ++k) {
    const auto at = static_cast<std::size_t>(k);
    choices[at] = SettingChoice{first_id + k, kCoinageLabels[at], kCoinageCodes[at]};
  }
  return choices;
}

inline constexpr auto kCoinA = coinage_choices(cmd::kCoinAFirst);
inline constexpr auto kCoinB = coinage_choices(cmd::kCoinBFirst);
inline constexpr SettingChoice kCabinet[] = {{cmd::kCabinetUpright, "업라이트", 0x00},
                                             {cmd::kCabinetCocktail, "칵테일", 0x01}};
inline constexpr SettingChoice kDemoSound[] = {{cmd::kDemoSoundOn, "켜기", 0x02}, {cmd::kDemoSoundOff, "끄기", 0x00}};
inline constexpr SettingChoice kLives[] = {{cmd::kLives3, "3", 0x04},
                                           {cmd::kLives4, "4", 0x0C},
                                           {cmd::kLives5, "5", 0x08},
                                           {cmd::kFreePlay, "Free Play", 0x00}};
inline constexpr SettingChoice kBonus[] = {{cmd::kBonusLow, "30000 / 100000 / 200000", 0x10},
                                           {cmd::kBonusHigh, "50000 / 150000 / 250000", 0x00}};
inline constexpr SettingChoice kDifficulty[] = {{cmd::kDifficultyEasy, "Easy", 0x20},
                                                {cmd::kDifficultyHard, "Hard", 0x00}};
inline constexpr SettingChoice kTestMode[] = {{cmd::kTestModeOff, "끄기", 0x40}, {cmd::kTestModeOn, "켜기", 0x00}};

inline constexpr SettingChoice kSword[] = {{cmd::kSwordOff, "사용 안 함", -1},    {cmd::kSwordOff + 1, "그라디우스 검", 1},
                                           {cmd::kSwordOff + 2, "브로드 검", 2},  {cmd::kSwordOff + 3, "거대한 검", 3},
                                           {cmd::kSwordOff + 4, "엑스칼리버", 4}, {cmd::kSwordOff + 5, "전설의 검", 5}};
inline constexpr SettingChoice kBellCrystal[] = {
    {cmd::kBellCrystalOff, "사용 안 함", -1}, {cmd::kBellCrystalOff + 1, "Bell", 5}, {cmd::kBellCrystalOff + 2, "Crystal", 6}};
inline constexpr SettingChoice kShield[] = {{cmd::kShieldOff, "사용 안 함", -1}, {cmd::kShieldOff + 1, "방패 없음", 0},
                                            {cmd::kShieldOff + 2, "Light", 7},   {cmd::kShieldOff + 3, "Knight", 8},
                                            {cmd::kShieldOff + 4, "Hard", 9},    {cmd::kShieldOff + 5, "Legend", 10}};
inline constexpr SettingChoice kArmor[] = {{cmd::kArmorOff, "사용 안 함", -1}, {cmd::kArmorOff + 1, "갑옷 없음", 0},
                                           {cmd::kArmorOff + 2, "Light", 11},  {cmd::kArmorOff + 3, "Knight", 12},
                                           {cmd::kArmorOff + 4, "Heavy", 13},  {cmd::kArmorOff + 5, "Hard", 14},
                                           {cmd::kArmorOff + 6, "Legend", 15}};
inline constexpr SettingChoice kBoots[] = {{cmd::kBootsOff, "사용 안 함", -1},  {cmd::kBootsOff + 1, "부츠 없음", 0},
                                           {cmd::kBootsOff + 2, "Cloth", 16},   {cmd::kBootsOff + 3, "Leather", 17},
                                           {cmd::kBootsOff + 4, "Ceramic", 18}, {cmd::kBootsOff + 5, "Legend", 19}};

}  // namespace game_options_detail

// The DIP-switch settings of the "게임 설정" menu, in menu order.
inline constexpr GameSetting kDipSettings[] = {
    {Setting::CoinA, "코인 A", game_options_detail::kCoinA},
    {Setting::CoinB, "코인 B", game_options_detail::kCoinB},
    {Setting::Cabinet, "캐비닛", game_options_detail::kCabinet},
    {Setting::DemoSound, "데모 사운드", game_options_detail::kDemoSound},
    {Setting::Lives, "목숨", game_options_detail::kLives},
    {Setting::Bonus, "보너스 라이프", game_options_detail::kBonus},
    {Setting::Difficulty, "난이도", game_options_detail::kDifficulty},
    {Setting::TestMode, "테스트 모드", game_options_detail::kTestMode},
};

// The switch that enables the cheats and the nine on/off cheats, in menu order.
inline constexpr CheatFlag kCheatFlags[] = {
    {cmd::kCheatsEnabled, "치트 기능 사용", Setting::CheatsEnabled},
    {cmd::kInfiniteTime, "무한 시간", Setting::InfiniteTime},
    {cmd::kInfiniteEnergy, "에너지 무한", Setting::InfiniteEnergy},
    {cmd::kInfinitePills, "무한 알약", Setting::InfinitePills},
    {cmd::kInfiniteMoney, "돈 무한", Setting::InfiniteMoney},
    {cmd::kInfiniteGauntlet, "건틀렛 무한", Setting::InfiniteGauntlet},
    {cmd::kInfiniteHelmet, "무한 헬멧", Setting::InfiniteHelmet},
    {cmd::kInfiniteBoots, "부츠 무한", Setting::InfiniteBoots},
    {cmd::kInfiniteSubPower, "보조 파워 무한", Setting::InfiniteSubPower},
    {cmd::kAlwaysKey, "항상 열쇠 보유", Setting::AlwaysKey},
};

// The cheat selections (item kept in work RAM); each starts with its "사용 안 함" choice (-1).
inline constexpr GameSetting kCheatSelections[] = {
    {Setting::Sword, "검 선택", game_options_detail::kSword},
    {Setting::BellCrystal, "종/크리스탈 선택", game_options_detail::kBellCrystal},
    {Setting::Shield, "방패 선택", game_options_detail::kShield},
    {Setting::Armor, "갑옷 선택", game_options_detail::kArmor},
    {Setting::Boots, "부츠 선택", game_options_detail::kBoots},
};

// The two releases as the "ROM 모드" menu offers them.
inline constexpr SettingChoice kReleaseChoices[] = {
    {cmd::kRomNew, "신버전 (vtrndk)", release_byte(Release::New)},
    {cmd::kRomOld, "구버전 (vtrnkod)", release_byte(Release::Old)},
};

// Where the value of a DIP setting lies: its bank, the mask of its bits and their shift.
struct DipField {
  DipBank bank = DipBank::A;
  uint8_t mask = 0;
  int shift = 0;
};

// The bits of a DIP setting (Cabinet ... TestMode, CoinA, CoinB); a zero mask for any other.
DipField dip_field(Setting setting);
// The value of a DIP setting in the two bytes, as its choices give it.
int dip_value(Setting setting, uint8_t dip_a, uint8_t dip_b);
// The two bytes with a DIP setting changed to value (a choice's value); others unchanged.
void set_dip_value(Setting setting, int value, uint8_t& dip_a, uint8_t& dip_b);
// The field of an on/off cheat setting (CheatsEnabled ... AlwaysKey); null for any other.
bool Settings::*cheat_flag_field(Setting setting);
// The field of a cheat selection setting (Sword ... Boots); null for any other.
int Settings::*cheat_choice_field(Setting setting);
