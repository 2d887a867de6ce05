// Every user choice of the interactive run, read from and written to "vtrnk.ini" beside the program.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "game/game_settings.h"
#include "ui/playback/state_slots.h"
#include "ui/settings/display_modes.h"
#include "ui/settings/ini_file.h"

// The game's choices (release, inputs, DIP switches, cheats) and the desktop program's own.
struct Settings : GameSettings {
  int scale = 1;          // 1-4
  bool fullscreen = false;
  Renderer renderer = Renderer::OpenGL;
  Filter filter = Filter::Nearest;
  int scanline = 0;       // 0, 25 or 50
  bool sound_enabled = true;
  std::string audio_problem;  // the sound device problem last shown in a box (Audio/DeviceProblem)
  PlaybackSettings playback;  // save state slot, fast-forward, rewind, run-ahead
  bool window_placed = false;  // a window position was kept (WindowX, WindowY in States; Windows)
  int window_x = 0;            // the window's top-left corner on the screen
  int window_y = 0;
  bool pause_on_focus_loss = false;  // the game waits while its window has no focus (States/PauseOnFocusLoss)
  bool developer_mode = false;  // the debug print port prints what the program writes (States/DeveloperMode)
  std::vector<std::string> recent_sets;  // ROM set archives opened, newest first (States/Recent1-5, UTF-8)

  std::filesystem::path path;  // the settings file
  IniFile ini;                 // the document every write goes through (keeps unknown keys)
  IniFile as_saved;            // the document as this program last read or wrote the file
  IniFile held;                // keys this run holds for itself: their value for the run, below
  IniFile held_file_values;    // ... and what the file gave them (a key missing here was not there)

  // Reads the file at path into the document and every field, with defaults and validation.
  void load();
  // Writes what this program changed since it last read or wrote the file over what the file
  // holds now (another program's changes to other keys stay), keys held for this run keeping the
  // file's values; true when it was written.
  bool save();
  // Makes the changes change() makes to the fields hold for this run only (command-line options,
  // a screen too small for the kept scale, a replay's DIP switches): the file keeps its values
  // for them until the player chooses another value.
  template <typename Change>
  void hold_for_this_run(Change&& change) {
    begin_hold();
    change(*this);
    end_hold();
  }
  // Takes every field from the already loaded document.
  void read_fields();
  // Stores every field into the document.
  void write_fields();

 private:
  IniFile hold_before_;  // the fields' document when a hold began
  void begin_hold();
  void end_hold();
  // Puts the file's values back for held keys still at their held value; releases the others.
  void restore_held_keys();
};

// The settings file's name, joined to the program's folder by the front end.
inline constexpr const char* kSettingsFileName = "vtrnk.ini";
// How many recently opened ROM sets are kept (and listed in the file menu).
inline constexpr size_t kRecentSetCount = 5;
