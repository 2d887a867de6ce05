// Slot files and labels, and the playback section of the settings file.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/playback/state_files.h"
#include "board/board.h"
#include "board/save_state.h"
#include "support/temp_dir.h"
#include "ui/text/english_fallback.h"
#include "ui/settings/ini_file.h"
#include "ui/playback/state_slots.h"

namespace {

// Slot numbers run from 0 to 9 and wrap round, so the slot after 9 is 0. The label is checked both
// before the slot file exists and after a state has been written to it.
TEST(StateSlots, FileNamesLabelsAndTheNextSlot) {
  EXPECT_EQ(state_slot_path("/x", "vtrndk", 3), std::filesystem::path("/x/vtrndk-3.sta"));
  EXPECT_EQ(state_slot_path("/x", "vtrnkod", 0), std::filesystem::path("/x/vtrnkod-0.sta"));
  EXPECT_EQ(next_slot(0), 1);
  EXPECT_EQ(next_slot(9), 0);

  TempDir dir;
  const std::filesystem::path path = dir / "vtrndk-4.sta";
  // Nothing has been written yet, so a missing file has to read as an empty slot and not as an
  // error.
  EXPECT_FALSE(read_slot_info(path).filled);
  EXPECT_EQ(slot_menu_label(4, read_slot_info(path)), "슬롯 4  (비어 있음)");
  EXPECT_EQ(english_fallback(slot_menu_label(4, read_slot_info(path))), "Slot 4  (empty)");
  auto board = std::make_unique<Board>();
  std::vector<uint8_t> state;
  save_state(*board, RomSetIdentity{}, false, state);
  std::string error;
  ASSERT_TRUE(write_state_file(path, state, error)) << error;
  const SlotInfo filled = read_slot_info(path);
  ASSERT_TRUE(filled.filled);
  // The label carries the file's local time, month-day hour:minute.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[64];
  // tm_mon counts from 0, hence the + 1: 5 March gives "슬롯 4  (03-05 ". The text stops before the
  // hour, so a minute that passes between writing the file and reading the clock cannot fail the
  // test.
  std::snprintf(expected, sizeof expected, "슬롯 4  (%02d-%02d ", local.tm_mon + 1, local.tm_mday);
  // rfind with position 0 can only match at the very start, which makes this a prefix test; the
  // time that follows is left unchecked.
  EXPECT_EQ(slot_menu_label(4, filled).rfind(expected, 0), 0u) << slot_menu_label(4, filled);
}

// Whatever is in a slot's place that is not a state of this program is marked as damaged in the
// slot menus, with what is wrong with it.
TEST(StateSlots, DamagedSlotsAreMarked) {
  auto board = std::make_unique<Board>();
  std::vector<uint8_t> state;
  save_state(*board, RomSetIdentity{}, false, state);
  // A properly packed state, needed as raw bytes so that one case below can store only part of it.
  std::vector<uint8_t> packed;
  std::string error;
  ASSERT_TRUE(compress_state(state, packed, error)) << error;
  // Writes the bytes as they are, without going through write_state_file, so that a slot can hold
  // content which is not a valid state. With no bytes it still creates the file, of size zero.
  const auto write = [](const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
  };
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> setup;
    const char* problem;  // part of the reason
  };
  // The lambdas capture write and packed by reference; both live in this scope and so outlast the
  // loop that calls them.
  const std::vector<Case> cases = {
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }, "a folder"},
      {"zero bytes", [&](const std::filesystem::path& p) { write(p, {}); }, "empty"},
      {"garbage", [&](const std::filesystem::path& p) { write(p, std::vector<uint8_t>(3000, 0x5A)); }, ""},
      {"cut short", [&](const std::filesystem::path& p) {
         // Keeps the first half, rounded down: 1001 packed bytes would leave 500. Unlike the
         // garbage case, the file begins as a real packed state does and only its end is missing.
         write(p, std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2)));
       }, ""},
  };
  for (const Case& c : cases) {
    // A new folder for each case, because every case uses the same file name and the folder made
    // by the first would block the files of the others.
    TempDir dir;
    const std::filesystem::path path = dir / "vtrndk-2.sta";
    c.setup(path);
    const SlotInfo info = read_slot_info(path);
    EXPECT_TRUE(info.damaged) << c.what;
    EXPECT_FALSE(info.filled) << c.what;
    EXPECT_NE(info.problem.find(c.problem), std::string::npos) << c.what << ": " << info.problem;
    // Checked apart from the wording, since the menu label says only that the slot is damaged and
    // the reason has to come from here.
    EXPECT_FALSE(info.problem.empty()) << c.what;
    EXPECT_EQ(slot_menu_label(2, info), "슬롯 2  (손상됨)") << c.what;
    EXPECT_EQ(english_fallback(slot_menu_label(2, info)), "Slot 2  (damaged)") << c.what;
  }
}

// Saving into a slot whose place is taken says what is in the way, in the system's words where
// the system refused.
TEST(StateSlots, SaveRefusalsSayWhatIsWrong) {
  // The content plays no part in the result: each case has to fail because of its path.
  const std::vector<uint8_t> state(64, 1);
  struct Case {
    const char* what;
    // Prepares the obstacle and returns the path to write to, since the target is not the same in
    // every case.
    std::function<std::filesystem::path(const TempDir&)> setup;
    const char* message_part;
  };
  const std::vector<Case> cases = {
      {"a folder in the slot's place",
       [](const TempDir& d) {
         std::filesystem::create_directory(d / "vtrndk-0.sta");
         return d / "vtrndk-0.sta";
       },
       "(a folder)"},
      {"a file in the folder's place",
       [](const TempDir& d) {
         std::ofstream(d / "file") << "x";
         // The parent of this path is a regular file, so the system refuses it with ENOTDIR, whose
         // text is the expected message.
         return d / "file" / "vtrndk-0.sta";
       },
       "Not a directory"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::filesystem::path path = c.setup(dir);
    std::string error;
    EXPECT_FALSE(write_state_file(path, state, error)) << c.what;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.what << ": " << error;
  }
}

TEST(StateSlots, PlaybackSettingsKeepTheirDefaultsForBadValues) {
  struct Case {
    const char* key;
    const char* value;
    // A pointer to member lets one table check several int settings; p.*c.field below reads the
    // field that the row names.
    int PlaybackSettings::*field;
    int expected;
  };
  // Rows pair accepted values with refused ones, and a refused value must give that setting's
  // default: Slot 10 becomes 0, FastForward 1 and 9 become 4, RewindSeconds 9 becomes 60.
  // FastForward 0 is valid although 1 is not.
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
    // Constructed anew for each row, so a value read for one row cannot pass for the default in
    // the next.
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
  // Only Rewind was in the parsed text; the other four keys come from the defaults in p. The
  // output has its keys in alphabetical order and ends lines with CRLF, although the input used a
  // bare LF.
  EXPECT_EQ(ini.serialize(), "[States]\r\nFastForward=4\r\nRewind=0\r\nRewindSeconds=60\r\nRunAhead=0\r\nSlot=0\r\n");
}

}  // namespace
