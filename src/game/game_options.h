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

// One choice of a setting: its label and the value it stands for; the name a libretro front end
// stores for it, and the label its option list shows where the menu's would not read well there
// (empty: the menu's).
struct GameChoice {
  GameText label;
  int value = 0;
  const char* name = "";
  GameText option{};
};

// The label of a choice in the libretro core's option list.
constexpr GameText option_label(const GameChoice& choice) {
  return choice.option.korean[0] != '\0' ? choice.option : choice.label;
}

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
  GameText description{};  // one line for the libretro option's help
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
  GameText description{};
};

// A cheat selection: the item kept at one work RAM address. The first choice ("사용 안 함", -1)
// writes nothing; every other writes its value.
struct CheatSelection {
  const char* key = "";
  const char* option = "";
  GameText title;
  uint16_t address = 0;
  std::span<const GameChoice> choices;
  GameText description{};
};

// The switch that turns every cheat on or off.
struct CheatSwitch {
  const char* key = "";
  const char* option = "";
  GameText label;
  GameText description{};
};

namespace game_options_detail {

// The coinage choices of one coin slot: labels and the 4-bit DIP code of each (code 0 has none).
// A bracket gives the bonus the slot also pays: "(2/3)" is 2 coins for 3 credits.
inline constexpr GameChoice kCoinage[] = {
    {{"4코인 / 1크레딧", "4 Coins / 1 Credit"}, 7, "4c1c"},
    {{"3코인 / 1크레딧", "3 Coins / 1 Credit"}, 8, "3c1c"},
    {{"2코인 / 1크레딧", "2 Coins / 1 Credit"}, 9, "2c1c"},
    {{"2코인 / 1크레딧 (5/3, 6/4)", "2 Coins / 1 Credit (5/3, 6/4)"}, 5, "2c1c_5c3c_6c4c",
     {"2코인 1크레딧, 5코인 3크레딧, 6코인 4크레딧", "2 Coins 1 Credit, 5 Coins 3 Credits, 6 Coins 4 Credits"}},
    {{"2코인 / 1크레딧 (4/3)", "2 Coins / 1 Credit (4/3)"}, 4, "2c1c_4c3c",
     {"2코인 1크레딧, 4코인 3크레딧", "2 Coins 1 Credit, 4 Coins 3 Credits"}},
    {{"1코인 / 1크레딧", "1 Coin / 1 Credit"}, 15, "1c1c"},
    {{"1코인 / 1크레딧 (2/3)", "1 Coin / 1 Credit (2/3)"}, 1, "1c1c_2c3c",
     {"1코인 1크레딧, 2코인 3크레딧", "1 Coin 1 Credit, 2 Coins 3 Credits"}},
    {{"1코인 / 1크레딧 (4/5)", "1 Coin / 1 Credit (4/5)"}, 2, "1c1c_4c5c",
     {"1코인 1크레딧, 4코인 5크레딧", "1 Coin 1 Credit, 4 Coins 5 Credits"}},
    {{"1코인 / 1크레딧 (5/6)", "1 Coin / 1 Credit (5/6)"}, 3, "1c1c_5c6c",
     {"1코인 1크레딧, 5코인 6크레딧", "1 Coin 1 Credit, 5 Coins 6 Credits"}},
    {{"2코인 / 3크레딧", "2 Coins / 3 Credits"}, 6, "2c3c"},
    {{"1코인 / 2크레딧", "1 Coin / 2 Credits"}, 14, "1c2c"},
    {{"1코인 / 3크레딧", "1 Coin / 3 Credits"}, 13, "1c3c"},
    {{"1코인 / 4크레딧", "1 Coin / 4 Credits"}, 12, "1c4c"},
    {{"1코인 / 5크레딧", "1 Coin / 5 Credits"}, 11, "1c5c"},
    {{"1코인 / 6크레딧", "1 Coin / 6 Credits"}, 10, "1c6c"},
};
inline constexpr GameChoice kCabinet[] = {{{"업라이트", "Upright"}, 0x00, "upright"},
                                          {{"칵테일", "Cocktail"}, 0x01, "cocktail"}};
inline constexpr GameChoice kDemoSound[] = {{{"켜기", "On"}, 0x02, "on"}, {{"끄기", "Off"}, 0x00, "off"}};
inline constexpr GameChoice kLives[] = {{{"3", "3"}, 0x04, "3_lives"},
                                        {{"4", "4"}, 0x0C, "4_lives"},
                                        {{"5", "5"}, 0x08, "5_lives"},
                                        {{"Free Play", "Free Play"}, 0x00, "free_play", {"프리 플레이", "Free Play"}}};
inline constexpr GameChoice kBonus[] = {
    {{"30000 / 100000 / 200000", "30000 / 100000 / 200000"}, 0x10, "30000_100000_200000"},
    {{"50000 / 150000 / 250000", "50000 / 150000 / 250000"}, 0x00, "50000_150000_250000"}};
inline constexpr GameChoice kDifficulty[] = {{{"Easy", "Easy"}, 0x20, "easy", {"쉬움", "Easy"}},
                                             {{"Hard", "Hard"}, 0x00, "hard", {"어려움", "Hard"}}};
inline constexpr GameChoice kTestMode[] = {{{"끄기", "Off"}, 0x40, "off"}, {{"켜기", "On"}, 0x00, "on"}};

// "사용 안 함" in the menu; "없음" in the option lists, where "Off" first would draw a switch.
inline constexpr GameText kNoSelection{"사용 안 함", "Off"};
inline constexpr GameText kNoSelectionOption{"없음", "None"};
inline constexpr GameChoice kSword[] = {{kNoSelection, -1, "none", kNoSelectionOption},
                                        {{"그라디우스 검", "Gradius Sword"}, 1, "gradius"},
                                        {{"브로드 검", "Broad Sword"}, 2, "broad"},
                                        {{"거대한 검", "Giant Sword"}, 3, "giant"},
                                        {{"엑스칼리버", "Excalibur"}, 4, "excalibur"},
                                        {{"전설의 검", "Legendary Sword"}, 5, "legendary"}};
inline constexpr GameChoice kBellCrystal[] = {{kNoSelection, -1, "none", kNoSelectionOption},
                                              {{"Bell", "Bell"}, 5, "bell", {"종", "Bell"}},
                                              {{"Crystal", "Crystal"}, 6, "crystal", {"크리스탈", "Crystal"}}};
inline constexpr GameChoice kShield[] = {{kNoSelection, -1, "none", kNoSelectionOption},
                                         {{"방패 없음", "No Shield"}, 0, "no_shield"},
                                         {{"Light", "Light"}, 7, "light", {"라이트", "Light"}},
                                         {{"Knight", "Knight"}, 8, "knight", {"나이트", "Knight"}},
                                         {{"Hard", "Hard"}, 9, "hard", {"하드", "Hard"}},
                                         {{"Legend", "Legend"}, 10, "legend", {"레전드", "Legend"}}};
inline constexpr GameChoice kArmor[] = {{kNoSelection, -1, "none", kNoSelectionOption},
                                        {{"갑옷 없음", "No Armor"}, 0, "no_armor"},
                                        {{"Light", "Light"}, 11, "light", {"라이트", "Light"}},
                                        {{"Knight", "Knight"}, 12, "knight", {"나이트", "Knight"}},
                                        {{"Heavy", "Heavy"}, 13, "heavy", {"헤비", "Heavy"}},
                                        {{"Hard", "Hard"}, 14, "hard", {"하드", "Hard"}},
                                        {{"Legend", "Legend"}, 15, "legend", {"레전드", "Legend"}}};
inline constexpr GameChoice kBoots[] = {{kNoSelection, -1, "none", kNoSelectionOption},
                                        {{"부츠 없음", "No Boots"}, 0, "no_boots"},
                                        {{"Cloth", "Cloth"}, 16, "cloth", {"천", "Cloth"}},
                                        {{"Leather", "Leather"}, 17, "leather", {"가죽", "Leather"}},
                                        {{"Ceramic", "Ceramic"}, 18, "ceramic", {"세라믹", "Ceramic"}},
                                        {{"Legend", "Legend"}, 19, "legend", {"레전드", "Legend"}}};

}  // namespace game_options_detail

