// Changing the ROM set while the program runs (menu commands) and applying the saved choice at
// start-up, with their error dialogs.
#pragma once

#include "board/release.h"

struct Play;

// Loads the set of a release from the ROM folder. On success the board restarts with
// it, the DIP switches and cheats are applied again, the choice is saved and the title updated;
// on failure the running set stays and a "ROM load failed" dialog explains why.
void switch_rom_mode(Play& play, Release release);
// Start-up step after the settings are read: keeps the loaded set when it was fixed on the
// command line (recording it as the saved mode), else loads the saved mode when it differs; a
// failed load keeps the loaded set, says so in a dialog and records the loaded mode again.
void apply_saved_rom_mode(Play& play, bool set_locked);
