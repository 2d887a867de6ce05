// The "치트" and "게임 설정" menu commands.
#include "board/board.h"
#include "ui/run/app_state.h"
#include "game/cheats.h"
#include "ui/menus/command_actions.h"

namespace {

// After a cheat setting changed: write the cheats at once so the change shows while paused.
void cheat_follow_up(App& app) {
  if (app.session != nullptr && app.settings.cheats_enabled) apply_cheats(app.settings, *app.session);
}

}  // namespace

void act_toggle_cheat(App& app, const Command& command) {
  bool Settings::*field = cheat_flag_field(command.setting);
  if (field == nullptr) return;
  app.settings.*field = !(app.settings.*field);
  app.settings.save();
  cheat_follow_up(app);
}

void act_choose_cheat(App& app, const Command& command) {
  int Settings::*field = cheat_choice_field(command.setting);
  if (field == nullptr) return;
  app.settings.*field = command.value;
  app.settings.save();
  cheat_follow_up(app);
}

void act_sub_power(App& app, const Command& command) {
  poke_now(app.settings, app.session, 0xC227, static_cast<uint8_t>(0x14 + command.value));
}

void act_get_key(App& app, const Command&) { poke_now(app.settings, app.session, 0xC215, 0x01); }

void act_set_dip(App& app, const Command& command) {
  const DipField field = dip_field(command.setting);
  if (field.mask == 0) return;
  set_dip_bits(app.settings, app.session, field.bank, field.mask,
               static_cast<uint8_t>(command.value << field.shift));
}

void act_dip_defaults(App& app, const Command&) {
  app.settings.dip_a = 0xFE;
  app.settings.dip_b = 0xFF;
  if (app.session != nullptr) app.session->set_dip_switches(0xFE, 0xFF);
  app.settings.save();
}
