// The record of an interactive run without any window: a powered-on board, settings in a
// temporary folder, the menu state, and a fake host that records boxes, titles and video changes.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "session/session.h"
#include "ui/run/play_state.h"
#include "support/fake_host.h"
#include "support/temp_dir.h"
#include "ui/settings/ini_file.h"
#include "ui/menus/menu_state.h"
#include "ui/settings/settings.h"

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    board_ = std::make_unique<Board>();
    board_->power_on();
    session_ = std::make_unique<Session>(*board_, RomSetIdentity{});
    play_.session = session_.get();
    play_.running = true;
    play_.exe_dir = dir_.path;
    play_.roms_dir = dir_.path;
    play_.settings.path = dir_ / kSettingsFileName;
    play_.menu = &menu_;
    play_.host = &host_;
  }

  // Every box shown by the code under test, oldest first.
  const std::vector<ShownMessage>& shown_dialogs() const { return host_.messages; }

  bool settings_file_exists() const { return std::filesystem::exists(play_.settings.path); }
  // One value of the settings file as written, or fallback when missing.
  int32_t file_value(const std::string& section, const std::string& key, int32_t fallback) {
    IniFile ini;
    ini.load(play_.settings.path);
    return ini.get_int(section, key, fallback);
  }
  uint8_t ram(uint16_t address) const { return board_->work_ram[address - 0xC000]; }

  TempDir dir_;
  std::unique_ptr<Board> board_;
  std::unique_ptr<Session> session_;
  MenuState menu_;
  FakeHost host_;
  Play play_;
};
