// The ROM set choice saved in the settings, applied at start-up.
#pragma once

struct App;

// Keeps the loaded set (recording it in the settings) or loads the saved one; a failed load shows a
// dialog and keeps the loaded set.
void apply_saved_rom_mode(App& app, bool set_locked);