// The DIP-switch settings of the "게임 설정" menu, in menu order.
inline constexpr DipSetting kDipSettings[] = {
    {"vtrn_coin_a", {"코인 A", "Coin A"}, DipBank::B, 0x0F, 0, game_options_detail::kCoinage,
     {"코인 투입구 A에 넣은 코인으로 얻는 크레딧.", "Credits given for the coins of coin slot A."}},
    {"vtrn_coin_b", {"코인 B", "Coin B"}, DipBank::B, 0xF0, 4, game_options_detail::kCoinage,
     {"코인 투입구 B에 넣은 코인으로 얻는 크레딧.", "Credits given for the coins of coin slot B."}},
    {"vtrn_cabinet", {"캐비닛", "Cabinet"}, DipBank::A, 0x01, 0, game_options_detail::kCabinet,
     {"게임이 놓인 캐비닛: 서서 하는 업라이트, 또는 테이블형 칵테일.",
      "The cabinet the game is set up in: a standing upright or a cocktail table."}},
    {"vtrn_demo_sound", {"데모 사운드", "Demo Sound"}, DipBank::A, 0x02, 0, game_options_detail::kDemoSound,
     {"게임을 하지 않는 동안의 데모에서 소리를 냅니다.", "Sound during the demonstration while nobody plays."}},
    {"vtrn_lives", {"목숨", "Lives"}, DipBank::A, 0x0C, 0, game_options_detail::kLives,
     {"한 게임의 목숨 수, 또는 코인 없이 하는 프리 플레이.", "Lives per game, or free play without coins."}},
    {"vtrn_bonus_life", {"보너스 라이프", "Bonus Life"}, DipBank::A, 0x10, 0, game_options_detail::kBonus,
     {"목숨이 하나 더 생기는 점수.", "The scores that give an extra life."}},
    {"vtrn_difficulty", {"난이도", "Difficulty"}, DipBank::A, 0x20, 0, game_options_detail::kDifficulty,
     {"게임의 난이도. 불러온 상태는 저장될 때의 스위치를 유지합니다.",
      "How hard the game is. A loaded state keeps the switches it was saved with."}},
    {"vtrn_test_mode", {"테스트 모드", "Test Mode"}, DipBank::A, 0x40, 0, game_options_detail::kTestMode,
     {"켜면 게임 대신 테스트 모드가 실행됩니다.", "On: the game's test mode runs instead of the game."}},
};

