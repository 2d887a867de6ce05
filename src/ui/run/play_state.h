// One interactive run as the platform-free code sees it: the session, the settings, the loop's
// flags, the notices, the menu's state and the host that shows them. The window, the renderer,
// the sound device and the pads belong to the host (src/frontend) and are reached through Host.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

#include "board/release.h"
#include "game/input_config.h"
#include "ui/overlay/notices.h"
#include "ui/playback/playback_state.h"
#include "ui/settings/settings.h"

class Debugger;
class Host;
class Session;
struct MenuState;  // the menu bar and dialogs; defined and owned by the menu code

struct Play {
  // The session holds the board: it is read through session->board() and changed only through
  // the session.
  Session* session = nullptr;
  Debugger* debugger = nullptr;  // attached to the session: the print port of developer mode
  Host* host = nullptr;
  PlayerInputs inputs;  // what the player's keys and pads give the board this frame
  bool running = false;
  bool paused = false;
  bool focus_held = false;  // waiting while another window has the focus (the player asked for that)
  int64_t escape_at = 0;    // monotonic ns of an Esc that asked for a second one (while recording)
  std::atomic<int32_t> pending_command{0};  // menu command id, 0 = none; taken with an exchange
  int64_t screenshot_message_until = 0;     // monotonic ns; the title shows the saved notice before it
  Release loaded_release = Release::New;
  std::filesystem::path loaded_archive;  // the archive the board runs; its name names the slots and screenshots
  std::filesystem::path exe_dir;
  std::filesystem::path roms_dir;
  std::filesystem::path dropped_set;  // an archive dropped onto the window, for cmd::kDroppedSet
  std::filesystem::path screenshots_folder;  // "screenshots" beside the program, or the user's pictures folder
  Settings settings;
  MenuState* menu = nullptr;

  // Short notices drawn over the picture (never part of screenshots).
  NoticeBoard notices;

  // States, rewind, fast-forward, run-ahead, recording and replay.
  PlaybackState playback;
};
