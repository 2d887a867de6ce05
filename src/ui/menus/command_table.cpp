/*
 * Holds the command table as a compile-time constant and answers questions about it. make_rows
 * adds the rows in any convenient order, some of them generated from the game's option tables,
 * then sorts them by id; a static_assert checks the ids during the build. find_command returns a
 * pointer into the table. For check marks, setting_value turns the current state into an int and
 * command_checked compares it with the row's value, so the values added in make_rows and the ints
 * returned there must use the same encoding.
 */
#include "ui/menus/command_table.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "game/game_options.h"
#include "ui/menus/command_actions.h"
#include "ui/menus/menu_ids.h"
#include "ui/playback/state_slots.h"

namespace {

constexpr std::array<const char*, kStateSlotCount> kSlotLabels = {
    "슬롯 0", "슬롯 1", "슬롯 2", "슬롯 3", "슬롯 4", "슬롯 5", "슬롯 6", "슬롯 7", "슬롯 8", "슬롯 9"};

// Capacity, not the row count. Adding more rows than this stops the build, because writing past
// the array is not allowed in a constant expression.
constexpr size_t kMaxRows = 192;

// A fixed array with a fill count, since a constexpr object cannot hold on to heap memory. Entries
// from count on are default commands with a null action and must not be handed out.
struct Rows {
  std::array<Command, kMaxRows> rows{};
  size_t count = 0;

