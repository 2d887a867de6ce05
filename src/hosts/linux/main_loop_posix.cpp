// The interactive start-up's system-specific steps where there are none: the settings are used as
// loaded and the per-user folders are the usual place for the files, not worth a message.
#include "hosts/sdl/shell.h"

StartUpNotes note_user_files(const UserFileLocations& /*files*/) { return StartUpNotes{}; }

void fit_settings_to_screen(Settings& /*settings*/) {}

void announce_start_up(SdlHost& /*host*/, const UserFileLocations& /*files*/, const StartUpNotes& /*notes*/) {}
