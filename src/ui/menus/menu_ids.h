// Command ids of the menu bar. Every menu item sends one of these plain integers; the main loop
// hands the pending one to dispatch_command. What each id shows and does is in ui/command_table.
#pragma once

#include <cstddef>

#include "game/game_options.h"

namespace cmd {
inline constexpr int kPause = 1001;
inline constexpr int kReset = 1002;
inline constexpr int kQuit = 1003;
inline constexpr int kScreenshot = 1004;
inline constexpr int kScale1 = 1101;  // 1101-1104: window scale 1-4
inline constexpr int kScale2 = 1102;
inline constexpr int kScale3 = 1103;
inline constexpr int kScale4 = 1104;
inline constexpr int kFullscreen = 1105;
inline constexpr int kRendererSoftware = 1106;
inline constexpr int kRendererOpenGL = 1107;
inline constexpr int kFilterNearest = 1110;
inline constexpr int kFilterBilinear = 1111;
inline constexpr int kScanlineOff = 1120;
inline constexpr int kScanline25 = 1121;
inline constexpr int kScanline50 = 1122;
inline constexpr int kRomNew = 1201;
inline constexpr int kRomOld = 1202;
inline constexpr int kRomReload = 1203;
inline constexpr int kKeyConfig = 1301;
inline constexpr int kInputDefaults = 1302;
inline constexpr int kPadRescan = 1303;
inline constexpr int kSound = 1401;
inline constexpr int kCheatsEnabled = 1501;
inline constexpr int kCheatFlagFirst = 1502;  // one id per on/off cheat, in table order (cheat_flag_id)
inline constexpr int kSubPowerFirst = 1520;  // 1520-1523: one-shot sub-power pokes
inline constexpr int kSubPowerLast = 1523;
inline constexpr int kGetKeyNow = 1524;
inline constexpr int kCheatSelectionFirst = 1530;  // ten ids per cheat selection (cheat_selection_id)
inline constexpr int kStateSaveFirst = 1601;    // 1601-1610: save into slot 0-9
inline constexpr int kStateLoadFirst = 1611;    // 1611-1620: load slot 0-9
inline constexpr int kStateSelectFirst = 1621;  // 1621-1630: make slot 0-9 the current one
inline constexpr int kFastForward = 1631;       // fast-forward on or off (Tab fast-forwards while held)
inline constexpr int kFrameAdvance = 1632;      // one frame while paused
inline constexpr int kRewindEnabled = 1633;
inline constexpr int kPauseOnFocusLoss = 1634;  // the game waits while the window has no focus
inline constexpr int kDeveloperMode = 1635;     // the debug print port prints what the program writes
inline constexpr int kRunAheadFirst = 1640;  // 1640-1642: run-ahead 0-2 frames
inline constexpr int kDipDefaults = 1699;
inline constexpr int kDipFirst = 1700;  // each DIP setting's choices from a multiple of ten (dip_choice_id)
inline constexpr int kDipEnd = 1900;    // after the last id a DIP setting may have
inline constexpr int kAbout = 1901;
inline constexpr int kKeysHelp = 1902;  // every key of the program in a window
// 1950-1953: what a hot key does that no menu item does (ui/keys/hot_keys).
inline constexpr int kEscapeKey = 1950;        // leave fullscreen, or quit in a window
inline constexpr int kSaveCurrentSlot = 1951;  // save into the current slot
inline constexpr int kNextSlot = 1952;         // make the next slot the current one
inline constexpr int kLoadCurrentSlot = 1953;  // load the current slot
// 1990-1999: the file menu's own items, which each program puts at its head, and a dropped file.
inline constexpr int kOpenSet = 1990;          // 열기...
inline constexpr int kRecentSetFirst = 1991;   // 1991-1995: the recent sets, newest first
inline constexpr int kDroppedSet = 1999;       // a ROM set archive dropped onto the window

// The id of the menu item of on/off cheat `row` of kCheatFlags.
constexpr int cheat_flag_id(std::size_t row) { return kCheatFlagFirst + static_cast<int>(row); }
// The id of choice `choice` of cheat selection `row` of kCheatSelections.
constexpr int cheat_selection_id(std::size_t row, std::size_t choice) {
  return kCheatSelectionFirst + static_cast<int>(10 * row + choice);
}
// The first id of DIP setting `row` of kDipSettings: the settings before it take the tens their
// choices need (coin A 1700-1714, coin B 1720-1734, cabinet 1740-1741, ...).
constexpr int dip_first_id(std::size_t row) {
  int id = kDipFirst;
  for (std::size_t k = 0; k < row && k < kDipSettingCount; ++k) {
    id += static_cast<int>((kDipSettings[k].choices.size() + 9) / 10 * 10);
  }
  return id;
}
// The id of choice `choice` of DIP setting `row`.
constexpr int dip_choice_id(std::size_t row, std::size_t choice) { return dip_first_id(row) + static_cast<int>(choice); }

constexpr bool cheat_selections_fit_their_tens() {
  for (const CheatSelection& selection : kCheatSelections) {
    if (selection.choices.size() > 10) return false;
  }
  return true;
}
static_assert(cheat_selections_fit_their_tens(), "a cheat selection has more than ten choices");
static_assert(cheat_flag_id(kCheatFlagCount) <= kSubPowerFirst, "the on/off cheats need more ids");
static_assert(cheat_selection_id(kCheatSelectionCount, 0) <= kStateSaveFirst, "the cheat selections need more ids");
static_assert(dip_first_id(kDipSettingCount) <= kDipEnd, "the DIP settings need more ids");

inline constexpr int kFirstId = 1001;  // lowest and highest command id
inline constexpr int kLastId = 1999;
}  // namespace cmd
