/*
 * Builds the menu bar as a tree of plain values, from the leaves up. A leaf takes a command id and
 * looks up its label in the command table, so item texts live there while popup titles are written
 * here. Each of the larger menus has its own function, and build_menu_tree puts the results in bar
 * order. Nothing is cached: a call returns a fresh tree that the caller owns. The two label
 * functions at the end split an item's label at its tab.
 */
#include "ui/menu_tree.h"

#include <utility>

#include "ui/command_table.h"
#include "ui/menu_ids.h"
#include "ui/state_slots.h"

namespace {

// The item of one command, labelled as its row in the command table.
MenuEntry item(int id) {
  const Command* command = find_command(id);
  // An id without a row still gives an item, with an empty label, so a forgotten row shows as a
  // blank entry.
  return {MenuEntryKind::Item, id, command != nullptr ? command->label : "", {}};
}

// The items of `count` consecutive command ids from `first`.
std::vector<MenuEntry> items(int first, int count) {
  std::vector<MenuEntry> entries;
  // The end is exclusive: first 1101 with count 4 gives 1101 to 1104.
  for (int id = first; id < first + count; ++id) entries.push_back(item(id));
  return entries;
}

MenuEntry separator() { return {MenuEntryKind::Separator, 0, "", {}}; }

MenuEntry popup(const char* label, std::vector<MenuEntry> children) {
  return {MenuEntryKind::Popup, 0, label, std::move(children)};
}

// A selection popup whose first item turns the selection off, followed by a separator and the
// `choices` items after it.
MenuEntry selection_popup(const char* label, int off_id, int choices) {
  std::vector<MenuEntry> children{item(off_id), separator()};
  // The choices must have the ids right after off_id: 1530 with 5 choices gives 1531 to 1535. The
  // temporary vector lives until the loop ends, so its entries can be moved out.
  for (MenuEntry& e : items(off_id + 1, choices)) children.push_back(std::move(e));
  return popup(label, std::move(children));
}

// The three slot popups use id blocks that start 10 apart (1601, 1611, 1621), so more than ten
// slots would run one block into the next.
MenuEntry file_menu() {
  // Slot labels show the slot's time once the front end has looked at the files.
  return popup("파일", {item(cmd::kPause), item(cmd::kReset), item(cmd::kScreenshot), separator(),
                        popup("상태 저장 (F5)", items(cmd::kStateSaveFirst, kStateSlotCount)),
                        popup("상태 불러오기 (F7)", items(cmd::kStateLoadFirst, kStateSlotCount)),
                        popup("슬롯 선택 (F6)", items(cmd::kStateSelectFirst, kStateSlotCount)),
                        item(cmd::kFastForward), item(cmd::kFrameAdvance), separator(),
                        item(cmd::kQuit)});
}

// The renderers are named one by one: OpenGL is shown first although its id, 1107, follows
// Software's 1106, and a run from items would reverse them.
MenuEntry settings_menu() {
  return popup(
      "설정",
      {popup("창 크기", items(cmd::kScale1, 4)), item(cmd::kFullscreen),
       popup("렌더러", {item(cmd::kRendererOpenGL), item(cmd::kRendererSoftware)}),
       popup("화면 필터", {item(cmd::kFilterNearest), item(cmd::kFilterBilinear)}),
       popup("스캔라인", {item(cmd::kScanlineOff), item(cmd::kScanline25), item(cmd::kScanline50)}),
       popup("ROM 모드", {item(cmd::kRomNew), item(cmd::kRomOld), separator(), item(cmd::kRomReload)}),
       separator(), item(cmd::kRewindEnabled), popup("런어헤드", items(cmd::kRunAheadFirst, 3)),
       separator(), item(cmd::kSound), item(cmd::kKeyConfig), item(cmd::kInputDefaults),
       item(cmd::kPadRescan)});
}

MenuEntry game_settings_menu() {
  return popup(
      "게임 설정",
      {popup("코인 A", items(cmd::kCoinAFirst, kCoinageCount)),
       popup("코인 B", items(cmd::kCoinBFirst, kCoinageCount)),
       popup("캐비닛", {item(cmd::kCabinetUpright), item(cmd::kCabinetCocktail)}),
       popup("데모 사운드", {item(cmd::kDemoSoundOn), item(cmd::kDemoSoundOff)}),
       popup("목숨", {item(cmd::kLives3), item(cmd::kLives4), item(cmd::kLives5), item(cmd::kFreePlay)}),
       popup("보너스 라이프", {item(cmd::kBonusLow), item(cmd::kBonusHigh)}),
       popup("난이도", {item(cmd::kDifficultyEasy), item(cmd::kDifficultyHard)}),
       popup("테스트 모드", {item(cmd::kTestModeOff), item(cmd::kTestModeOn)}), separator(),
       item(cmd::kDipDefaults)});
}

MenuEntry cheat_menu() {
  std::vector<MenuEntry> entries{item(cmd::kCheatsEnabled), separator()};
  // Both ends count: 1510 - 1502 + 1 = 9 flags.
  for (MenuEntry& e : items(cmd::kCheatFlagFirst, cmd::kCheatFlagLast - cmd::kCheatFlagFirst + 1)) {
    entries.push_back(std::move(e));
  }
  const std::vector<MenuEntry> rest{
      separator(),
      popup("지금 보조 파워", items(cmd::kSubPowerFirst, cmd::kSubPowerLast - cmd::kSubPowerFirst + 1)),
      item(cmd::kGetKeyNow), separator(),
      selection_popup("검 선택", cmd::kSwordOff, 5),
      selection_popup("종/크리스탈 선택", cmd::kBellCrystalOff, 2),
      selection_popup("방패 선택", cmd::kShieldOff, 5),
      selection_popup("갑옷 선택", cmd::kArmorOff, 6),
      selection_popup("부츠 선택", cmd::kBootsOff, 5)};
  entries.insert(entries.end(), rest.begin(), rest.end());
  return popup("치트", std::move(entries));
}

}  // namespace

std::vector<MenuEntry> build_menu_tree() {
  return {file_menu(), settings_menu(), game_settings_menu(), cheat_menu(),
          popup("도움말", {item(cmd::kKeysHelp), item(cmd::kAbout)})};
}

std::string menu_label_text(const std::string& label) {
  // Without a tab, find returns npos and substr takes the whole label.
  return label.substr(0, label.find('\t'));
}

std::string menu_label_shortcut(const std::string& label) {
  const size_t tab = label.find('\t');
  // The test is needed because npos + 1 wraps to 0, which would return the whole label.
  return tab == std::string::npos ? std::string() : label.substr(tab + 1);
}
