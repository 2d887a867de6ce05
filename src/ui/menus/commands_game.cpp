// The "치트" and "게임 설정" menu commands.
#include "game/cheats.h"
#include "game/game_options.h"
#include "session/session.h"
#include "ui/menus/command_actions.h"
#include "ui/menus/command_table.h"
#include "ui/run/app_state.h"

namespace {

// After a cheat setting changed: write the cheats at once so the change shows while paused.
void cheat_follow_up(App& app) {
  if (app.session != nullptr && app.settings.cheats_enabled) apply_cheats(app.settings, *app.session);
}

}  // namespace

void act_toggle_cheat(App& app, const Command& command) {
  if (command.setting == Setting::CheatsEnabled) {
    app.settings.cheats_enabled = !app.settings.cheats_enabled;
  } else if (command.row < kCheatFlagCount) {
    app.settings.cheat_flags[command.row] = !app.settings.cheat_flags[command.row];
  } else {
    return;
  }
  app.settings.save();
  cheat_follow_up(app);
}

void act_choose_cheat(App& app, const Command& command) {
  if (command.row >= kCheatSelectionCount) return;
  app.settings.cheat_choices[command.row] = command.value;
  app.settings.save();
  cheat_follow_up(app);
}

void act_sub_power(App& app, const Command& command) {
  poke_now(app.settings, app.session, 0xC227, static_cast<uint8_t>(0x14 + command.value));
}

void act_get_key(App& app, const Command&) { poke_now(app.settings, app.session, 0xC215, 0x01); }

void act_set_dip(App& app, const Command& command) {
  if (command.row >= kDipSettingCount) return;
  const DipSetting& dip = kDipSettings[command.row];
  set_dip_bits(app.settings, app.session, dip.bank, dip.mask, static_cast<uint8_t>(command.value << dip.shift));
  app.settings.save();
}

void act_dip_defaults(App& app, const Command&) {
  app.settings.dip_a = kDefaultDipA;
  app.settings.dip_b = kDefaultDipB;
  if (app.session != nullptr) app.session->set_dip_switches(kDefaultDipA, kDefaultDipB);
  app.settings.save();
}
