// Settings file: parsing, validation of every field, the written layout and the atomic replace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <unistd.h>

#include "ui/settings/ini_file.h"
#include "ui/settings/settings.h"
#include "support/game_rows.h"

namespace {

namespace fs = std::filesystem;

// Gives every test its own folder and a Settings object already pointed at a file in it. Nothing
// is loaded or written until the test asks, so a test that writes no file starts from a missing
// one.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test runs going at the same time apart, and the test name keeps the
    // tests of one run apart.
    dir_ = fs::temp_directory_path() /
           ("vtrn_settings_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process numbers come round again, so a folder left by a run that died could hold an old
    // settings file that MissingFile and others would then read.
    fs::remove_all(dir_);
    // Names of parameterised tests contain a slash ("ReadsValueWithItsRule/0"), which makes the
    // path two levels deep, so the parent has to be created as well.
    fs::create_directories(dir_);
    settings_.path = dir_ / kSettingsFileName;
  }
  void TearDown() override {
    std::error_code ec;
    // Removing entries needs write permission on the folder, so the owner's rights come back
    // before remove_all. Both calls report through ec, so a failed clean-up does not throw out of
    // TearDown.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Replaces the whole file. Binary mode keeps line ends exactly as given, and the temporary
  // stream closes at the end of the statement, so the text is in the file before a following load.
  void write_file(const std::string& text) {
    std::ofstream(settings_.path, std::ios::binary) << text;
  }
  // Returns the raw bytes, so "\r\n" can be checked. A file that cannot be opened gives an empty
  // string, which then fails the caller's comparison.
  std::string read_file() const {
    std::ifstream in(settings_.path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Loads a file holding one section with one key.
  Settings load_one(const std::string& section, const std::string& key, const std::string& value) {
    write_file("[" + section + "]\n" + key + "=" + value + "\n");
    // A fresh object rather than settings_, so every field other than the one under test still has
    // its default. For Display, Scale, 9 the file reads "[Display]\nScale=9\n".
    Settings s;
    s.path = settings_.path;
    s.load();
    return s;
  }

  fs::path dir_;
  Settings settings_;
};

// The complete default file as the program writes it.
std::string default_file() {
  // Spelled out by hand instead of being built from Settings, so a changed default or a new key
  // shows up as a difference and has to be entered here too. Sections and keys stand in byte
  // order, with an empty line between sections and none after the last.
  std::string t;
  auto line = [&t](const std::string& s) { t += s + "\r\n"; };
  line("[Audio]");
  line("Enabled=1");
  line("");
  line("[Cheat]");
  for (const char* k : {"AlwaysKey=0", "Armor=-1", "BellCrystal=-1", "BootsSelect=-1", "Enabled=0",
                        "InfiniteBoots=0", "InfiniteEnergy=0", "InfiniteGauntlet=0", "InfiniteHelmet=0",
                        "InfiniteMoney=0", "InfinitePills=0", "InfiniteSubPower=0", "InfiniteTime=0",
                        "Shield=-1", "Sword=-1"})
    line(k);
  line("");
  line("[DIP]");
  // 254 is the 0xFE that the missing-file test expects in dip_a; the file holds it in decimal.
  line("SWA=254");
  line("SWB=255");
  line("");
  line("[Display]");
  for (const char* k : {"Filter=0", "Fullscreen=0", "Renderer=1", "Scale=1", "Scanline=0"}) line(k);
  line("");
  line("[Gamepad]");
  // Binding keys in byte order: names sorted, then slot digit, then Index < Joy < Type.
  const char* names[] = {"Coin1", "Coin2", "P1Button1", "P1Button2", "P1Down", "P1Left", "P1Right",
                         "P1Up", "P2Button1", "P2Button2", "P2Down", "P2Left", "P2Right", "P2Up",
                         "Service", "Start1", "Start2"};
  std::string gamepad;
  for (const char* n : names) {
    // Each of the 17 names has two slots of three lines, 102 lines in all. The slot digit follows
    // the name directly, so "P1Button10Index" is slot 0 of P1Button1, not a button 10.
    for (int slot = 0; slot < 2; ++slot) {
      const std::string base = std::string(n) + std::to_string(slot);
      line(base + "Index=0");
      line(base + "Joy=-1");
      line(base + "Type=0");
    }
    // "Deadzone" and "Encoding" sort between "Coin2..." and "P1...".
    if (std::string(n) == "Coin2") {
      line("Deadzone=16000");
      line("Encoding=2");
    }
  }
  line("");
  line("[Input]");
  for (const char* k : {"Coin1=53", "Coin2=54", "Encoding=20", "P1Button1=122", "P1Button2=120",
                        "P1Down=1073741905", "P1Left=1073741904", "P1Right=1073741903", "P1Up=1073741906",
                        "P2Button1=102", "P2Button2=103", "P2Down=115", "P2Left=97", "P2Right=100",
                        "P2Up=119", "Service=57", "Start1=49", "Start2=50"})
    line(k);
  line("");
  line("[ROM]");
  line("Mode=0");
  // The playback section comes last, after every section older files have.
  line("");
  line("[States]");
  for (const char* k : {"FastForward=4", "PauseOnFocusLoss=0", "Rewind=1", "RewindSeconds=60", "RunAhead=0", "Slot=0"}) line(k);
  return t;
}

// Ties the defaults in memory to the defaults on disk: the fields are checked after loading
// nothing, then the save must match default_file() byte for byte.
TEST_F(SettingsFile, MissingFileGivesDefaultsAndSaveWritesTheDefaultListing) {
  settings_.load();
  EXPECT_EQ(settings_.scale, 1);
  EXPECT_FALSE(settings_.fullscreen);
  EXPECT_EQ(settings_.renderer, Renderer::OpenGL);
  EXPECT_EQ(settings_.input.deadzone, 16000);
  EXPECT_EQ(settings_.dip_a, 0xFE);
  EXPECT_EQ(settings_.input.keys[0], 1073741904);
  ASSERT_TRUE(settings_.save());
  EXPECT_EQ(read_file(), default_file());
  EXPECT_FALSE(fs::exists(settings_.path.string() + ".tmp"));
}

// One row of the validation table: a line of the file and the value the program must hold after
// loading it. A row sets one of the four ways to reach the field. bool_field is the last resort
// and is used without a null check, so a row that sets none of the others must set it.
struct FieldCase {
  const char* section;
  const char* key;
  const char* value;
  int Settings::*field;  // null: checked through bool_field
  bool Settings::*bool_field;
  int expected;
  int (*enum_field)(const Settings&) = nullptr;  // set: checked through it (enum fields, as stored)
  int (*keyed_field)(const Settings&, const char* key) = nullptr;  // set: the game's row of this key
};

// Enum fields have types of their own and do not fit the int member pointer, so these functions
// turn them into the int that the row expects.
int renderer_of(const Settings& s) { return static_cast<int>(s.renderer); }
int filter_of(const Settings& s) { return static_cast<int>(s.filter); }
int release_of(const Settings& s) { return release_byte(s.rom_release); }
// Cheats are looked up by key rather than by member, so one function serves all flag rows and
// another all choice rows; the test passes in the row's own key.
int cheat_flag_of(const Settings& s, const char* key) { return cheat_flag(s, key) ? 1 : 0; }
int cheat_choice_of(const Settings& s, const char* key) { return cheat_choice(s, key); }

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. A failing row then shows as "Display/Scale=9" instead of a dump of bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.section << "/" << c.key << "=" << c.value; }

// SettingsFile already derives from Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SettingsValidation : public SettingsFile, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(SettingsValidation, ReadsValueWithItsRule) {
  const FieldCase& c = GetParam();
  const Settings s = load_one(c.section, c.key, c.value);
  // The order matters: keyed and enum rows leave both member pointers null, so they have to be
  // dealt with before the last branch reads through bool_field.
  if (c.keyed_field != nullptr) {
    EXPECT_EQ(c.keyed_field(s, c.key), c.expected) << c.section << "/" << c.key << "=" << c.value;
  } else if (c.enum_field != nullptr) {
    EXPECT_EQ(c.enum_field(s), c.expected) << c.section << "/" << c.key << "=" << c.value;
  } else if (c.field != nullptr) {
    EXPECT_EQ(s.*c.field, c.expected) << c.section << "/" << c.key << "=" << c.value;
  } else {
    EXPECT_EQ(s.*c.bool_field ? 1 : 0, c.expected) << c.section << "/" << c.key << "=" << c.value;
  }
}

// Scale is held to 1..4 (9 gives 4), but text that is not wholly a number ("2%", "0x", empty) or
// does not fit 32 bits gives the default 1, not a part of it. Switches count any nonzero number as
// on, even -1, while "yes" leaves the default. Choices are not clamped: a value off the list gives
// -1. Lists differ and can have gaps: 0 is valid for Shield but not for Sword, and BootsSelect
// takes 19 but not 15.
INSTANTIATE_TEST_SUITE_P(
    EveryRow, SettingsValidation,
    ::testing::Values(
        FieldCase{"Display", "Scale", "9", &Settings::scale, nullptr, 4},
        FieldCase{"Display", "Scale", "0", &Settings::scale, nullptr, 1},
        FieldCase{"Display", "Scale", "-3", &Settings::scale, nullptr, 1},
        FieldCase{"Display", "Scale", "0x2", &Settings::scale, nullptr, 2},
        FieldCase{"Display", "Scale", "03", &Settings::scale, nullptr, 3},
        FieldCase{"Display", "Scale", "2%", &Settings::scale, nullptr, 1},
        FieldCase{"Display", "Scale", "", &Settings::scale, nullptr, 1},
        FieldCase{"Display", "Scale", "99999999999", &Settings::scale, nullptr, 1},
        FieldCase{"Display", "Scale", "0x", &Settings::scale, nullptr, 1},
        FieldCase{"Display", "Fullscreen", "7", nullptr, &Settings::fullscreen, 1},
        FieldCase{"Display", "Fullscreen", "0", nullptr, &Settings::fullscreen, 0},
        FieldCase{"Display", "Renderer", "2", nullptr, nullptr, 1, renderer_of},
        FieldCase{"Display", "Renderer", "0", nullptr, nullptr, 0, renderer_of},
        FieldCase{"Display", "Filter", "1", nullptr, nullptr, 1, filter_of},
        FieldCase{"Display", "Filter", "2", nullptr, nullptr, 0, filter_of},
        FieldCase{"Display", "Scanline", "25", &Settings::scanline, nullptr, 25},
        FieldCase{"Display", "Scanline", "50", &Settings::scanline, nullptr, 50},
        FieldCase{"Display", "Scanline", "30", &Settings::scanline, nullptr, 0},
        FieldCase{"States", "PauseOnFocusLoss", "1", nullptr, &Settings::pause_on_focus_loss, 1},
        FieldCase{"States", "PauseOnFocusLoss", "0", nullptr, &Settings::pause_on_focus_loss, 0},
        FieldCase{"States", "PauseOnFocusLoss", "yes", nullptr, &Settings::pause_on_focus_loss, 0},
        FieldCase{"Audio", "Enabled", "0", nullptr, &Settings::sound_enabled, 0},
        FieldCase{"Audio", "Enabled", "-1", nullptr, &Settings::sound_enabled, 1},
        FieldCase{"ROM", "Mode", "5", nullptr, nullptr, 1, release_of},
        FieldCase{"ROM", "Mode", "0", nullptr, nullptr, 0, release_of},
        FieldCase{"Cheat", "Enabled", "1", nullptr, &Settings::cheats_enabled, 1},
        FieldCase{"Cheat", "InfiniteTime", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfiniteEnergy", "2", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfinitePills", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfiniteMoney", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfiniteGauntlet", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfiniteHelmet", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfiniteBoots", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "InfiniteSubPower", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "AlwaysKey", "1", nullptr, nullptr, 1, nullptr, cheat_flag_of},
        FieldCase{"Cheat", "Sword", "0", nullptr, nullptr, -1, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Sword", "5", nullptr, nullptr, 5, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Sword", "6", nullptr, nullptr, -1, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "BellCrystal", "-1", nullptr, nullptr, -1, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "BellCrystal", "7", nullptr, nullptr, -1, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "BellCrystal", "6", nullptr, nullptr, 6, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Shield", "0", nullptr, nullptr, 0, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Shield", "10", nullptr, nullptr, 10, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Shield", "11", nullptr, nullptr, -1, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Armor", "0", nullptr, nullptr, 0, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Armor", "13", nullptr, nullptr, 13, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "Armor", "16", nullptr, nullptr, -1, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "BootsSelect", "0", nullptr, nullptr, 0, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "BootsSelect", "19", nullptr, nullptr, 19, nullptr, cheat_choice_of},
        FieldCase{"Cheat", "BootsSelect", "15", nullptr, nullptr, -1, nullptr, cheat_choice_of}));

// Unlike choices, these go to the nearest limit: 300 becomes 255, -5 becomes 0, and the dead zone
// stays within 4000..30000. The section has no Encoding line, so the dead zone does not depend on
// one.
TEST_F(SettingsFile, ByteAndDeadzoneClamps) {
  write_file("[DIP]\nSWA=300\nSWB=-5\n[Gamepad]\nDeadzone=100\n");
  settings_.load();
  EXPECT_EQ(settings_.dip_a, 255);
  EXPECT_EQ(settings_.dip_b, 0);
  EXPECT_EQ(settings_.input.deadzone, 4000);
  write_file("[Gamepad]\nDeadzone=40000\n");
  // A new object, so the 30000 can only come from the second file and not from what the first load
  // left behind.
  Settings high;
  high.path = settings_.path;
  high.load();
  EXPECT_EQ(high.input.deadzone, 30000);
}

// Files written before the focus setting existed load with it off; every file keeps what it held
// through a load and a save, the setting included.
TEST_F(SettingsFile, PauseOnFocusLossRoundTrip) {
  struct Case {
    const char* what;
    const char* file;
    bool loaded;
    const char* written;  // the line the saved file holds
  };
  // The input lines end in "\n" and the expected ones in "\r\n", so a row passes only if the save
  // really wrote the line; the untouched input would not match.
  const Case cases[] = {
      {"older file without the key", "[Display]\nScale=2\n[States]\nSlot=3\n", false, "PauseOnFocusLoss=0\r\n"},
      {"older file without the section", "[Display]\nScale=2\n", false, "PauseOnFocusLoss=0\r\n"},
      {"setting on", "[Display]\nScale=2\n[States]\nPauseOnFocusLoss=1\nSlot=3\n", true, "PauseOnFocusLoss=1\r\n"},
      {"setting off", "[Display]\nScale=2\n[States]\nPauseOnFocusLoss=0\n", false, "PauseOnFocusLoss=0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.file);
    Settings first;
    first.path = settings_.path;
    first.load();
    EXPECT_EQ(first.pause_on_focus_loss, c.loaded);
    EXPECT_EQ(first.scale, 2);
    ASSERT_TRUE(first.save());
    const std::string text = read_file();
    EXPECT_NE(text.find(c.written), std::string::npos) << text;
    EXPECT_NE(text.find("Scale=2\r\n"), std::string::npos) << text;
    // Read back, the same; turned over and saved, the other way round.
    Settings again;
    again.path = settings_.path;
    again.load();
    EXPECT_EQ(again.pause_on_focus_loss, c.loaded);
    // Turning the value over tests both directions in every row. The third object then reads the
    // result from the file, so a change that stayed in memory would be noticed.
    again.pause_on_focus_loss = !c.loaded;
    ASSERT_TRUE(again.save());
    Settings turned;
    turned.path = settings_.path;
    turned.load();
    EXPECT_EQ(turned.pause_on_focus_loss, !c.loaded);
  }
}

// No field is touched between load and save, yet the file must change: the corrected values 1 and
// 0 are written in place of the two 2s.
TEST_F(SettingsFile, RendererAndFilterAreWrittenBackNormalised) {
  write_file("[Display]\nRenderer=2\nFilter=2\n");
  settings_.load();
  ASSERT_TRUE(settings_.save());
  const std::string text = read_file();
  EXPECT_NE(text.find("Renderer=1\r\n"), std::string::npos);
  EXPECT_NE(text.find("Filter=0\r\n"), std::string::npos);
}

// Without Encoding=20 the key code 97 is ignored and P1Left keeps its default. With it 97 counts,
// while 0 for P1Right still means the default 1073741903 rather than no key.
TEST_F(SettingsFile, KeysNeedInputEncoding20AndZeroMeansDefault) {
  write_file("[Input]\nP1Left=97\n");
  settings_.load();
  EXPECT_EQ(settings_.input.keys[kP1Left], 1073741904);
  write_file("[Input]\nEncoding=20\nP1Left=97\nP1Right=0\n");
  Settings s;
  s.path = settings_.path;
  s.load();
  EXPECT_EQ(s.input.keys[kP1Left], 97);
  EXPECT_EQ(s.input.keys[kP1Right], 1073741903);
}

// The three texts as they stand in the file, and the binding that must come out, in the order
// device, kind, number.
struct BindingCase {
  const char* joy;
  const char* type;
  const char* index;
  PadBinding expected;
};

void PrintTo(const BindingCase& c, std::ostream* os) {
  *os << "Joy=" << c.joy << " Type=" << c.type << " Index=" << c.index;
}

class SettingsBindings : public SettingsFile, public ::testing::WithParamInterface<BindingCase> {};

TEST_P(SettingsBindings, ValidatesKindNumberAndDevice) {
  const BindingCase& c = GetParam();
  // Encoding=2 is needed for the bindings to be read at all. "P1Button10" is P1Button1 with slot
  // 0, hence the index [kP1Button1][0] below.
  write_file(std::string("[Gamepad]\nEncoding=2\nP1Button10Joy=") + c.joy + "\nP1Button10Type=" + c.type +
             "\nP1Button10Index=" + c.index + "\n");
  settings_.load();
  const PadBinding& b = settings_.input.pad_bindings[kP1Button1][0];
  EXPECT_EQ(b.device, c.expected.device);
  EXPECT_EQ(b.kind, c.expected.kind);
  EXPECT_EQ(b.number, c.expected.number);
}

// Devices 0..15 are valid and others become -1. An unknown kind (9) becomes 0, and kind 0 also
// drops the device, as in the row with device 2. The number is clamped to 0..63 on its own (64
// gives 63, -4 gives 0), so a binding without a device still keeps its kind and number.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsBindings,
    ::testing::Values(BindingCase{"0", "1", "3", PadBinding{0, 1, 3}},
                      BindingCase{"0", "9", "3", PadBinding{-1, 0, 3}},
                      BindingCase{"16", "1", "3", PadBinding{-1, 1, 3}},
                      BindingCase{"15", "7", "64", PadBinding{15, 7, 63}},
                      BindingCase{"2", "0", "-4", PadBinding{-1, 0, 0}},
                      BindingCase{"-2", "2", "1", PadBinding{-1, 2, 1}}));

// The same binding values give device 0, kind 1, number 3 in the rows above; here only the
// Encoding line is absent. The dead zone in the same section is still read.
TEST_F(SettingsFile, BindingsNeedGamepadEncoding2) {
  write_file("[Gamepad]\nP1Button10Joy=0\nP1Button10Type=1\nP1Button10Index=3\nDeadzone=20000\n");
  settings_.load();
  EXPECT_EQ(settings_.input.pad_bindings[kP1Button1][0].kind, kBindNone);
  EXPECT_EQ(settings_.input.deadzone, 20000);
}

// One file with many oddities, each of which must leave its neighbours intact. Spaces and the "\r"
// around Scale are trimmed. Display is opened twice and both parts count, since Scale comes from
// the first and Scanline from the second.
TEST_F(SettingsFile, LineSyntax) {
  write_file("; comment\n# other\n[Display]\n  Scale  =  2  \r\nscale=4\nno equals here\n=5\n"
             "Filter=1\nFilter=0\n[Audio]\nEnabled=0\n[Display]\nScanline=25\n[\nFullscreen=1\n");
  settings_.load();
  EXPECT_EQ(settings_.scale, 2);
  EXPECT_EQ(settings_.filter, Filter::Nearest);
  EXPECT_EQ(settings_.scanline, 25);
  EXPECT_FALSE(settings_.sound_enabled);
  EXPECT_TRUE(settings_.fullscreen);  // "[" alone is no header: the key stays in Display
  // Keys are case-sensitive: "scale=4" did not override Scale, but is kept as a key of its own.
  EXPECT_EQ(settings_.ini.sections.at("Display").count("scale"), 1u);
}

TEST(IniFileValues, ValueMayHoldEqualsAndHeadersAreTrimmed) {
  IniFile ini;
  ini.parse("[ Extra ]\nA = b=c\n[Bad\nB=1");
  // The line is split at its first "=" only, and the spaces around key and value are dropped.
  EXPECT_EQ(ini.sections.at("Extra").at("A"), "b=c");
  EXPECT_EQ(ini.sections.at("Extra").at("B"), "1");  // "[Bad" is skipped, B stays in Extra
  EXPECT_EQ(ini.get_int("Extra", "B", 7), 1);
  // The key exists but "b=c" is no number, so the fallback is returned just as for a missing key
  // or section.
  EXPECT_EQ(ini.get_int("Extra", "A", 7), 7);
  EXPECT_EQ(ini.get_int("Extra", "missing", 7), 7);
  EXPECT_EQ(ini.get_int("Nope", "B", 7), 7);
  // Keys before any header belong to the section with the empty name. 0x19 is hexadecimal (16 + 9)
  // and 031 octal (3 * 8 + 1), so both give 25. The lowest 32-bit value is still read, while
  // 2147483648 is one too many and gives the fallback.
  ini.parse("X=0x19\nY=031\nZ=-2147483648\nW=2147483648\n");
  EXPECT_EQ(ini.get_int("", "X", 0), 25);
  EXPECT_EQ(ini.get_int("", "Y", 0), 25);
  EXPECT_EQ(ini.get_int("", "Z", 0), INT32_MIN);
  EXPECT_EQ(ini.get_int("", "W", 0), 0);
}

TEST_F(SettingsFile, UnknownSectionsAndKeysSurviveCommentsDoNot) {
  write_file("Top=1\n# note\n[Extra]\nFoo=bar\n[Display]\nScale=3\nUnknown=x\n");
  settings_.load();
  ASSERT_TRUE(settings_.save());
  const std::string text = read_file();
  // rfind from position 0 tests whether the text starts with this: keys without a section come
  // first, ahead of every header.
  EXPECT_EQ(text.rfind("Top=1\r\n\r\n[Audio]\r\n", 0), 0u) << text.substr(0, 40);
  const size_t display = text.find("[Display]\r\n");
  // The unknown section takes its place in byte order, between Display and Gamepad. Including the
  // next header in the search proves that nothing else slipped in between.
  const size_t extra = text.find("[Extra]\r\nFoo=bar\r\n\r\n[Gamepad]");
  EXPECT_NE(extra, std::string::npos);
  // If Display were missing, its position would be npos, the largest value, and this would fail
  // too.
  EXPECT_LT(display, extra);
  EXPECT_NE(text.find("Scale=3\r\nScanline=0\r\nUnknown=x\r\n"), std::string::npos);
  EXPECT_EQ(text.find("note"), std::string::npos);
}

// Loads Scale=3, saves 2, and checks both the new content and what else lies in the folder
// afterwards.
TEST_F(SettingsFile, SaveReplacesTheFileAtomically) {
  write_file("[Display]\nScale=3\n");
  settings_.load();
  settings_.scale = 2;
  // A file left at the temporary name of older versions is neither used nor removed: each save
  // writes a fresh file of its own and renames it into place.
  std::ofstream(settings_.path.string() + ".tmp") << "junk";
  ASSERT_TRUE(settings_.save());
  EXPECT_NE(read_file().find("Scale=2\r\n"), std::string::npos);
  std::ifstream leftover(settings_.path.string() + ".tmp");
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(leftover)), std::istreambuf_iterator<char>()), "junk");
  // The two files are the settings and the junk planted above; a temporary file left by the save
  // would make three.
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2) << "no temporary file of ours is left";
}

}  // namespace
