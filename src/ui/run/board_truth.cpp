// The settings following the board, and the commands a replay refuses.
#include "ui/run/board_truth.h"

#include "board/board.h"
#include "session/session.h"
#include "ui/run/app_state.h"
#include "ui/menus/commands.h"
#include "ui/run/actions.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_state.h"

bool follow_board_dips(App& app, DipsKept kept) {
  if (app.session == nullptr) return false;
  const Board& board = app.session->board();
  if (board.dip_a == app.settings.dip_a && board.dip_b == app.settings.dip_b) return false;
  const auto take = [&](Settings& s) {
    s.dip_a = board.dip_a;
    s.dip_b = board.dip_b;
  };
  if (kept == DipsKept::this_run) {
    app.settings.hold_for_this_run(take);
  } else {
    take(app.settings);
    app.settings.save();
  }
  refresh_menu_checks(app);
  return true;
}

bool command_changes_the_board(int id) {
  const bool state_load = id >= cmd::kStateLoadFirst && id < cmd::kStateLoadFirst + 10;
  const bool cheats = id >= cmd::kCheatsEnabled && id < cmd::cheat_selection_id(kCheatSelectionCount, 0);
  const bool dips = id == cmd::kDipDefaults || (id >= cmd::kDipFirst && id < cmd::dip_first_id(kDipSettingCount));
  const bool rom_set = id == cmd::kRomNew || id == cmd::kRomOld || id == cmd::kRomReload;
  return id == cmd::kReset || state_load || cheats || dips || rom_set;
}

bool refused_while_replaying(App& app, int id) {
  if (app.session == nullptr || !app.session->replaying() || !command_changes_the_board(id)) return false;
  show_notice(app, kNoticeNotWhileReplaying);
  return true;
}
