// Check marks: every rule, evaluated from the settings and the loop state.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_state.h"
#include "ui/settings/settings.h"
#include "support/game_rows.h"

namespace {

// Checks which menu items carry a check mark for a given set of settings, pause state and loaded
// release. Each table row changes fresh defaults through its setup function, then the
// parameterized test computes the marks and compares them with the expected ids over the row's
// group. Ids outside the group are not looked at, so an expected id has to be in the group to
// count. A separate test covers items that stay unmarked whatever the state.
struct CheckCase {
  const char* what;
  std::function<void(Settings&, bool& paused, Release& loaded)> setup;
  std::set<int> checked;  // among the ids of `group`, exactly these are checked
  std::vector<int> group;
};

// Both ends are included: range(1101, 1104) gives four ids. A last below first gives an empty
// list, and a case with an empty group would check nothing.
std::vector<int> range(int first, int last) {
  std::vector<int> ids;
  for (int id = first; id <= last; ++id) ids.push_back(id);
  return ids;
}

// The setup for cases that test the defaults: new release loaded, not paused, settings as
// constructed.
void none(Settings&, bool&, Release&) {}

// Names each case by what it sets up, so test listings stay readable and stable.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class CheckMarks : public ::testing::TestWithParam<CheckCase> {};

// A mark that is missing and a mark that is too many both fail, since the comparison runs over the
// whole group and not just over the expected ids.
TEST_P(CheckMarks, ExactlyTheExpectedItemsOfTheGroupAreChecked) {
  const CheckCase& c = GetParam();
  // Settings are built anew for each case, so no case depends on what another one changed.
  Settings s;
  bool paused = false;
  Release loaded = Release::New;
  // Setup gets references and has to run before the marks are computed, or its changes would not
  // show in them.
  c.setup(s, paused, loaded);
  MenuChecks checks;
  compute_menu_checks(checks, s, paused, loaded);
  for (int id : c.group) {
    // A set holds an id at most once, so count is 0 or 1 and serves as the expected state.
    EXPECT_EQ(checks.checked(id), c.checked.count(id) == 1) << c.what << ": id " << id;
  }
}

const std::vector<int> kCoinA = range(1700, 1714);
const std::vector<int> kCoinB = range(1720, 1734);

// Groups cover the neighbouring choices too, so a mark left on the old choice is caught. Some
// ranges also span ids without a menu item, such as 1715 to 1719 between the coin popups, and
// these must read as unchecked. One dip_b value sets the marks of both coin popups: 0x8F gives
// 1705 and 1721, while 0x00 matches no item and leaves both without a mark.
INSTANTIATE_TEST_SUITE_P(
    EveryRule, CheckMarks,
    ::testing::Values(
        CheckCase{"running", none, {}, {1001}},
        CheckCase{"paused", [](Settings&, bool& p, Release&) { p = true; }, {1001}, {1001}},
        CheckCase{"scale 1", none, {1101}, range(1101, 1104)},
        CheckCase{"scale 3", [](Settings& s, bool&, Release&) { s.scale = 3; }, {1103},
                  range(1101, 1104)},
        CheckCase{"windowed", none, {}, {1105}},
        CheckCase{"runs without focus", none, {}, {1634}},
        CheckCase{"waits without focus", [](Settings& s, bool&, Release&) { s.pause_on_focus_loss = true; }, {1634},
                  {1634}},
        CheckCase{"fullscreen", [](Settings& s, bool&, Release&) { s.fullscreen = true; }, {1105},
                  {1105}},
        CheckCase{"OpenGL", none, {1107}, {1106, 1107}},
        CheckCase{"software", [](Settings& s, bool&, Release&) { s.renderer = Renderer::Software; }, {1106},
                  {1106, 1107}},
        CheckCase{"nearest", none, {1110}, {1110, 1111}},
        CheckCase{"bilinear", [](Settings& s, bool&, Release&) { s.filter = Filter::Bilinear; }, {1111},
                  {1110, 1111}},
        CheckCase{"no scanlines", none, {1120}, {1120, 1121, 1122}},
        CheckCase{"25%", [](Settings& s, bool&, Release&) { s.scanline = 25; }, {1121},
                  {1120, 1121, 1122}},
        CheckCase{"50%", [](Settings& s, bool&, Release&) { s.scanline = 50; }, {1122},
                  {1120, 1121, 1122}},
        // The loaded set decides, not the saved mode.
        CheckCase{"new set loaded, old saved",
                  [](Settings& s, bool&, Release&) { s.rom_release = Release::Old; }, {1201}, {1201, 1202}},
        CheckCase{"old set loaded, new saved", [](Settings&, bool&, Release& o) { o = Release::Old; },
                  {1202}, {1201, 1202}},
        CheckCase{"sound on", none, {1401}, {1401}},
        CheckCase{"sound off", [](Settings& s, bool&, Release&) { s.sound_enabled = false; }, {},
                  {1401}},
        CheckCase{"default coinage", none, {1705, 1725}, range(1700, 1734)},
        CheckCase{"dip_b 0x00 has no coinage item",
                  [](Settings& s, bool&, Release&) { s.dip_b = 0x00; }, {}, range(1700, 1734)},
        CheckCase{"dip_b 0x8F", [](Settings& s, bool&, Release&) { s.dip_b = 0x8F; }, {1705, 1721},
                  range(1700, 1734)},
        CheckCase{"dip_b 0xA7", [](Settings& s, bool&, Release&) { s.dip_b = 0xA7; }, {1700, 1734},
                  range(1700, 1734)},
        CheckCase{"default dip_a", none, {1740, 1750, 1761, 1770, 1780, 1790},
                  range(1740, 1791)},
        CheckCase{"dip_a 0x01 all others clear",
                  [](Settings& s, bool&, Release&) { s.dip_a = 0x01; },
                  {1741, 1751, 1763, 1771, 1781, 1791}, range(1740, 1791)},
        CheckCase{"lives 3", [](Settings& s, bool&, Release&) { s.dip_a = 0xF6; }, {1760},
                  range(1760, 1763)},
        CheckCase{"lives 5", [](Settings& s, bool&, Release&) { s.dip_a = 0xFA; }, {1762},
                  range(1760, 1763)},
        CheckCase{"cheats off", none, {}, range(1501, 1510)},
        CheckCase{"cheats and every flag on",
                  [](Settings& s, bool&, Release&) {
                    // Item 1501 follows this switch and the other items follow their own flags.
                    // The money case below has 1505 checked with 1501 clear, so a flag's mark does
                    // not wait for the switch.
                    s.cheats_enabled = true;
                    s.cheat_flags.fill(true);
                  },
                  {1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510},
                  range(1501, 1510)},
        CheckCase{"one flag (money)",
                  [](Settings& s, bool&, Release&) { cheat_flag(s, "InfiniteMoney") = true; }, {1505},
                  range(1501, 1510)},
        CheckCase{"selections off", none, {1530, 1540, 1550, 1560, 1570}, range(1530, 1575)},
        CheckCase{"selections at zero",
                  [](Settings& s, bool&, Release&) {
                    // Zero is a choice of its own here, "none" (1551, 1561, 1571), and differs
                    // from the default "not used" (1550, 1560, 1570). Sword and BellCrystal are
                    // left alone and keep their "not used" marks.
                    cheat_choice(s, "Shield") = 0;
                    cheat_choice(s, "Armor") = 0;
                    cheat_choice(s, "BootsSelect") = 0;
                  },
                  {1530, 1540, 1551, 1561, 1571}, range(1530, 1575)},
        CheckCase{"selections at their last values",
                  [](Settings& s, bool&, Release&) {
                    // The values do not start again at 1 for each popup: Sword 5 is item 1535, but
                    // BellCrystal 6 is 1542, Shield 10 is 1555, Armor 15 is 1566 and BootsSelect
                    // 19 is 1575.
                    cheat_choice(s, "Sword") = 5;
                    cheat_choice(s, "BellCrystal") = 6;
                    cheat_choice(s, "Shield") = 10;
                    cheat_choice(s, "Armor") = 15;
                    cheat_choice(s, "BootsSelect") = 19;
                  },
                  {1535, 1542, 1555, 1566, 1575}, range(1530, 1575)},
        CheckCase{"selections in the middle",
                  [](Settings& s, bool&, Release&) {
                    // Together with the last values these fix the step: Shield 8 is 1553 and 10 is
                    // 1555, so one more in the value is one more in the id.
                    cheat_choice(s, "Sword") = 2;
                    cheat_choice(s, "BellCrystal") = 5;
                    cheat_choice(s, "Shield") = 8;
                    cheat_choice(s, "Armor") = 13;
                    cheat_choice(s, "BootsSelect") = 17;
                  },
                  {1532, 1541, 1553, 1564, 1573}, range(1530, 1575)}));

// Cheats on, a sword chosen, paused and the old release loaded give other items their marks, so a
// rule that spills over onto a command item would show here.
TEST(CheckMarksNever, CommandItemsAreNeverChecked) {
  Settings s;
  s.cheats_enabled = true;
  cheat_choice(s, "Sword") = 1;
  MenuChecks checks;
  compute_menu_checks(checks, s, true, Release::Old);
  for (int id : {1002, 1003, 1004, 1203, 1301, 1302, 1303, 1520, 1521, 1522, 1523, 1524, 1699,
                 1901}) {
    EXPECT_FALSE(checks.checked(id)) << id;
  }
  // An id that no menu item has must answer false as well.
  EXPECT_FALSE(checks.checked(999));
  EXPECT_FALSE(checks.checked(1902));
}

}  // namespace
