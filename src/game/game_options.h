// The game's own settings: the DIP switches, the on/off cheats and the cheat selections, one row
// each. A row holds everything the programs show or store of it: its Korean and English texts,
// its choices, where its bits or writes go, its settings key and its libretro option key. The
// menus, the command table, the settings file, the English texts and the libretro core's options
// all read these rows, so a new cheat or DIP value is one row here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "board/release.h"

// A text the programs show, in Korean (UTF-8) and in English.
struct GameText {
  const char* korean = "";
  const char* english = "";
};

// One choice of a setting: its label and the value it stands for.
struct GameChoice {
  GameText label;
  int value = 0;
};

enum class DipBank : uint8_t { A, B };

// The DIP switch bytes of a board fresh from the factory (and of "DIP 기본값 복원").
inline constexpr uint8_t kDefaultDipA = 0xFE;
inline constexpr uint8_t kDefaultDipB = 0xFF;

// One DIP-switch setting: the bits of one bank it occupies and its choices, each a value of
// those bits (shifted down by shift).
struct DipSetting {
  const char* option = "";  // libretro core option key
  GameText title;
  DipBank bank = DipBank::A;
  uint8_t mask = 0;
  int shift = 0;
  std::span<const GameChoice> choices;
};

// One byte written into work RAM.
struct CheatPoke {
  uint16_t address = 0;
  uint8_t value = 0;
};

// An on/off cheat: the work RAM bytes it writes before and after every frame while it is on.
struct CheatFlag {
  const char* key = "";     // settings key (section "Cheat")
  const char* option = "";  // libretro core option key
  GameText label;
  std::array<CheatPoke, 2> pokes{};
  std::size_t poke_count = 1;
};

// A cheat selection: the item kept at one work RAM address. The first choice ("사용 안 함", -1)
// writes nothing; every other writes its value.
struct CheatSelection {
  const char* key = "";
  const char* option = "";
  GameText title;
  uint16_t address = 0;
  std::span<const GameChoice> choices;
};

// The switch that turns every cheat on or off.
struct CheatSwitch {
  const char* key = "";
  const char* option = "";
  GameText label;
};

