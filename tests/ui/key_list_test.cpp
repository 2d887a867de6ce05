// Every key and option of the program is listed where a player looks for it: the help menu's
// key window, the usage text, the manual page, the player's manual (docs/manual.md), the README's
// key table and the Windows read-me.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/cli/command_line.h"
#include "support/menu_fixture.h"
#include "support/text_file.h"
#include "ui/menus/commands.h"
#include "ui/text/english_fallback.h"
#include "ui/menus/menu_ids.h"

namespace {

namespace fs = std::filesystem;

// The text with the manual page's escapes of '-' removed.
std::string plain(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '-') continue;
    out.push_back(text[i]);
  }
  return out;
}

TEST_F(MenuFixture, HelpMenuShowsEveryKey) {
  dispatch_command(play_, cmd::kKeysHelp);
  ASSERT_EQ(shown_dialogs().size(), 1u);
  EXPECT_EQ(shown_dialogs()[0].caption, "키 안내");
  EXPECT_EQ(english_fallback(shown_dialogs()[0].caption), "Keys");
  const std::string text = english_fallback(shown_dialogs()[0].text);
  // The game keys as set (here the defaults, named as the fake host names keys), then the hot keys.
  for (const char* key : {"1P Button 1: Z", "1P Button 2: X", "2P Left: A", "2P Right: D", "2P Up: W", "2P Down: S",
                          "2P Button 1: F", "2P Button 2: G", "Coin 1: #53", "Start 2: #50", "Service: #57", "P: Pause",
                          "M: Sound", "F2: Reset", "F5: Save State", "F6: Select Slot", "F7: Load State",
                          "F8: Frame Advance", "Tab (held): Fast Forward", "Backspace (held): Rewind",
                          "F11, Alt+Enter: Fullscreen", "F12: Screenshot", "Esc", "Ctrl+O: Open ROM Set"}) {
    EXPECT_NE(text.find(key), std::string::npos) << key << " in\n" << text;
  }
}

TEST(KeyList, TheManualsListEveryKeyAndOption) {
  const fs::path source = VTRN_SOURCE_DIR;
  std::ostringstream usage;
  print_usage(usage, "vtrn");
  struct Document {
    const char* name;
    std::string text;
    bool options;  // lists the command line options too
  };
  const std::vector<Document> documents = {
      {"usage", usage.str(), true},
      {"manual page", plain(read_text(source / "dist/linux/vtrn.6")), true},
      {"player's manual", read_text(source / "docs/manual.md"), true},
      {"README", read_text(source / "README.md"), true},
      {"Windows read-me", read_text(source / "dist/windows/README.txt"), false},
  };
  const std::vector<const char*> keys = {"F2", "F5", "F6", "F7", "F8", "F11", "F12", "Tab", "Backspace", "Esc", "Ctrl+O"};
  const std::vector<const char*> options = {"--record", "--replay", "--headless", "--new", "--old", "--mute"};
  for (const Document& d : documents) {
    ASSERT_FALSE(d.text.empty()) << d.name;
    for (const char* key : keys) {
      const bool found = d.text.find(key) != std::string::npos ||
                         (std::string(key) == "Esc" && d.text.find("Escape") != std::string::npos);
      EXPECT_TRUE(found) << key << " missing in the " << d.name;
    }
    if (!d.options) continue;
    for (const char* option : options) EXPECT_NE(d.text.find(option), std::string::npos) << option << " in " << d.name;
  }
  // What only the manual page and the player's manual explain.
  for (const Document& d : {documents[1], documents[2]}) {
    for (const char* part : {"VTRN_TRACE_INPUT", "vtrndk-", ".sta", "run-ahead"}) {
      EXPECT_NE(d.text.find(part), std::string::npos) << part << " in " << d.name;
    }
  }
}

}  // namespace
