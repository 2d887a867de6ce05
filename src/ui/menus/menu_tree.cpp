/*
 * Builds the whole menu bar as a tree of plain values, from the leaves up. Items take their labels
 * from the command table by id, while popup titles come from literals here or from the DIP and
 * cheat tables. Runs of items rely on consecutive command ids, so the numbering of the ids decides
 * which entries a popup gets and in what order. The two label functions at the end split a
 * finished label at its tab into text and shortcut.
 */
#include "ui/menus/menu_tree.h"

#include <cstddef>
#include <utility>

#include "ui/menus/command_table.h"
#include "game/game_options.h"
#include "ui/menus/menu_ids.h"
#include "ui/playback/state_slots.h"

namespace {

// The item of one command, labelled as its row in the command table.
MenuEntry item(int id) {
  // An id without a table row still gives an item, with its id kept and an empty label.
  const Command* command = find_command(id);
  return {MenuEntryKind::Item, id, command != nullptr ? command->label : "", {}};
}

// The items of `count` consecutive command ids from `first`.
std::vector<MenuEntry> items(int first, int count) {
  std::vector<MenuEntry> entries;
  // Every id in the run becomes an entry, so a gap in the numbering would show as an item without
  // a label.
  for (int id = first; id < first + count; ++id) entries.push_back(item(id));
  return entries;
}

MenuEntry separator() { return {MenuEntryKind::Separator, 0, "", {}}; }

MenuEntry popup(const char* label, std::vector<MenuEntry> children) {
  return {MenuEntryKind::Popup, 0, label, std::move(children)};
}

// The popup of a DIP setting: one item per choice, in the table's order.
MenuEntry dip_popup(std::size_t row) {
  return popup(kDipSettings[row].title.korean,
               items(cmd::dip_choice_id(row, 0), static_cast<int>(kDipSettings[row].choices.size())));
}

// A cheat selection popup: its first item turns the selection off, then a separator and the rest.
MenuEntry selection_popup(std::size_t row) {
  MenuEntry entry = popup(kCheatSelections[row].title.korean,
                          items(cmd::cheat_selection_id(row, 0), static_cast<int>(kCheatSelections[row].choices.size())));
  // The insertion point is after the first choice, so the selection must have at least one;
  // choices A, B, C become A, separator, B, C.
  entry.children.insert(entry.children.begin() + 1, separator());
  return entry;
}

// Each slot popup has a block of ten ids: with more than ten slots the save items would run on
// into the load ids from 1611.
MenuEntry file_menu() {
  // Slot labels show the slot's time once the front end has looked at the files.
  return popup("파일", {item(cmd::kPause), item(cmd::kReset), item(cmd::kScreenshot), separator(),
                        popup("상태 저장 (F5)", items(cmd::kStateSaveFirst, kStateSlotCount)),
                        popup("상태 불러오기 (F7)", items(cmd::kStateLoadFirst, kStateSlotCount)),
                        popup("슬롯 선택 (F6)", items(cmd::kStateSelectFirst, kStateSlotCount)),
                        item(cmd::kFastForward), item(cmd::kFrameAdvance), separator(),
                        item(cmd::kQuit)});
}

MenuEntry settings_menu() {
  // The renderer items are listed singly because their order differs from their ids: OpenGL (1107)
  // stands before Software (1106).
  return popup(
      "설정",
      {popup("창 크기", items(cmd::kScale1, 4)), item(cmd::kFullscreen),
       popup("렌더러", {item(cmd::kRendererOpenGL), item(cmd::kRendererSoftware)}),
       popup("화면 필터", {item(cmd::kFilterNearest), item(cmd::kFilterBilinear)}),
       popup("스캔라인", {item(cmd::kScanlineOff), item(cmd::kScanline25), item(cmd::kScanline50)}),
       popup("ROM 모드", {item(cmd::kRomNew), item(cmd::kRomOld), separator(), item(cmd::kRomReload)}),
       separator(), item(cmd::kRewindEnabled), popup("런어헤드", items(cmd::kRunAheadFirst, 3)),
       item(cmd::kPauseOnFocusLoss), separator(), item(cmd::kSound), item(cmd::kKeyConfig), item(cmd::kInputDefaults),
       item(cmd::kPadRescan), separator(), item(cmd::kDeveloperMode)});
}

MenuEntry game_settings_menu() {
  std::vector<MenuEntry> entries;
  for (std::size_t row = 0; row < kDipSettingCount; ++row) entries.push_back(dip_popup(row));
  entries.push_back(separator());
  entries.push_back(item(cmd::kDipDefaults));
  return popup("게임 설정", std::move(entries));
}

MenuEntry cheat_menu() {
  std::vector<MenuEntry> entries{item(cmd::kCheatsEnabled), separator()};
  // The loop keeps the temporary vector alive until it ends, so its entries can be moved out.
  for (MenuEntry& e : items(cmd::kCheatFlagFirst, static_cast<int>(kCheatFlagCount))) entries.push_back(std::move(e));
  const std::vector<MenuEntry> rest{
      separator(),
      popup("지금 보조 파워", items(cmd::kSubPowerFirst, cmd::kSubPowerLast - cmd::kSubPowerFirst + 1)),
      item(cmd::kGetKeyNow), separator()};
  // The list is const, so its entries are copied, popup children included.
  entries.insert(entries.end(), rest.begin(), rest.end());
  for (std::size_t row = 0; row < kCheatSelectionCount; ++row) entries.push_back(selection_popup(row));
  return popup("치트", std::move(entries));
}

}  // namespace

std::vector<MenuEntry> build_menu_tree() {
  return {file_menu(), settings_menu(), game_settings_menu(), cheat_menu(),
          popup("도움말", {item(cmd::kKeysHelp), item(cmd::kAbout)})};
}

std::string menu_label_text(const std::string& label) {
  // Without a tab, find gives npos and substr returns the whole label.
  return label.substr(0, label.find('\t'));
}

std::string menu_label_shortcut(const std::string& label) {
  const size_t tab = label.find('\t');
  // The npos test must come first, since npos + 1 wraps to 0 and would return the whole label as
  // the shortcut.
  return tab == std::string::npos ? std::string() : label.substr(tab + 1);
}