namespace game_options_detail {

// The coinage choices of one coin slot: labels and the 4-bit DIP code of each (code 0 has none).
inline constexpr GameChoice kCoinage[] = {
    {{"4코인 / 1크레딧", "4 Coins / 1 Credit"}, 7},
    {{"3코인 / 1크레딧", "3 Coins / 1 Credit"}, 8},
    {{"2코인 / 1크레딧", "2 Coins / 1 Credit"}, 9},
    {{"2코인 / 1크레딧 (5/3, 6/4)", "2 Coins / 1 Credit (5/3, 6/4)"}, 5},
    {{"2코인 / 1크레딧 (4/3)", "2 Coins / 1 Credit (4/3)"}, 4},
    {{"1코인 / 1크레딧", "1 Coin / 1 Credit"}, 15},
    {{"1코인 / 1크레딧 (2/3)", "1 Coin / 1 Credit (2/3)"}, 1},
    {{"1코인 / 1크레딧 (4/5)", "1 Coin / 1 Credit (4/5)"}, 2},
    {{"1코인 / 1크레딧 (5/6)", "1 Coin / 1 Credit (5/6)"}, 3},
    {{"2코인 / 3크레딧", "2 Coins / 3 Credits"}, 6},
    {{"1코인 / 2크레딧", "1 Coin / 2 Credits"}, 14},
    {{"1코인 / 3크레딧", "1 Coin / 3 Credits"}, 13},
    {{"1코인 / 4크레딧", "1 Coin / 4 Credits"}, 12},
    {{"1코인 / 5크레딧", "1 Coin / 5 Credits"}, 11},
    {{"1코인 / 6크레딧", "1 Coin / 6 Credits"}, 10},
};
inline constexpr GameChoice kCabinet[] = {{{"업라이트", "Upright"}, 0x00}, {{"칵테일", "Cocktail"}, 0x01}};
inline constexpr GameChoice kDemoSound[] = {{{"켜기", "On"}, 0x02}, {{"끄기", "Off"}, 0x00}};
inline constexpr GameChoice kLives[] = {
    {{"3", "3"}, 0x04}, {{"4", "4"}, 0x0C}, {{"5", "5"}, 0x08}, {{"Free Play", "Free Play"}, 0x00}};
inline constexpr GameChoice kBonus[] = {{{"30000 / 100000 / 200000", "30000 / 100000 / 200000"}, 0x10},
                                        {{"50000 / 150000 / 250000", "50000 / 150000 / 250000"}, 0x00}};
inline constexpr GameChoice kDifficulty[] = {{{"Easy", "Easy"}, 0x20}, {{"Hard", "Hard"}, 0x00}};
inline constexpr GameChoice kTestMode[] = {{{"끄기", "Off"}, 0x40}, {{"켜기", "On"}, 0x00}};

inline constexpr GameText kNoSelection{"사용 안 함", "Off"};
inline constexpr GameChoice kSword[] = {{kNoSelection, -1},
                                        {{"그라디우스 검", "Gradius Sword"}, 1},
                                        {{"브로드 검", "Broad Sword"}, 2},
                                        {{"거대한 검", "Giant Sword"}, 3},
                                        {{"엑스칼리버", "Excalibur"}, 4},
                                        {{"전설의 검", "Legendary Sword"}, 5}};
inline constexpr GameChoice kBellCrystal[] = {{kNoSelection, -1}, {{"Bell", "Bell"}, 5}, {{"Crystal", "Crystal"}, 6}};
inline constexpr GameChoice kShield[] = {{kNoSelection, -1},         {{"방패 없음", "No Shield"}, 0},
                                         {{"Light", "Light"}, 7},    {{"Knight", "Knight"}, 8},
                                         {{"Hard", "Hard"}, 9},      {{"Legend", "Legend"}, 10}};
inline constexpr GameChoice kArmor[] = {{kNoSelection, -1},      {{"갑옷 없음", "No Armor"}, 0}, {{"Light", "Light"}, 11},
                                        {{"Knight", "Knight"}, 12}, {{"Heavy", "Heavy"}, 13},     {{"Hard", "Hard"}, 14},
                                        {{"Legend", "Legend"}, 15}};
inline constexpr GameChoice kBoots[] = {{kNoSelection, -1},          {{"부츠 없음", "No Boots"}, 0},
                                        {{"Cloth", "Cloth"}, 16},    {{"Leather", "Leather"}, 17},
                                        {{"Ceramic", "Ceramic"}, 18}, {{"Legend", "Legend"}, 19}};

}  // namespace game_options_detail

// The DIP-switch settings of the "게임 설정" menu, in menu order.
inline constexpr DipSetting kDipSettings[] = {
    {"vtrn_coin_a", {"코인 A", "Coin A"}, DipBank::B, 0x0F, 0, game_options_detail::kCoinage},
    {"vtrn_coin_b", {"코인 B", "Coin B"}, DipBank::B, 0xF0, 4, game_options_detail::kCoinage},
    {"vtrn_cabinet", {"캐비닛", "Cabinet"}, DipBank::A, 0x01, 0, game_options_detail::kCabinet},
    {"vtrn_demo_sound", {"데모 사운드", "Demo Sound"}, DipBank::A, 0x02, 0, game_options_detail::kDemoSound},
    {"vtrn_lives", {"목숨", "Lives"}, DipBank::A, 0x0C, 0, game_options_detail::kLives},
    {"vtrn_bonus_life", {"보너스 라이프", "Bonus Life"}, DipBank::A, 0x10, 0, game_options_detail::kBonus},
    {"vtrn_difficulty", {"난이도", "Difficulty"}, DipBank::A, 0x20, 0, game_options_detail::kDifficulty},
    {"vtrn_test_mode", {"테스트 모드", "Test Mode"}, DipBank::A, 0x40, 0, game_options_detail::kTestMode},
};

