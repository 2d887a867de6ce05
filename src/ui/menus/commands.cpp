#include "ui/menus/commands.h"

#include <string>

#include "ui/run/app_state.h"
#include "ui/run/board_truth.h"
#include "ui/menus/command_actions.h"
#include "ui/run/actions.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_state.h"
#include "ui/overlay/notices.h"
#include "debug/debugger.h"
#include "session/session.h"
#include "ui/run/host.h"
#include "ui/playback/playback.h"
#include "ui/romsets/rom_mode.h"

namespace {

void set_scale(App& app, int scale) {
  app.settings.scale = scale;
  if (!app.settings.fullscreen) app.host->recreate_video();  // a failure is not reverted
  app.settings.save();
  show_notice(app, kNoticeScale + std::to_string(scale));
}

void set_filter(App& app, Filter filter) {
  app.settings.filter = filter;
  app.settings.save();
  show_notice(app, filter == Filter::Bilinear ? kNoticeFilterBilinear : kNoticeFilterNearest);
}

void set_scanline(App& app, int scanline) {
  app.settings.scanline = scanline;
  app.settings.save();
  show_notice(app, scanline == 0 ? std::string(kNoticeScanlinesOff) : kNoticeScanlines + std::to_string(scanline) + "%");
}

void restore_input_defaults(App& app) {
  reset_input_defaults(app.settings.input);
  app.settings.save();
  app.host->show_message("입력 설정", "키보드/게임패드 설정을 기본값으로 복원했습니다.", MessageStyle::Plain);
}

void rescan_pads(App& app) {
  const int found = app.host->rescan_pads();
  app.host->show_message("게임패드",
                         "게임패드 " + std::to_string(found) + "개를 검색했습니다.\n\n" + app.host->pads_summary(),
                         MessageStyle::Information);
}

}  // namespace

void act_pause(App& app, const Command&) { toggle_pause(app); }
void act_reset(App& app, const Command&) { front_end_reset(app); }
void act_quit(App& app, const Command&) { app.running = false; }
void act_screenshot(App& app, const Command&) { save_screenshot(app); }
void act_save_slot(App& app, const Command& command) { save_state_slot(app, command.value); }
void act_load_slot(App& app, const Command& command) { load_state_slot(app, command.value); }
void act_select_slot(App& app, const Command& command) { select_state_slot(app, command.value); }

void act_fast_forward(App& app, const Command&) {
  app.playback.fast_forward_on = !app.playback.fast_forward_on;
}

void act_frame_advance(App& app, const Command&) {
  if (!app.paused) toggle_pause(app);
  app.playback.frame_advance = true;
}

void act_scale(App& app, const Command& command) { set_scale(app, command.value); }
void act_fullscreen(App& app, const Command&) { toggle_fullscreen(app); }
void act_renderer(App& app, const Command& command) { switch_renderer(app, static_cast<Renderer>(command.value)); }
void act_filter(App& app, const Command& command) { set_filter(app, static_cast<Filter>(command.value)); }
void act_scanline(App& app, const Command& command) { set_scanline(app, command.value); }
void act_release(App& app, const Command& command) { switch_rom_mode(app, release_of_byte(static_cast<uint8_t>(command.value))); }
void act_reload_release(App& app, const Command&) { switch_rom_mode(app, app.loaded_release); }

void act_rewind(App& app, const Command&) {
  app.settings.playback.rewind = !app.settings.playback.rewind;
  configure_rewind(app);
  app.settings.save();
}

void act_pause_on_focus_loss(App& app, const Command&) {
  app.settings.pause_on_focus_loss = !app.settings.pause_on_focus_loss;
  app.settings.save();
}

void act_developer_mode(App& app, const Command&) {
  app.settings.developer_mode = !app.settings.developer_mode;
  app.settings.save();
  if (app.debugger != nullptr) app.debugger->set_print_port(app.settings.developer_mode);
}

void act_run_ahead(App& app, const Command& command) {
  app.settings.playback.run_ahead = command.value;
  if (app.session != nullptr) app.session->set_run_ahead(command.value);
  app.settings.save();
}

void act_sound(App& app, const Command&) { toggle_sound(app); }
void act_key_config(App& app, const Command&) { app.host->open_key_window(); }
void act_input_defaults(App& app, const Command&) { restore_input_defaults(app); }
void act_pad_rescan(App& app, const Command&) { rescan_pads(app); }

void act_about(App& app, const Command&) {
  app.host->show_message("프로그램 정보", kAboutText, MessageStyle::Information);
}

void act_keys_help(App& app, const Command&) {
  app.host->show_message("키 안내", kKeysHelpText, MessageStyle::Information);
}

void dispatch_command(App& app, int32_t id) {
  const Command* command = find_command(id);
  if (command == nullptr) return;  // not a menu command
  if (refused_while_replaying(app, id)) return;
  command->action(app, *command);
  refresh_menu_checks(app);
}
