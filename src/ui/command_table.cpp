/*
 * Builds the menu's command rows at compile time and answers questions about them: which row has
 * an id, where a setting is stored, and whether a row's check mark is on. make_rows fills a fixed
 * array in id order, and a static_assert stops the build if that order or the id range is broken.
 * command_table and find_command hand out views of that one constant array. command_checked asks
 * setting_value for the current value, which tries the cheat fields, then the DIP bits, then the
 * remaining settings and loop state, and compares it with the row's value.
 */
#include "ui/command_table.h"

#include <array>
#include <cstddef>

#include "ui/command_actions.h"
#include "ui/menu_ids.h"
#include "ui/menu_tree.h"
#include "ui/state_slots.h"

namespace {

// The save, load and select rows share these labels. A larger kStateSlotCount would leave null
// labels at the end, so the list must grow with it.
constexpr std::array<const char*, kStateSlotCount> kSlotLabels = {
    "슬롯 0", "슬롯 1", "슬롯 2", "슬롯 3", "슬롯 4", "슬롯 5", "슬롯 6", "슬롯 7", "슬롯 8", "슬롯 9"};

// Capacity for the compile-time build, not the number of commands. A row past the end makes the
// constant evaluation of make_rows fail, so the build stops and nothing is overrun at run time.
constexpr size_t kMaxRows = 160;

// A fixed array with a fill count serves as the list because it can be built in a constant
// expression and kept as a constant. Only the first count entries are real rows; the rest stay
// default Commands with a null action.
struct Rows {
  std::array<Command, kMaxRows> rows{};
  size_t count = 0;

