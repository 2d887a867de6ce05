// The "치트" and "게임 설정" menu commands.
#include "game/cheats.h"
#include "game/game_options.h"
#include "session/session.h"
#include "ui/menus/command_actions.h"
#include "ui/menus/command_table.h"
#include "ui/run/play_state.h"

namespace {

// After a cheat setting changed: write the cheats at once so the change shows while paused.
void cheat_follow_up(Play& play) {
  // With no session, or with cheats switched off, nothing is written here; the callers have saved
  // the setting by then.
  if (play.session != nullptr && play.settings.cheats_enabled) apply_cheats(play.settings, *play.session);
}

}  // namespace

void act_toggle_cheat(Play& play, const Command& command) {
  // The master switch is recognised by its setting, so its row is never used as an index into
  // cheat_flags.
  if (command.setting == Setting::CheatsEnabled) {
    play.settings.cheats_enabled = !play.settings.cheats_enabled;
  } else if (command.row < kCheatFlagCount) {
    play.settings.cheat_flags[command.row] = !play.settings.cheat_flags[command.row];
  } else {
    // A row past the flags leaves before anything is saved or applied.
    return;
  }
  play.settings.save();
  cheat_follow_up(play);
}

void act_choose_cheat(Play& play, const Command& command) {
  if (command.row >= kCheatSelectionCount) return;
  play.settings.cheat_choices[command.row] = command.value;
  play.settings.save();
  cheat_follow_up(play);
}

void act_sub_power(Play& play, const Command& command) {
  // The value is an offset from 0x14, so a command value of 2 pokes 0x16.
  poke_now(play.settings, play.session, 0xC227, static_cast<uint8_t>(0x14 + command.value));
}

void act_get_key(Play& play, const Command&) { poke_now(play.settings, play.session, 0xC215, 0x01); }

void act_set_dip(Play& play, const Command& command) {
  if (command.row >= kDipSettingCount) return;
  const DipSetting& dip = kDipSettings[command.row];
  // The choice is moved up to its switch bits: with a shift of 4, value 3 becomes 0x30.
  set_dip_bits(play.settings, play.session, dip.bank, dip.mask, static_cast<uint8_t>(command.value << dip.shift));
  play.settings.save();
}

void act_dip_defaults(Play& play, const Command&) {
  play.settings.dip_a = kDefaultDipA;
  play.settings.dip_b = kDefaultDipB;
  // Without a session only the settings take the defaults, and they are still saved.
  if (play.session != nullptr) play.session->set_dip_switches(kDefaultDipA, kDefaultDipB);
  play.settings.save();
}
