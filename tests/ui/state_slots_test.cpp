// Slot files and labels, and the playback section of the settings file.
#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_dir.h"
#include "ui/english_fallback.h"
#include "ui/ini_file.h"
#include "ui/state_slots.h"

namespace {

TEST(StateSlots, FileNamesLabelsAndTheNextSlot) {
  EXPECT_EQ(state_slot_path("/x", "vtrndk", 3), std::filesystem::path("/x/vtrndk-3.sta"));
  EXPECT_EQ(state_slot_path("/x", "vtrnkod", 0), std::filesystem::path("/x/vtrnkod-0.sta"));
  EXPECT_EQ(next_slot(0), 1);
  EXPECT_EQ(next_slot(9), 0);

  TempDir dir;
  const std::filesystem::path path = dir / "vtrndk-4.sta";
  EXPECT_FALSE(read_slot_info(path).filled);
  EXPECT_EQ(slot_menu_label(4, read_slot_info(path)), "슬롯 4  (비어 있음)");
  EXPECT_EQ(english_fallback(slot_menu_label(4, read_slot_info(path))), "Slot 4  (empty)");
  std::ofstream(path) << "x";
  const SlotInfo filled = read_slot_info(path);
  ASSERT_TRUE(filled.filled);
  // The label carries the file's local time, month-day hour:minute.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[64];
  std::snprintf(expected, sizeof expected, "슬롯 4  (%02d-%02d ", local.tm_mon + 1, local.tm_mday);
  EXPECT_EQ(slot_menu_label(4, filled).rfind(expected, 0), 0u) << slot_menu_label(4, filled);
}

TEST(StateSlots, PlaybackSettingsKeepTheirDefaultsForBadValues) {
  struct Case {
    const char* key;
    const char* value;
    int PlaybackSettings::*field;
    int expected;
  };
  const Case cases[] = {
      {"Slot", "7", &PlaybackSettings::slot, 7},          {"Slot", "10", &PlaybackSettings::slot, 0},
      {"Slot", "-1", &PlaybackSettings::slot, 0},         {"FastForward", "0", &PlaybackSettings::fast_forward, 0},
      {"FastForward", "8", &PlaybackSettings::fast_forward, 8},
      {"FastForward", "1", &PlaybackSettings::fast_forward, 4},
      {"FastForward", "9", &PlaybackSettings::fast_forward, 4},
      {"RewindSeconds", "120", &PlaybackSettings::rewind_seconds, 120},
      {"RewindSeconds", "9", &PlaybackSettings::rewind_seconds, 60},
      {"RunAhead", "2", &PlaybackSettings::run_ahead, 2}, {"RunAhead", "3", &PlaybackSettings::run_ahead, 0},
      {"RunAhead", "x", &PlaybackSettings::run_ahead, 0},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ini.parse(std::string("[States]\n") + c.key + "=" + c.value + "\n");
    PlaybackSettings p;
    read_playback_settings(ini, p);
    EXPECT_EQ(p.*c.field, c.expected) << c.key << "=" << c.value;
  }
  IniFile ini;
  ini.parse("[States]\nRewind=0\n");
  PlaybackSettings p;
  read_playback_settings(ini, p);
  EXPECT_FALSE(p.rewind);
  write_playback_settings(ini, p);
  EXPECT_EQ(ini.serialize(), "[States]\r\nFastForward=4\r\nRewind=0\r\nRewindSeconds=60\r\nRunAhead=0\r\nSlot=0\r\n");
}

}  // namespace