// The switch of every cheat.
inline constexpr CheatSwitch kCheatSwitch{"Enabled", "vtrn_cheats", {"치트 기능 사용", "Enable Cheats"}};

// The on/off cheats of the cheat menu, in menu order.
inline constexpr CheatFlag kCheatFlags[] = {
    {"InfiniteTime", "vtrn_cheat_time", {"무한 시간", "Infinite Time"}, {{{0xC344, 0x00}}}},
    {"InfiniteEnergy", "vtrn_cheat_energy", {"에너지 무한", "Infinite Energy"}, {{{0xC202, 0x0A}, {0xC203, 0x0A}}}, 2},
    {"InfinitePills", "vtrn_cheat_pills", {"무한 알약", "Infinite Pills"}, {{{0xC216, 0x01}}}},
    {"InfiniteMoney", "vtrn_cheat_money", {"돈 무한", "Infinite Money"}, {{{0xC21F, 0x09}}}},
    {"InfiniteGauntlet", "vtrn_cheat_gauntlet", {"건틀렛 무한", "Infinite Gauntlets"}, {{{0xC23C, 0x09}}}},
    {"InfiniteHelmet", "vtrn_cheat_helmet", {"무한 헬멧", "Infinite Helmets"}, {{{0xC23D, 0x09}}}},
    {"InfiniteBoots", "vtrn_cheat_boots", {"부츠 무한", "Infinite Boots"}, {{{0xC23B, 0x09}}}},
    {"InfiniteSubPower", "vtrn_cheat_sub_power", {"보조 파워 무한", "Infinite Sub-Power"},
     {{{0xC226, 0x01}, {0xC228, 0x99}}}, 2},
    {"AlwaysKey", "vtrn_cheat_key", {"항상 열쇠 보유", "Always Have Key"}, {{{0xC215, 0x01}}}},
};

// The cheat selections (an item kept in work RAM), in menu order.
inline constexpr CheatSelection kCheatSelections[] = {
    {"Sword", "vtrn_cheat_sword", {"검 선택", "Sword"}, 0xC21A, game_options_detail::kSword},
    {"BellCrystal", "vtrn_cheat_bell_crystal", {"종/크리스탈 선택", "Bell/Crystal"}, 0xC213,
     game_options_detail::kBellCrystal},
    {"Shield", "vtrn_cheat_shield", {"방패 선택", "Shield"}, 0xC221, game_options_detail::kShield},
    {"Armor", "vtrn_cheat_armor", {"갑옷 선택", "Armor"}, 0xC223, game_options_detail::kArmor},
    {"BootsSelect", "vtrn_cheat_boots_select", {"부츠 선택", "Boots"}, 0xC225, game_options_detail::kBoots},
};

inline constexpr std::size_t kDipSettingCount = std::size(kDipSettings);
inline constexpr std::size_t kCheatFlagCount = std::size(kCheatFlags);
inline constexpr std::size_t kCheatSelectionCount = std::size(kCheatSelections);
// The most choices one setting has.
inline constexpr std::size_t kMaxGameChoices = 15;

// The two releases as the "ROM 모드" menu offers them; a choice's value is the release byte.
inline constexpr GameChoice kReleaseChoices[] = {
    {{"신버전 (vtrndk)", "New version (vtrndk)"}, release_byte(Release::New)},
    {{"구버전 (vtrnkod)", "Old version (vtrnkod)"}, release_byte(Release::Old)},
};

// The value of a DIP setting in the two bytes, as its choices give it.
int dip_value(const DipSetting& setting, uint8_t dip_a, uint8_t dip_b);
// The two bytes with a DIP setting changed to value (a choice's value); other bits unchanged.
void set_dip_value(const DipSetting& setting, int value, uint8_t& dip_a, uint8_t& dip_b);
// The index of the choice with this value; -1 when none has it.
int choice_index(std::span<const GameChoice> choices, int value);
// The English version of a Korean text of the tables above (the game's inputs included); null
// when it is none of theirs.
const char* game_english_text(std::string_view korean);
// Every text of the tables above and of the game's inputs, for the English texts of the menus.
std::span<const GameText> game_texts();