  constexpr void add(int id, const char* label, Setting setting, int value, CommandAction action) {
    rows[count++] = Command{id, label, setting, value, action};
  }
  // A selection whose first row is "사용 안 함" (value -1) and whose next rows take `values`.
  template <size_t N>
  constexpr void selection(int off_id, Setting setting, const std::array<const char*, N>& labels,
                           const std::array<int, N>& values) {
    add(off_id, "사용 안 함", setting, -1, act_choose_cheat);
    for (size_t k = 0; k < N; ++k) {
      // The off row takes off_id, so value k lands on off_id + 1 + k: with kSwordOff, k = 0 gives
      // the next id the value 1. The menu ids of a selection must therefore be consecutive.
      add(off_id + 1 + static_cast<int>(k), labels[k], setting, values[k], act_choose_cheat);
    }
  }
};

// Rows are appended in ascending id order, which the static_assert below enforces, so a new
// command has to go in at the place its id demands.
constexpr Rows make_rows() {
  Rows r;
  // On/off rows carry 1 because setting_value reports such settings as 0 or 1; the mark then shows
  // while the setting is on.
  r.add(cmd::kPause, "일시정지\tP", Setting::Paused, 1, act_pause);
  r.add(cmd::kReset, "리셋\tF2", Setting::None, 0, act_reset);
  r.add(cmd::kQuit, "종료\tEsc", Setting::None, 0, act_quit);
  r.add(cmd::kScreenshot, "스크린샷 저장\tF12", Setting::None, 0, act_screenshot);
  r.add(cmd::kScale1, "x1  (256×224, 픽셀 퍼펙트)", Setting::Scale, 1, act_scale);
  r.add(cmd::kScale2, "x2  (512×448)", Setting::Scale, 2, act_scale);
  r.add(cmd::kScale3, "x3  (768×672)", Setting::Scale, 3, act_scale);
  r.add(cmd::kScale4, "x4  (1024×896)", Setting::Scale, 4, act_scale);
  r.add(cmd::kFullscreen, "전체화면\tF11", Setting::Fullscreen, 1, act_fullscreen);
  r.add(cmd::kRendererSoftware, "Software", Setting::Renderer, static_cast<int>(Renderer::Software), act_renderer);
  r.add(cmd::kRendererOpenGL, "OpenGL", Setting::Renderer, static_cast<int>(Renderer::OpenGL), act_renderer);
  r.add(cmd::kFilterNearest, "Nearest (픽셀 퍼펙트)", Setting::Filter, static_cast<int>(Filter::Nearest), act_filter);
  r.add(cmd::kFilterBilinear, "Bilinear (부드럽게)", Setting::Filter, static_cast<int>(Filter::Bilinear), act_filter);
  r.add(cmd::kScanlineOff, "없음", Setting::Scanline, 0, act_scanline);
  r.add(cmd::kScanline25, "25%", Setting::Scanline, 25, act_scanline);
  r.add(cmd::kScanline50, "50%", Setting::Scanline, 50, act_scanline);
  r.add(cmd::kRomNew, "신버전 (vtrndk)", Setting::LoadedRelease, release_byte(Release::New), act_release);
  r.add(cmd::kRomOld, "구버전 (vtrnkod)", Setting::LoadedRelease, release_byte(Release::Old), act_release);
  r.add(cmd::kRomReload, "현재 ROM 다시 불러오기", Setting::None, 0, act_reload_release);
  r.add(cmd::kKeyConfig, "입력 설정...", Setting::None, 0, act_key_config);
  r.add(cmd::kInputDefaults, "입력 설정 기본값 복원", Setting::None, 0, act_input_defaults);
  r.add(cmd::kPadRescan, "게임패드 다시 검색", Setting::None, 0, act_pad_rescan);
  r.add(cmd::kSound, "사운드 사용\tM", Setting::Sound, 1, act_sound);
  r.add(cmd::kCheatsEnabled, "치트 기능 사용", Setting::CheatsEnabled, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteTime, "무한 시간", Setting::InfiniteTime, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteEnergy, "에너지 무한", Setting::InfiniteEnergy, 1, act_toggle_cheat);
  r.add(cmd::kInfinitePills, "무한 알약", Setting::InfinitePills, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteMoney, "돈 무한", Setting::InfiniteMoney, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteGauntlet, "건틀렛 무한", Setting::InfiniteGauntlet, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteHelmet, "무한 헬멧", Setting::InfiniteHelmet, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteBoots, "부츠 무한", Setting::InfiniteBoots, 1, act_toggle_cheat);
  r.add(cmd::kInfiniteSubPower, "보조 파워 무한", Setting::InfiniteSubPower, 1, act_toggle_cheat);
  r.add(cmd::kAlwaysKey, "항상 열쇠 보유", Setting::AlwaysKey, 1, act_toggle_cheat);
  constexpr std::array<const char*, 4> kSubPowers = {"회오리", "Bomb", "Thunder", "파이어볼"};
  for (int k = 0; k < 4; ++k) {
    r.add(cmd::kSubPowerFirst + k, kSubPowers[static_cast<size_t>(k)], Setting::None, k, act_sub_power);
  }
  r.add(cmd::kGetKeyNow, "지금 열쇠 얻기", Setting::None, 0, act_get_key);
  // The size has to be written out, since it cannot be deduced from braced lists.
  r.selection<5>(cmd::kSwordOff, Setting::Sword,
                 {"그라디우스 검", "브로드 검", "거대한 검", "엑스칼리버", "전설의 검"}, {1, 2, 3, 4, 5});
  r.selection<2>(cmd::kBellCrystalOff, Setting::BellCrystal, {"Bell", "Crystal"}, {5, 6});
  // Here 0 is a real choice ("방패 없음") and differs from the -1 of the off row, so the two have
  // separate check marks.
  r.selection<5>(cmd::kShieldOff, Setting::Shield, {"방패 없음", "Light", "Knight", "Hard", "Legend"},
                 {0, 7, 8, 9, 10});
  r.selection<6>(cmd::kArmorOff, Setting::Armor,
                 {"갑옷 없음", "Light", "Knight", "Heavy", "Hard", "Legend"}, {0, 11, 12, 13, 14, 15});
  r.selection<5>(cmd::kBootsOff, Setting::Boots,
                 {"부츠 없음", "Cloth", "Leather", "Ceramic", "Legend"}, {0, 16, 17, 18, 19});
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    r.add(cmd::kStateSaveFirst + slot, kSlotLabels[static_cast<size_t>(slot)], Setting::None, slot,
          act_save_slot);
  }
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    r.add(cmd::kStateLoadFirst + slot, kSlotLabels[static_cast<size_t>(slot)], Setting::None, slot,
          act_load_slot);
  }
  // Unlike the save and load rows, these name a setting, so the row of the current slot is marked.
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    r.add(cmd::kStateSelectFirst + slot, kSlotLabels[static_cast<size_t>(slot)], Setting::StateSlot,
          slot, act_select_slot);
  }
  r.add(cmd::kFastForward, "빨리 감기\tTab", Setting::FastForward, 1, act_fast_forward);
  r.add(cmd::kFrameAdvance, "프레임 진행\tF8", Setting::None, 0, act_frame_advance);
  r.add(cmd::kRewindEnabled, "되감기 사용 (Backspace)", Setting::Rewind, 1, act_rewind);
  constexpr std::array<const char*, 3> kRunAhead = {"끄기", "1 프레임", "2 프레임"};
  for (int k = 0; k < 3; ++k) {
    r.add(cmd::kRunAheadFirst + k, kRunAhead[static_cast<size_t>(k)], Setting::RunAhead, k, act_run_ahead);
  }
  // For both coins the value is the plain code, not shifted into place; setting_value shifts the
  // CoinB bits down before comparing.
  for (size_t k = 0; k < kCoinageCount; ++k) {
    r.add(cmd::kCoinAFirst + static_cast<int>(k), kCoinageLabels[k], Setting::CoinA, kCoinageCodes[k],
          act_set_dip);
  }
  for (size_t k = 0; k < kCoinageCount; ++k) {
    r.add(cmd::kCoinBFirst + static_cast<int>(k), kCoinageLabels[k], Setting::CoinB, kCoinageCodes[k],
          act_set_dip);
  }
  // From here to the test mode rows the value is the bit pattern as it lies in bank A, because
  // dip_field gives those settings a shift of 0.
  r.add(cmd::kCabinetUpright, "업라이트", Setting::Cabinet, 0x00, act_set_dip);
  r.add(cmd::kCabinetCocktail, "칵테일", Setting::Cabinet, 0x01, act_set_dip);
  r.add(cmd::kDemoSoundOff, "끄기", Setting::DemoSound, 0x00, act_set_dip);
  r.add(cmd::kDemoSoundOn, "켜기", Setting::DemoSound, 0x02, act_set_dip);
  r.add(cmd::kLives3, "3", Setting::Lives, 0x04, act_set_dip);
  r.add(cmd::kLives4, "4", Setting::Lives, 0x0C, act_set_dip);
  r.add(cmd::kLives5, "5", Setting::Lives, 0x08, act_set_dip);
  r.add(cmd::kFreePlay, "Free Play", Setting::Lives, 0x00, act_set_dip);
  r.add(cmd::kBonusLow, "30000 / 100000 / 200000", Setting::Bonus, 0x10, act_set_dip);
  r.add(cmd::kBonusHigh, "50000 / 150000 / 250000", Setting::Bonus, 0x00, act_set_dip);
  r.add(cmd::kDifficultyEasy, "Easy", Setting::Difficulty, 0x20, act_set_dip);
  r.add(cmd::kDifficultyHard, "Hard", Setting::Difficulty, 0x00, act_set_dip);
  r.add(cmd::kTestModeOff, "끄기", Setting::TestMode, 0x40, act_set_dip);
  r.add(cmd::kTestModeOn, "켜기", Setting::TestMode, 0x00, act_set_dip);
  r.add(cmd::kDipDefaults, "DIP 기본값 복원", Setting::None, 0, act_dip_defaults);
  r.add(cmd::kAbout, "프로그램 정보", Setting::None, 0, act_about);
  r.add(cmd::kKeysHelp, "키 안내", Setting::None, 0, act_keys_help);
  return r;
}

