// The check marks of the menu bar, read through the command table, and the small shared menu
// services (message boxes, posted commands).
#include "ui/run/play_state.h"
#include "ui/menus/command_table.h"
#include "ui/menus/commands.h"
#include "ui/menus/menu_state.h"
#include "ui/settings/settings.h"

bool MenuChecks::checked(int id) const {
  if (id < cmd::kFirstId || id > cmd::kLastId) return false;
  // Marks are indexed from the lowest id, so id 1105 reads marks[104]; the range check above keeps
  // the index inside the array.
  return marks[static_cast<size_t>(id - cmd::kFirstId)];
}

void MenuChecks::set(int id, bool on) {
  if (id < cmd::kFirstId || id > cmd::kLastId) return;
  marks[static_cast<size_t>(id - cmd::kFirstId)] = on;
}

bool menu_item_checked(const Settings& s, bool paused, Release loaded_release, int id) {
  const Command* command = find_command(id);
  // An id without a table row counts as unchecked. Fast-forward is not passed on here, so its mark
  // needs compute_menu_checks.
  return command != nullptr && command_checked(*command, CheckSource{s, paused, loaded_release});
}

void compute_menu_checks(MenuChecks& checks, const Settings& settings, bool paused,
                         Release loaded_release, bool fast_forward) {
  // Clearing first leaves ids that have no table row unchecked, whatever the marks held before.
  checks.marks = {};
  const CheckSource source{settings, paused, loaded_release, fast_forward};
  for (const Command& command : command_table()) checks.set(command.id, command_checked(command, source));
}

void refresh_menu_checks(Play& play) {
  // Without a menu there is nowhere to keep the marks, so the refresh ends here.
  if (play.menu == nullptr) return;
  compute_menu_checks(play.menu->checks, play.settings, play.paused, play.loaded_release,
                      play.playback.fast_forward_on);
}

void post_command(Play& play, int id) { play.pending_command.store(id); }
