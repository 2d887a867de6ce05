// Saving the settings writes only what this program changed over what the file holds now (two
// programs at once keep each other's changes), and the changes made for one run only (a
// command-line option, a screen too small for the kept scale, a replay's switches) never reach
// the file until the player chooses a value himself.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/settings/ini_file.h"
#include "ui/settings/settings.h"

namespace {

std::string text_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int32_t file_value(const std::filesystem::path& path, const char* section, const char* key, int32_t fallback) {
  IniFile ini;
  ini.load(path);
  return ini.get_int(section, key, fallback);
}

Settings opened(const std::filesystem::path& path) {
  Settings s;
  s.path = path;
  s.load();
  return s;
}

TEST(SettingsMerge, TwoProgramsAtOnceKeepEachOthersChanges) {
  TempDir dir;
  const std::filesystem::path path = dir / kSettingsFileName;
  std::ofstream(path, std::ios::binary) << "[Display]\r\nScale=2\r\n[Audio]\r\nEnabled=1\r\n[Mine]\r\nKept=7\r\n";
  Settings first = opened(path);
  Settings second = opened(path);

  first.scale = 3;
  ASSERT_TRUE(first.save());
  second.sound_enabled = false;
  ASSERT_TRUE(second.save());  // the last to write does not undo the first one's scale
  EXPECT_EQ(file_value(path, "Display", "Scale", 0), 3);
  EXPECT_EQ(file_value(path, "Audio", "Enabled", -1), 0);
  EXPECT_EQ(file_value(path, "Mine", "Kept", 0), 7);

  // Another change of the first program later still leaves the second one's sound alone, and the
  // first program's stale sound setting is no change of its own.
  first.playback.slot = 6;
  ASSERT_TRUE(first.save());
  EXPECT_EQ(file_value(path, "Audio", "Enabled", -1), 0);
  EXPECT_EQ(file_value(path, "States", "Slot", -1), 6);
  EXPECT_EQ(file_value(path, "Display", "Scale", 0), 3);

  // A key both change: the later change wins.
  second.scale = 4;
  ASSERT_TRUE(second.save());
  first.scale = 1;
  ASSERT_TRUE(first.save());
  EXPECT_EQ(file_value(path, "Display", "Scale", 0), 1);

  // The file went away while the program ran: it is written whole again.
  std::filesystem::remove(path);
  second.cheats_enabled = true;
  ASSERT_TRUE(second.save());
  EXPECT_EQ(file_value(path, "Cheat", "Enabled", -1), 1);
  EXPECT_EQ(file_value(path, "DIP", "SWA", -1), 0xFE);
}

TEST(SettingsMerge, ChangesForThisRunStayOutOfTheFile) {
  struct Case {
    const char* what;
    const char* file;  // "" = no file yet
    std::function<void(Settings&)> for_this_run;
    const char* section;
    const char* key;
    int32_t file_keeps;  // what the file says after saves (-1000: the key is not written)
    int32_t run_value;   // what the run uses
    int32_t next_start;  // what the next start reads
    std::function<int32_t(const Settings&)> field;
  };
  const auto sound = [](const Settings& s) { return s.sound_enabled ? 1 : 0; };
  const auto scale = [](const Settings& s) { return s.scale; };
  const auto mode = [](const Settings& s) { return release_byte(s.rom_release); };
  const auto swa = [](const Settings& s) { return static_cast<int32_t>(s.dip_a); };
  const std::vector<Case> cases = {
      {"--mute", "[Audio]\r\nEnabled=1\r\n", [](Settings& s) { s.sound_enabled = false; }, "Audio", "Enabled", 1, 0, 1,
       sound},
      {"--mute on the first start", "", [](Settings& s) { s.sound_enabled = false; }, "Audio", "Enabled", -1000, 0,
       1, sound},
      {"x4 kept on a small screen", "[Display]\r\nScale=4\r\n", [](Settings& s) { s.scale = 3; }, "Display", "Scale",
       4, 3, 4, scale},
      {"--old", "[ROM]\r\nMode=0\r\n", [](Settings& s) { s.rom_release = Release::Old; }, "ROM", "Mode", 0, 1, 0, mode},
      {"a replay's switches", "[DIP]\r\nSWA=254\r\n", [](Settings& s) { s.dip_a = 0x12; }, "DIP", "SWA", 254, 0x12,
       254, swa},
      {"held twice keeps the file's value", "[DIP]\r\nSWA=254\r\n",
       [](Settings& s) {
         s.dip_a = 0x12;
         s.hold_for_this_run([](Settings& again) { again.dip_a = 0x34; });
       },
       "DIP", "SWA", 254, 0x34, 254, swa},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const std::filesystem::path path = dir / kSettingsFileName;
    if (*c.file != '\0') std::ofstream(path, std::ios::binary) << c.file;
    Settings s = opened(path);
    s.hold_for_this_run(c.for_this_run);
    EXPECT_EQ(c.field(s), c.run_value);
    s.playback.slot = 3;  // an ordinary change, saved with the others
    ASSERT_TRUE(s.save());
    ASSERT_TRUE(s.save());
    EXPECT_EQ(file_value(path, c.section, c.key, -1000), c.file_keeps) << text_of(path);
    EXPECT_EQ(file_value(path, "States", "Slot", -1), 3);
    EXPECT_EQ(c.field(s), c.run_value) << "saving does not undo the run's value";
    EXPECT_EQ(c.field(opened(path)), c.next_start) << "the next plain start";
  }
}

TEST(SettingsMerge, APlayersOwnChoiceAfterAHoldIsSaved) {
  TempDir dir;
  const std::filesystem::path path = dir / kSettingsFileName;
  std::ofstream(path, std::ios::binary) << "[Audio]\r\nEnabled=1\r\n[Display]\r\nScale=4\r\n";
  Settings s = opened(path);
  s.hold_for_this_run([](Settings& run) {
    run.sound_enabled = false;
    run.scale = 2;
  });
  s.sound_enabled = true;  // M: sound on again, the player's choice
  ASSERT_TRUE(s.save());
  EXPECT_EQ(file_value(path, "Audio", "Enabled", -1), 1);
  s.sound_enabled = false;  // and off again: now that is the player's setting
  ASSERT_TRUE(s.save());
  EXPECT_EQ(file_value(path, "Audio", "Enabled", -1), 0);
  EXPECT_EQ(file_value(path, "Display", "Scale", -1), 4) << "the scale is still held";
  s.scale = 1;
  ASSERT_TRUE(s.save());
  EXPECT_EQ(file_value(path, "Display", "Scale", -1), 1);
}

}  // namespace