  // Adds a row of the menu tree that a replay allows; the caller may change its place and guard.
  constexpr Command& add(int id, const char* label, Setting setting, int value, CommandAction action,
                         std::size_t row = 0) {
    // place and guard are not listed, so they keep their defaults: menu tree and allowed. row is
    // cut to 8 bits, so an index has to stay below 256.
    rows[count] = Command{id, label, setting, value, action, static_cast<uint8_t>(row)};
    // The index is taken before the increment, so the reference is to the row just filled. Use it
    // right away: the sort in make_rows moves the rows around.
    return rows[count++];
  }
  // Adds a row of the given place and guard.
  constexpr void add_at(CommandPlace place, ReplayGuard guard, int id, const char* label, int value,
                        CommandAction action) {
    Command& command = add(id, label, Setting::None, value, action);
    command.place = place;
    command.guard = guard;
  }
};

// A command that changes what the board receives or holds: a replay refuses it.
constexpr ReplayGuard kBoard = ReplayGuard::refused;
constexpr ReplayGuard kAllowed = ReplayGuard::allowed;

constexpr Rows make_rows() {
  Rows r;
  // On/off settings use value 1 because setting_value reports them as 0 or 1; the mark shows while
  // the setting is on.
  r.add(cmd::kPause, "일시정지\tP", Setting::Paused, 1, act_pause);
  r.add(cmd::kReset, "리셋\tF2", Setting::None, 0, act_reset).guard = kBoard;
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
  // The id follows from the position in kReleaseChoices but the value from the entry itself, so
  // reordering that table changes which release an id loads.
  for (std::size_t k = 0; k < std::size(kReleaseChoices); ++k) {
    const GameChoice& c = kReleaseChoices[k];
    r.add(cmd::kRomNew + static_cast<int>(k), c.label.korean, Setting::LoadedRelease, c.value, act_release).guard =
        kBoard;
  }
  r.add(cmd::kRomReload, "현재 ROM 다시 불러오기", Setting::None, 0, act_reload_release).guard = kBoard;
  r.add(cmd::kKeyConfig, "입력 설정...", Setting::None, 0, act_key_config);
  r.add(cmd::kInputDefaults, "입력 설정 기본값 복원", Setting::None, 0, act_input_defaults);
  r.add(cmd::kPadRescan, "게임패드 다시 검색", Setting::None, 0, act_pad_rescan);
  r.add(cmd::kSound, "사운드 사용\tM", Setting::Sound, 1, act_sound);
  r.add(cmd::kCheatsEnabled, kCheatSwitch.label.korean, Setting::CheatsEnabled, 1, act_toggle_cheat).guard = kBoard;
  // i is both the number the id is made from and the row by which setting_value finds the flag in
  // cheat_flags.
  for (std::size_t i = 0; i < kCheatFlagCount; ++i) {
    r.add(cmd::cheat_flag_id(i), kCheatFlags[i].label.korean, Setting::Cheat, 1, act_toggle_cheat, i).guard = kBoard;
  }
  constexpr std::array<const char*, 4> kSubPowers = {"회오리", "Bomb", "Thunder", "파이어볼"};
  for (int k = 0; k < 4; ++k) {
    r.add(cmd::kSubPowerFirst + k, kSubPowers[static_cast<size_t>(k)], Setting::None, k, act_sub_power).guard = kBoard;
  }
  r.add(cmd::kGetKeyNow, "지금 열쇠 얻기", Setting::None, 0, act_get_key).guard = kBoard;
  // Here row names the selection and value the choice in it. All choices of one selection share
  // setting and row, so the mark sits on the one whose value equals cheat_choices[i].
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) {
    const std::span<const GameChoice> choices = kCheatSelections[i].choices;
    for (std::size_t k = 0; k < choices.size(); ++k) {
      r.add(cmd::cheat_selection_id(i, k), choices[k].label.korean, Setting::CheatSelection, choices[k].value,
            act_choose_cheat, i)
          .guard = kBoard;
    }
  }
  // Saving keeps the default guard and stays allowed during a replay; the load rows below are
  // refused, since a load replaces what the board holds.
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    r.add(cmd::kStateSaveFirst + slot, kSlotLabels[static_cast<size_t>(slot)], Setting::None, slot,
          act_save_slot);
  }
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    r.add(cmd::kStateLoadFirst + slot, kSlotLabels[static_cast<size_t>(slot)], Setting::None, slot,
          act_load_slot)
        .guard = kBoard;
  }
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    r.add(cmd::kStateSelectFirst + slot, kSlotLabels[static_cast<size_t>(slot)], Setting::StateSlot,
          slot, act_select_slot);
  }
  r.add(cmd::kFastForward, "빨리 감기\tTab", Setting::FastForward, 1, act_fast_forward);
  r.add(cmd::kFrameAdvance, "프레임 진행\tF8", Setting::None, 0, act_frame_advance);
  r.add(cmd::kRewindEnabled, "되감기 사용 (Backspace)", Setting::Rewind, 1, act_rewind);
  r.add(cmd::kPauseOnFocusLoss, "창이 비활성일 때 일시정지", Setting::PauseOnFocusLoss, 1, act_pause_on_focus_loss);
  r.add(cmd::kDeveloperMode, "개발자 모드", Setting::DeveloperMode, 1, act_developer_mode);
  constexpr std::array<const char*, 3> kRunAhead = {"끄기", "1 프레임", "2 프레임"};
  for (int k = 0; k < 3; ++k) {
    r.add(cmd::kRunAheadFirst + k, kRunAhead[static_cast<size_t>(k)], Setting::RunAhead, k, act_run_ahead);
  }
  // Built like the cheat selections, but the current value is not stored directly: setting_value
  // works it out from dip_a and dip_b with dip_value.
  for (std::size_t i = 0; i < kDipSettingCount; ++i) {
    const std::span<const GameChoice> choices = kDipSettings[i].choices;
    for (std::size_t k = 0; k < choices.size(); ++k) {
      r.add(cmd::dip_choice_id(i, k), choices[k].label.korean, Setting::Dip, choices[k].value, act_set_dip, i).guard =
          kBoard;
    }
  }
  r.add(cmd::kDipDefaults, "DIP 기본값 복원", Setting::None, 0, act_dip_defaults).guard = kBoard;
  r.add(cmd::kAbout, "프로그램 정보", Setting::None, 0, act_about);
  r.add(cmd::kKeysHelp, "키 안내", Setting::None, 0, act_keys_help);
  constexpr CommandPlace kKey = CommandPlace::hot_key;
  r.add_at(kKey, kAllowed, cmd::kEscapeKey, "전체화면 해제, 종료", 0, act_escape);
  r.add_at(kKey, kAllowed, cmd::kSaveCurrentSlot, "상태 저장", 0, act_save_current_slot);
  r.add_at(kKey, kAllowed, cmd::kNextSlot, "슬롯 선택", 0, act_next_slot);
  r.add_at(kKey, kBoard, cmd::kLoadCurrentSlot, "상태 불러오기", 0, act_load_current_slot);
  // Another ROM set: 열기..., the recent sets (labelled by each program from the list) and a dropped file.
  constexpr CommandPlace kHead = CommandPlace::file_head;
  r.add_at(kHead, kBoard, cmd::kOpenSet, "열기...\tCtrl+O", 0, act_open_set);
  // The value is an index into settings.recent_sets. Rows exist for the full count even when the
  // list is shorter; act_open_recent_set checks for that.
  for (int k = 0; k < static_cast<int>(kRecentSetCount); ++k) {
    r.add_at(kHead, kBoard, cmd::kRecentSetFirst + k, "", k, act_open_recent_set);
  }
  r.add_at(kKey, kBoard, cmd::kDroppedSet, "", 0, act_open_dropped_set);
  // The game's settings come in menu order; the table is in id order.
  std::sort(r.rows.begin(), r.rows.begin() + static_cast<std::ptrdiff_t>(r.count),
            [](const Command& a, const Command& b) { return a.id < b.id; });
  return r;
}

