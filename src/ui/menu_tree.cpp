#include "ui/menu_tree.h"

#include <initializer_list>
#include <utility>

#include "ui/menu_ids.h"
#include "ui/state_slots.h"

namespace {

MenuEntry item(int id, const char* label) { return {MenuEntryKind::Item, id, label, {}}; }

MenuEntry separator() { return {MenuEntryKind::Separator, 0, "", {}}; }

MenuEntry popup(const char* label, std::vector<MenuEntry> children) {
  return {MenuEntryKind::Popup, 0, label, std::move(children)};
}

// A selection popup whose first item turns the selection off, followed by a separator.
MenuEntry selection_popup(const char* label, int off_id,
                          std::initializer_list<const char*> choices) {
  std::vector<MenuEntry> children{item(off_id, "사용 안 함"), separator()};
  int id = off_id + 1;
  for (const char* choice : choices) children.push_back(item(id++, choice));
  return popup(label, std::move(children));
}

MenuEntry file_menu() {
  std::vector<MenuEntry> save, load, select;
  for (int slot = 0; slot < kStateSlotCount; ++slot) {
    // Labels show the slot's time once the front end has looked at the files.
    const std::string label = "슬롯 " + std::to_string(slot);
    save.push_back({MenuEntryKind::Item, cmd::kStateSaveFirst + slot, label, {}});
    load.push_back({MenuEntryKind::Item, cmd::kStateLoadFirst + slot, label, {}});
    select.push_back({MenuEntryKind::Item, cmd::kStateSelectFirst + slot, label, {}});
  }
  return popup("파일", {item(cmd::kPause, "일시정지\tP"), item(cmd::kReset, "리셋\tF2"),
                        item(cmd::kScreenshot, "스크린샷 저장\tF12"), separator(),
                        popup("상태 저장 (F5)", std::move(save)), popup("상태 불러오기 (F7)", std::move(load)),
                        popup("슬롯 선택 (F6)", std::move(select)), item(cmd::kFastForward, "빨리 감기\tTab"),
                        item(cmd::kFrameAdvance, "프레임 진행\tF8"), separator(),
                        item(cmd::kQuit, "종료\tEsc")});
}

MenuEntry settings_menu() {
  return popup(
      "설정",
      {popup("창 크기", {item(1101, "x1  (256×224, 픽셀 퍼펙트)"), item(1102, "x2  (512×448)"),
                         item(1103, "x3  (768×672)"), item(1104, "x4  (1024×896)")}),
       item(cmd::kFullscreen, "전체화면\tF11"),
       popup("렌더러", {item(cmd::kRendererOpenGL, "OpenGL"),
                        item(cmd::kRendererSoftware, "Software")}),
       popup("화면 필터", {item(cmd::kFilterNearest, "Nearest (픽셀 퍼펙트)"),
                           item(cmd::kFilterBilinear, "Bilinear (부드럽게)")}),
       popup("스캔라인", {item(cmd::kScanlineOff, "없음"), item(cmd::kScanline25, "25%"),
                          item(cmd::kScanline50, "50%")}),
       popup("ROM 모드", {item(cmd::kRomNew, "신버전 (vtrndk)"),
                          item(cmd::kRomOld, "구버전 (vtrnkod)"), separator(),
                          item(cmd::kRomReload, "현재 ROM 다시 불러오기")}),
       separator(), item(cmd::kRewindEnabled, "되감기 사용 (Backspace)"),
       popup("런어헤드", {item(cmd::kRunAheadFirst, "끄기"), item(cmd::kRunAheadFirst + 1, "1 프레임"),
                          item(cmd::kRunAheadFirst + 2, "2 프레임")}),
       separator(), item(cmd::kSound, "사운드 사용\tM"), item(cmd::kKeyConfig, "입력 설정..."),
       item(cmd::kInputDefaults, "입력 설정 기본값 복원"),
       item(cmd::kPadRescan, "게임패드 다시 검색")});
}

MenuEntry game_settings_menu() {
  std::vector<MenuEntry> coin_a;
  std::vector<MenuEntry> coin_b;
  for (int k = 0; k < kCoinageCount; ++k) {
    coin_a.push_back(item(cmd::kCoinAFirst + k, kCoinageLabels[k]));
    coin_b.push_back(item(cmd::kCoinBFirst + k, kCoinageLabels[k]));
  }
  return popup(
      "게임 설정",
      {popup("코인 A", std::move(coin_a)), popup("코인 B", std::move(coin_b)),
       popup("캐비닛", {item(cmd::kCabinetUpright, "업라이트"),
                        item(cmd::kCabinetCocktail, "칵테일")}),
       popup("데모 사운드", {item(cmd::kDemoSoundOn, "켜기"), item(cmd::kDemoSoundOff, "끄기")}),
       popup("목숨", {item(cmd::kLives3, "3"), item(cmd::kLives4, "4"), item(cmd::kLives5, "5"),
                      item(cmd::kFreePlay, "Free Play")}),
       popup("보너스 라이프", {item(cmd::kBonusLow, "30000 / 100000 / 200000"),
                               item(cmd::kBonusHigh, "50000 / 150000 / 250000")}),
       popup("난이도", {item(cmd::kDifficultyEasy, "Easy"), item(cmd::kDifficultyHard, "Hard")}),
       popup("테스트 모드", {item(cmd::kTestModeOff, "끄기"), item(cmd::kTestModeOn, "켜기")}),
       separator(), item(cmd::kDipDefaults, "DIP 기본값 복원")});
}

MenuEntry cheat_menu() {
  return popup(
      "치트",
      {item(cmd::kCheatsEnabled, "치트 기능 사용"), separator(), item(1502, "무한 시간"),
       item(1503, "에너지 무한"), item(1504, "무한 알약"), item(1505, "돈 무한"),
       item(1506, "건틀렛 무한"), item(1507, "무한 헬멧"), item(1508, "부츠 무한"),
       item(1509, "보조 파워 무한"), item(1510, "항상 열쇠 보유"), separator(),
       popup("지금 보조 파워", {item(1520, "회오리"), item(1521, "Bomb"), item(1522, "Thunder"),
                                item(1523, "파이어볼")}),
       item(cmd::kGetKeyNow, "지금 열쇠 얻기"), separator(),
       selection_popup("검 선택", cmd::kSwordOff,
                       {"그라디우스 검", "브로드 검", "거대한 검", "엑스칼리버", "전설의 검"}),
       selection_popup("종/크리스탈 선택", cmd::kBellCrystalOff, {"Bell", "Crystal"}),
       selection_popup("방패 선택", cmd::kShieldOff,
                       {"방패 없음", "Light", "Knight", "Hard", "Legend"}),
       selection_popup("갑옷 선택", cmd::kArmorOff,
                       {"갑옷 없음", "Light", "Knight", "Heavy", "Hard", "Legend"}),
       selection_popup("부츠 선택", cmd::kBootsOff,
                       {"부츠 없음", "Cloth", "Leather", "Ceramic", "Legend"})});
}

}  // namespace

std::vector<MenuEntry> build_menu_tree() {
  return {file_menu(), settings_menu(), game_settings_menu(), cheat_menu(),
          popup("도움말", {item(cmd::kAbout, "프로그램 정보")})};
}

std::string menu_label_text(const std::string& label) {
  return label.substr(0, label.find('\t'));
}

std::string menu_label_shortcut(const std::string& label) {
  const size_t tab = label.find('\t');
  return tab == std::string::npos ? std::string() : label.substr(tab + 1);
}
