// One truth for the board and the menus while states, rewind and replays change the board: the
// DIP switches the menu ticks and the settings file keeps follow the board, and a replay refuses
// what would make the board differ from its recording.
#pragma once

struct Play;

// How long the settings keep DIP switches taken from the board.
enum class DipsKept : bool {
  lasting,   // a state load or a rewind: the player's game runs with them from now on
  this_run,  // a replay: the recording's switches, never written over the player's own
};
// After the board changed by itself (a state load, a rewind, a replayed frame): when its DIP
// switches differ from the settings, the settings take the board's, are saved, and the menu's
// check marks follow. True when they differed.
bool follow_board_dips(Play& play, DipsKept kept = DipsKept::lasting);

// Whether a command changes what the board receives or holds: reset, the DIP switches, cheats,
// a state load, another ROM set (the rows the command table marks ReplayGuard::refused).
bool command_changes_the_board(int id);

// While a replay plays, a command that changes the board is refused with a notice (true).
bool refused_while_replaying(Play& play, int id);

// The notice of a refusal during a replay (Korean; the English fallback reads "Not while replaying").
inline constexpr const char* kNoticeNotWhileReplaying = "리플레이 중에는 할 수 없음";
// The notice of a refusal during a recording ("Not while recording").
inline constexpr const char* kNoticeNotWhileRecording = "녹화 중에는 할 수 없음";