// Built by the compiler. The storage lasts for the whole run, so spans and row pointers handed out
// below stay valid.
constexpr Rows kRows = make_rows();

constexpr bool ids_ascend_within_menu_range() {
  for (size_t k = 0; k < kRows.count; ++k) {
    const int id = kRows.rows[k].id;
    if (id < cmd::kFirstId || id > cmd::kLastId) return false;
    // After the sort only a duplicate can trip this: two rows with the same id end up side by
    // side, and >= catches the equality.
    if (k > 0 && kRows.rows[k - 1].id >= id) return false;
  }
  return true;
}
static_assert(ids_ascend_within_menu_range(), "command ids must ascend within the menu range");

}  // namespace

std::span<const Command> command_table() { return {kRows.rows.data(), kRows.count}; }

const Command* find_command(int id) {
  for (const Command& c : command_table()) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

int setting_value(const CheckSource& source, Setting setting, uint8_t row) {
  const Settings& s = source.settings;
  switch (setting) {
    case Setting::CheatsEnabled: return s.cheats_enabled ? 1 : 0;
    // A row beyond the table reads as off without indexing cheat_flags. && binds tighter than ?:,
    // so the whole test picks 1 or 0.
    case Setting::Cheat: return row < kCheatFlagCount && s.cheat_flags[row] ? 1 : 0;
    case Setting::CheatSelection: return row < kCheatSelectionCount ? s.cheat_choices[row] : 0;
    case Setting::Dip: return row < kDipSettingCount ? dip_value(kDipSettings[row], s.dip_a, s.dip_b) : 0;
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
    case Setting::PauseOnFocusLoss: return s.pause_on_focus_loss ? 1 : 0;
    case Setting::DeveloperMode: return s.developer_mode ? 1 : 0;
    case Setting::RunAhead: return s.playback.run_ahead;
    case Setting::StateSlot: return s.playback.slot;
    default: return 0;
  }
}

// None has to be ruled out first: setting_value returns 0 for it, and a row such as reset also has
// value 0, so it would show a check mark.
bool command_checked(const Command& command, const CheckSource& source) {
  return command.setting != Setting::None &&
         setting_value(source, command.setting, command.row) == command.value;
}
