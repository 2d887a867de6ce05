// The menu tree: order of popups, items and separators, ids, labels and accelerator texts.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_tree.h"

namespace {

// One line per entry: "label" for popups (children follow, indented), "id label" for items,
// "-" for separators.
void flatten(const std::vector<MenuEntry>& entries, const std::string& indent,
             std::vector<std::string>& out) {
  // Entries are written in display order, so comparing the lines also checks the order of the
  // menu.
  for (const MenuEntry& e : entries) {
    switch (e.kind) {
      case MenuEntryKind::Separator: out.push_back(indent + "-"); break;
      // The label goes in whole, with its tab and shortcut: "1001 일시정지\tP".
      case MenuEntryKind::Item: out.push_back(indent + std::to_string(e.id) + " " + e.label); break;
      case MenuEntryKind::Popup:
        out.push_back(indent + "[" + e.label + "]");
        // Two more spaces per level tell a popup's children from the items that follow it: "[창
        // 크기]" is followed by "  1101 ...", and 1105 after it has no indent.
        flatten(e.children, indent + "  ", out);
        break;
    }
  }
}

const MenuEntry& top(const char* label) {
  // The tree is static because callers keep a reference into it. A local tree would be gone when
  // this returns.
  static const std::vector<MenuEntry> tree = build_menu_tree();
  for (const MenuEntry& e : tree) {
    if (e.label == label) return e;
  }
  // There is no entry to refer to for an unknown label, so the exception fails the calling test
  // and names the menu.
  throw std::runtime_error(std::string("no menu ") + label);
}

std::vector<std::string> lines_of(const MenuEntry& popup) {
  std::vector<std::string> out;
  // Starts from the children, so the popup's own label is not among the lines.
  flatten(popup.children, "", out);
  return out;
}

TEST(MenuTree, TopLevelMenusInOrder) {
  std::vector<std::string> labels;
  for (const MenuEntry& e : build_menu_tree()) {
    EXPECT_EQ(e.kind, MenuEntryKind::Popup);
    labels.push_back(e.label);
  }
  // Comparing whole vectors catches a missing, extra or moved menu alike.
  EXPECT_EQ(labels, (std::vector<std::string>{"파일", "설정", "게임 설정", "치트", "도움말"}));
}

TEST(MenuTree, FileAndHelpMenus) {
  // Ids do not follow display order: 1004 comes before the slot popups and 1003 closes the menu.
  EXPECT_EQ(lines_of(top("파일")),
            (std::vector<std::string>{"1001 일시정지\tP", "1002 리셋\tF2",
                                      "1004 스크린샷 저장\tF12", "-", "[상태 저장 (F5)]", "  1601 슬롯 0", "  1602 슬롯 1", "  1603 슬롯 2", "  1604 슬롯 3", "  1605 슬롯 4", "  1606 슬롯 5", "  1607 슬롯 6", "  1608 슬롯 7", "  1609 슬롯 8", "  1610 슬롯 9",
                                      "[상태 불러오기 (F7)]", "  1611 슬롯 0", "  1612 슬롯 1", "  1613 슬롯 2", "  1614 슬롯 3", "  1615 슬롯 4", "  1616 슬롯 5", "  1617 슬롯 6", "  1618 슬롯 7", "  1619 슬롯 8", "  1620 슬롯 9",
                                      "[슬롯 선택 (F6)]", "  1621 슬롯 0", "  1622 슬롯 1", "  1623 슬롯 2", "  1624 슬롯 3", "  1625 슬롯 4", "  1626 슬롯 5", "  1627 슬롯 6", "  1628 슬롯 7", "  1629 슬롯 8", "  1630 슬롯 9",
                                      "1631 빨리 감기\tTab", "1632 프레임 진행\tF8", "-", "1003 종료\tEsc"}));
  EXPECT_EQ(lines_of(top("도움말")), (std::vector<std::string>{"1902 키 안내", "1901 프로그램 정보"}));
}

TEST(MenuTree, SettingsMenu) {
  // OpenGL (1107) stands before Software (1106), and the separator above 1203 is indented because
  // it lies inside the ROM popup.
  EXPECT_EQ(lines_of(top("설정")),
            (std::vector<std::string>{
                "[창 크기]", "  1101 x1  (256×224, 픽셀 퍼펙트)", "  1102 x2  (512×448)",
                "  1103 x3  (768×672)", "  1104 x4  (1024×896)", "1105 전체화면\tF11",
                "[렌더러]", "  1107 OpenGL", "  1106 Software", "[화면 필터]",
                "  1110 Nearest (픽셀 퍼펙트)", "  1111 Bilinear (부드럽게)", "[스캔라인]",
                "  1120 없음", "  1121 25%", "  1122 50%", "[ROM 모드]", "  1201 신버전 (vtrndk)",
                "  1202 구버전 (vtrnkod)", "  -", "  1203 현재 ROM 다시 불러오기", "-",
                "1633 되감기 사용 (Backspace)", "[런어헤드]", "  1640 끄기", "  1641 1 프레임", "  1642 2 프레임",
                "1634 창이 비활성일 때 일시정지", "-",
                "1401 사운드 사용\tM", "1301 입력 설정...", "1302 입력 설정 기본값 복원",
                "1303 게임패드 다시 검색", "-", "1635 개발자 모드"}));
}

TEST(MenuTree, GameSettingsMenuWithBothCoinPopups) {
  std::vector<std::string> expected{"[코인 A]"};
  const char* labels[] = {"4코인 / 1크레딧",       "3코인 / 1크레딧",
                          "2코인 / 1크레딧",       "2코인 / 1크레딧 (5/3, 6/4)",
                          "2코인 / 1크레딧 (4/3)", "1코인 / 1크레딧",
                          "1코인 / 1크레딧 (2/3)", "1코인 / 1크레딧 (4/5)",
                          "1코인 / 1크레딧 (5/6)", "2코인 / 3크레딧",
                          "1코인 / 2크레딧",       "1코인 / 3크레딧",
                          "1코인 / 4크레딧",       "1코인 / 5크레딧",
                          "1코인 / 6크레딧"};
  // Both coin popups share the label table, with ids 20 apart: the first label is 1700 here and
  // 1720 below, the last 1714 and 1734. A label changed in just one popup fails.
  for (int k = 0; k < 15; ++k) expected.push_back("  " + std::to_string(1700 + k) + " " + labels[k]);
  expected.push_back("[코인 B]");
  for (int k = 0; k < 15; ++k) expected.push_back("  " + std::to_string(1720 + k) + " " + labels[k]);
  for (const char* line :
       {"[캐비닛]", "  1740 업라이트", "  1741 칵테일", "[데모 사운드]", "  1750 켜기",
        "  1751 끄기", "[목숨]", "  1760 3", "  1761 4", "  1762 5", "  1763 Free Play",
        "[보너스 라이프]", "  1770 30000 / 100000 / 200000", "  1771 50000 / 150000 / 250000",
        "[난이도]", "  1780 Easy", "  1781 Hard", "[테스트 모드]", "  1790 끄기", "  1791 켜기",
        "-", "1699 DIP 기본값 복원"}) {
    expected.push_back(line);
  }
  EXPECT_EQ(lines_of(top("게임 설정")), expected);
}

TEST(MenuTree, CheatMenu) {
  // In the selection popups "not used" comes first, set off by a separator from the real choices.
  // Item 1524 has no indent, as it follows the popup with 1520 to 1523 and is not part of it.
  EXPECT_EQ(
      lines_of(top("치트")),
      (std::vector<std::string>{
          "1501 치트 기능 사용", "-", "1502 무한 시간", "1503 에너지 무한", "1504 무한 알약",
          "1505 돈 무한", "1506 건틀렛 무한", "1507 무한 헬멧", "1508 부츠 무한",
          "1509 보조 파워 무한", "1510 항상 열쇠 보유", "-", "[지금 보조 파워]", "  1520 회오리",
          "  1521 Bomb", "  1522 Thunder", "  1523 파이어볼", "1524 지금 열쇠 얻기", "-",
          "[검 선택]", "  1530 사용 안 함", "  -", "  1531 그라디우스 검", "  1532 브로드 검",
          "  1533 거대한 검", "  1534 엑스칼리버", "  1535 전설의 검", "[종/크리스탈 선택]",
          "  1540 사용 안 함", "  -", "  1541 Bell", "  1542 Crystal", "[방패 선택]",
          "  1550 사용 안 함", "  -", "  1551 방패 없음", "  1552 Light", "  1553 Knight",
          "  1554 Hard", "  1555 Legend", "[갑옷 선택]", "  1560 사용 안 함", "  -",
          "  1561 갑옷 없음", "  1562 Light", "  1563 Knight", "  1564 Heavy", "  1565 Hard",
          "  1566 Legend", "[부츠 선택]", "  1570 사용 안 함", "  -", "  1571 부츠 없음",
          "  1572 Cloth", "  1573 Leather", "  1574 Ceramic", "  1575 Legend"}));
}

TEST(MenuTree, EveryIdIsUniqueAndInsideTheCommandRange) {
  std::set<int> ids;
  int items = 0;
  // The lambda calls itself, which needs a named std::function captured by reference; with auto it
  // could not use its own name.
  std::function<void(const std::vector<MenuEntry>&)> walk = [&](const std::vector<MenuEntry>& es) {
    for (const MenuEntry& e : es) {
      if (e.kind == MenuEntryKind::Item) {
        ++items;
        // insert reports false in second when the id is already there, so a duplicate fails at the
        // item that repeats it.
        EXPECT_TRUE(ids.insert(e.id).second) << "duplicate id " << e.id;
        EXPECT_GE(e.id, cmd::kFirstId);
        EXPECT_LE(e.id, cmd::kLastId);
      } else {
        // Popups and separators carry no command, and their id has to stay 0.
        EXPECT_EQ(e.id, 0);
      }
      // Runs for items too, so entries hung under an item by mistake would be counted. An empty
      // child list ends the recursion.
      walk(e.children);
    }
  };
  walk(build_menu_tree());
  // The sum over the five menus is 36 + 25 + 45 + 43 + 2. Adding or removing an item means
  // changing this number along with the expected lines above.
  EXPECT_EQ(items, 151);
}

TEST(MenuTree, AcceleratorTextIsSplitAtTheTab) {
  EXPECT_EQ(menu_label_text("일시정지\tP"), "일시정지");
  EXPECT_EQ(menu_label_shortcut("일시정지\tP"), "P");
  EXPECT_EQ(menu_label_text("Free Play"), "Free Play");
  // Without a tab the whole label is the text and the shortcut is empty.
  EXPECT_EQ(menu_label_shortcut("Free Play"), "");
}

}  // namespace
