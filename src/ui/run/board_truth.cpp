// The settings following the board, and the commands a replay refuses.
#include "ui/run/board_truth.h"

#include "board/board.h"
#include "session/session.h"
#include "ui/run/play_state.h"
#include "ui/menus/command_table.h"
#include "ui/menus/commands.h"
#include "ui/run/actions.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_state.h"
#include "ui/run/status.h"

bool follow_board_dips(Play& play, DipsKept kept) {
  if (play.session == nullptr) return false;
  const Board& board = play.session->board();
  // Replayed frames call this each time; equal switches end it here, before any saving or menu
  // refresh.
  if (board.dip_a == play.settings.dip_a && board.dip_b == play.settings.dip_b) return false;
  const auto take = [&](Settings& s) {
    s.dip_a = board.dip_a;
    s.dip_b = board.dip_b;
  };
  // Only the lasting branch calls save, which keeps a recording's switches from being written as
  // the player's.
  if (kept == DipsKept::this_run) {
    play.settings.hold_for_this_run(take);
  } else {
    take(play.settings);
    play.settings.save();
  }
  refresh_menu_checks(play);
  return true;
}

// An id that find_command does not know counts as harmless and gives false.
bool command_changes_the_board(int id) {
  const Command* command = find_command(id);
  return command != nullptr && command->guard == ReplayGuard::refused;
}

bool refused_while_replaying(Play& play, int id) {
  // Callers must stop when this returns true, as front_end_reset does; nothing is undone here.
  if (play.session == nullptr || !play.session->replaying() || !command_changes_the_board(id)) return false;
  show_notice(play, kNoticeNotWhileReplaying);
  return true;
}