constexpr Rows kRows = make_rows();

// Comparing neighbours with >= rejects duplicates as well as wrong order: ids 5, 5 and ids 6, 5
// both fail. Both ends of the range are allowed.
constexpr bool ids_ascend_within_menu_range() {
  for (size_t k = 0; k < kRows.count; ++k) {
    const int id = kRows.rows[k].id;
    if (id < cmd::kFirstId || id > cmd::kLastId) return false;
    if (k > 0 && kRows.rows[k - 1].id >= id) return false;
  }
  return true;
}
static_assert(ids_ascend_within_menu_range(), "command ids must ascend within the menu range");

}  // namespace

// The span covers only the filled rows and points into a constant with static lifetime, so the
// span and the pointers from find_command stay valid for the whole run.
std::span<const Command> command_table() { return {kRows.rows.data(), kRows.count}; }

const Command* find_command(int id) {
  for (const Command& c : command_table()) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

// The bank A masks do not overlap, so each setting has its own bits. The default result has mask
// 0, which setting_value takes as "not a DIP setting".
DipField dip_field(Setting setting) {
  switch (setting) {
    case Setting::CoinA: return {DipBank::B, 0x0F, 0};
    case Setting::CoinB: return {DipBank::B, 0xF0, 4};
    case Setting::Cabinet: return {DipBank::A, 0x01, 0};
    case Setting::DemoSound: return {DipBank::A, 0x02, 0};
    case Setting::Lives: return {DipBank::A, 0x0C, 0};
    case Setting::Bonus: return {DipBank::A, 0x10, 0};
    case Setting::Difficulty: return {DipBank::A, 0x20, 0};
    case Setting::TestMode: return {DipBank::A, 0x40, 0};
    default: return {};
  }
}

bool Settings::*cheat_flag_field(Setting setting) {
  switch (setting) {
    case Setting::CheatsEnabled: return &Settings::cheats_enabled;
    case Setting::InfiniteTime: return &Settings::infinite_time;
    case Setting::InfiniteEnergy: return &Settings::infinite_energy;
    case Setting::InfinitePills: return &Settings::infinite_pills;
    case Setting::InfiniteMoney: return &Settings::infinite_money;
    case Setting::InfiniteGauntlet: return &Settings::infinite_gauntlet;
    case Setting::InfiniteHelmet: return &Settings::infinite_helmet;
    case Setting::InfiniteBoots: return &Settings::infinite_boots;
    case Setting::InfiniteSubPower: return &Settings::infinite_sub_power;
    case Setting::AlwaysKey: return &Settings::always_key;
    default: return nullptr;
  }
}

int Settings::*cheat_choice_field(Setting setting) {
  switch (setting) {
    case Setting::Sword: return &Settings::sword;
    case Setting::BellCrystal: return &Settings::bell_crystal;
    case Setting::Shield: return &Settings::shield;
    case Setting::Armor: return &Settings::armor;
    case Setting::Boots: return &Settings::boots_select;
    default: return nullptr;
  }
}

int setting_value(const CheckSource& source, Setting setting) {
  const Settings& s = source.settings;
  // The two cheat lookups and the DIP lookup cover separate settings and answer null or a zero
  // mask for the others, so at most one of them picks up a given setting.
  if (bool Settings::*flag = cheat_flag_field(setting)) return (s.*flag) ? 1 : 0;
  if (int Settings::*choice = cheat_choice_field(setting)) return s.*choice;
  const DipField dip = dip_field(setting);
  if (dip.mask != 0) {
    const int bits = dip.bank == DipBank::A ? s.dip_a : s.dip_b;
    // With dip_b = 0x7F, CoinB gives (0x7F & 0xF0) >> 4 = 7; with dip_a = 0xFE, Lives gives 0x0C,
    // the value of the kLives4 row.
    return (bits & dip.mask) >> dip.shift;
  }
  switch (setting) {
    case Setting::Paused: return source.paused ? 1 : 0;
    case Setting::FastForward: return source.fast_forward ? 1 : 0;
    case Setting::Scale: return s.scale;
    case Setting::Fullscreen: return s.fullscreen ? 1 : 0;
    case Setting::Renderer: return static_cast<int>(s.renderer);
    case Setting::Filter: return static_cast<int>(s.filter);
    case Setting::Scanline: return s.scanline;
    case Setting::LoadedRelease: return release_byte(source.loaded_release);
    case Setting::Sound: return s.sound_enabled ? 1 : 0;
    case Setting::Rewind: return s.playback.rewind ? 1 : 0;
    case Setting::RunAhead: return s.playback.run_ahead;
    case Setting::StateSlot: return s.playback.slot;
    default: return 0;
  }
}

// The None test is needed because setting_value returns 0 for None: without it, rows such as
// kReset with value 0 would show a mark.
bool command_checked(const Command& command, const CheckSource& source) {
  return command.setting != Setting::None && setting_value(source, command.setting) == command.value;
}
