// A front-end state without any window: a powered-on board, settings in a temporary folder, the
// menu state, and message boxes and error dialogs recorded instead of shown.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "session/session.h"
#include "frontend/app_state.h"
#include "support/temp_dir.h"
#include "ui/ini_file.h"
#include "ui/menu_state.h"
#include "ui/settings.h"

struct ShownDialog {
  std::string caption;
  std::string text;
  bool error = false;
};

// Every box shown by the code under test, oldest first (reset by each fixture).
inline std::vector<ShownDialog>& shown_dialogs() {
  static std::vector<ShownDialog> shown;
  return shown;
}

class MenuFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Commands that re-create the window find only SDL's dummy video driver.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    shown_dialogs().clear();
    board_ = std::make_unique<Board>();
    board_->power_on();
    session_ = std::make_unique<Session>(*board_, RomSetIdentity{});
    app_.session = session_.get();
    app_.board = board_.get();
    app_.running = true;
    app_.exe_dir = dir_.path;
    app_.roms_dir = dir_.path;
    app_.settings.path = dir_ / kSettingsFileName;
    app_.menu = &menu_;
    menu_.message_box = [](App&, const std::string& caption, const std::string& text,
                           MessageStyle style) {
      shown_dialogs().push_back({caption, text, style == MessageStyle::Error});
    };
    app_.error_dialog = [](App&, const std::string& caption, const std::string& text) {
      shown_dialogs().push_back({caption, text, true});
    };
  }
  void TearDown() override {
    app_.menu = nullptr;
    SDL_Quit();  // whatever a command started (a window re-created by a scale change)
  }

  bool settings_file_exists() const { return std::filesystem::exists(app_.settings.path); }
  // One value of the settings file as written, or fallback when missing.
  int32_t file_value(const std::string& section, const std::string& key, int32_t fallback) {
    IniFile ini;
    ini.load(app_.settings.path);
    return ini.get_int(section, key, fallback);
  }
  uint8_t ram(uint16_t address) const { return board_->work_ram[address - 0xC000]; }

  TempDir dir_;
  std::unique_ptr<Board> board_;
  std::unique_ptr<Session> session_;
  MenuState menu_;
  App app_;
};