// The switch of every cheat.
inline constexpr CheatSwitch kCheatSwitch{"Enabled", "vtrn_cheats", {"치트 기능 사용", "Enable Cheats"},
                                          {"아래 치트를 모두 켜거나 끕니다.", "Turns every cheat below on or off."}};

// The on/off cheats of the cheat menu, in menu order.
inline constexpr CheatFlag kCheatFlags[] = {
    {"InfiniteTime", "vtrn_cheat_time", {"무한 시간", "Infinite Time"}, {{{0xC344, 0x00}}}, 1,
     {"남은 시간이 줄지 않습니다.", "The time left never runs down."}},
    {"InfiniteEnergy", "vtrn_cheat_energy", {"에너지 무한", "Infinite Energy"}, {{{0xC202, 0x0A}, {0xC203, 0x0A}}}, 2,
     {"에너지가 줄지 않습니다.", "Energy never runs down."}},
    {"InfinitePills", "vtrn_cheat_pills", {"무한 알약", "Infinite Pills"}, {{{0xC216, 0x01}}}, 1,
     {"알약이 떨어지지 않습니다.", "Pills never run out."}},
    {"InfiniteMoney", "vtrn_cheat_money", {"돈 무한", "Infinite Money"}, {{{0xC21F, 0x09}}}, 1,
     {"돈이 떨어지지 않습니다.", "Money never runs out."}},
    {"InfiniteGauntlet", "vtrn_cheat_gauntlet", {"건틀렛 무한", "Infinite Gauntlets"}, {{{0xC23C, 0x09}}}, 1,
     {"건틀렛이 닳지 않습니다.", "Gauntlets never wear out."}},
    {"InfiniteHelmet", "vtrn_cheat_helmet", {"무한 헬멧", "Infinite Helmets"}, {{{0xC23D, 0x09}}}, 1,
     {"헬멧이 닳지 않습니다.", "Helmets never wear out."}},
    {"InfiniteBoots", "vtrn_cheat_boots", {"부츠 무한", "Infinite Boots"}, {{{0xC23B, 0x09}}}, 1,
     {"부츠가 닳지 않습니다.", "Boots never wear out."}},
    {"InfiniteSubPower", "vtrn_cheat_sub_power", {"보조 파워 무한", "Infinite Sub-Power"},
     {{{0xC226, 0x01}, {0xC228, 0x99}}}, 2,
     {"보조 파워가 떨어지지 않습니다.", "Sub-power never runs out."}},
    {"AlwaysKey", "vtrn_cheat_key", {"항상 열쇠 보유", "Always Have Key"}, {{{0xC215, 0x01}}}, 1,
     {"열쇠를 늘 가지고 있습니다.", "The key is always at hand."}},
};

// The cheat selections (an item kept in work RAM), in menu order.
inline constexpr CheatSelection kCheatSelections[] = {
    {"Sword", "vtrn_cheat_sword", {"검 선택", "Sword"}, 0xC21A, game_options_detail::kSword,
     {"늘 이 검을 들고 있습니다.", "This sword is always in hand."}},
    {"BellCrystal", "vtrn_cheat_bell_crystal", {"종/크리스탈 선택", "Bell/Crystal"}, 0xC213,
     game_options_detail::kBellCrystal,
     {"늘 이 종이나 크리스탈을 가지고 있습니다.", "This bell or crystal is always at hand."}},
    {"Shield", "vtrn_cheat_shield", {"방패 선택", "Shield"}, 0xC221, game_options_detail::kShield,
     {"늘 이 방패를 들고 있습니다.", "This shield is always in hand."}},
    {"Armor", "vtrn_cheat_armor", {"갑옷 선택", "Armor"}, 0xC223, game_options_detail::kArmor,
     {"늘 이 갑옷을 입고 있습니다.", "This armor is always worn."}},
    {"BootsSelect", "vtrn_cheat_boots_select", {"부츠 선택", "Boots"}, 0xC225, game_options_detail::kBoots,
     {"늘 이 부츠를 신고 있습니다.", "These boots are always worn."}},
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
