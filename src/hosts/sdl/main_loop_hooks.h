// What the interactive start-up does on one operating system only: main_loop_win32.cpp on Windows,
// main_loop_posix.cpp (nothing to do) elsewhere.
#pragma once

class SdlHost;
struct Settings;
struct UserFileLocations;

// What the start-up saw of the user's files before it prepared the configuration folder.
struct StartUpNotes {
  bool first_per_user_start = false;  // the per-user folders are in use and hold no settings yet
};

// Looks at the user's files; called before the configuration folder is prepared.
StartUpNotes note_user_files(const UserFileLocations& files);
// Fits the loaded settings to this screen (a kept window scale that no longer fits starts at the
// largest that does).
void fit_settings_to_screen(Settings& settings);
// Tells the player, once the window and the sound are up, what the start-up found (where the files
// go when the per-user folders are first used).
void announce_start_up(SdlHost& host, const UserFileLocations& files, const StartUpNotes& notes);
