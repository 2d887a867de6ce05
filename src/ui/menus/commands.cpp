/*
 * Carries out the commands of the menu bar, the hot keys and a dropped file. dispatch_command is
 * the way in: it finds the row, asks whether a replay refuses the command, calls the row's action
 * and then refreshes the check marks. Many actions take their argument from the row's value, so
 * one function serves a whole group of items. Settings are changed in play.settings and saved, and
 * applied at once where something running depends on them. play.host is used without a null test;
 * session and debugger may be null.
 */
#include "ui/menus/commands.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ui/run/play_state.h"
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
#include "ui/romsets/open_set.h"
#include "ui/romsets/rom_mode.h"
#include "ui/keys/hot_keys.h"
#include "ui/playback/state_slots.h"
#include "platform/utf8_path.h"
#include "ui/run/status.h"

namespace {

// recreate_video takes no scale, so the setting has to be written first. In fullscreen the scale
// is only stored and the video is left alone.
void set_scale(Play& play, int scale) {
  play.settings.scale = scale;
  if (!play.settings.fullscreen) play.host->recreate_video();  // a failure is not reverted
  play.settings.save();
  show_notice(play, kNoticeScale + std::to_string(scale));
}

void set_filter(Play& play, Filter filter) {
  play.settings.filter = filter;
  play.settings.save();
  show_notice(play, filter == Filter::Bilinear ? kNoticeFilterBilinear : kNoticeFilterNearest);
}

void set_scanline(Play& play, int scanline) {
  play.settings.scanline = scanline;
  play.settings.save();
  // The explicit std::string gives both branches one type; a value of 25 ends the notice in "25%".
  show_notice(play, scanline == 0 ? std::string(kNoticeScanlinesOff) : kNoticeScanlines + std::to_string(scanline) + "%");
}

void restore_input_defaults(Play& play) {
  reset_input_defaults(play.settings.input);
  play.settings.save();
  play.host->show_message("입력 설정", "키보드/게임패드 설정을 기본값으로 복원했습니다.", MessageStyle::Plain);
}

void rescan_pads(Play& play) {
  // Scans before pads_summary is called, so the summary shown goes with the new count.
  const int found = play.host->rescan_pads();
  play.host->show_message("게임패드",
                         "게임패드 " + std::to_string(found) + "개를 검색했습니다.\n\n" + play.host->pads_summary(),
                         MessageStyle::Information);
}

}  // namespace

void act_pause(Play& play, const Command&) { toggle_pause(play); }
void act_reset(Play& play, const Command&) { front_end_reset(play); }
// Only clears the flag; dispatch_command still refreshes the check marks afterwards.
void act_quit(Play& play, const Command&) { play.running = false; }
void act_screenshot(Play& play, const Command&) { save_screenshot(play); }
void act_save_slot(Play& play, const Command& command) { save_state_slot(play, command.value); }
void act_load_slot(Play& play, const Command& command) { load_state_slot(play, command.value); }
void act_select_slot(Play& play, const Command& command) { select_state_slot(play, command.value); }

// In fullscreen the key only leaves fullscreen; reaching the quit path takes another press.
void act_escape(Play& play, const Command&) {
  if (play.settings.fullscreen) {
    leave_fullscreen(play);
  } else {
    quit_by_escape(play);
  }
}

// The slot keys read the current slot when pressed; their rows all carry value 0.
void act_save_current_slot(Play& play, const Command&) { save_state_slot(play, play.settings.playback.slot); }
void act_next_slot(Play& play, const Command&) { select_state_slot(play, next_slot(play.settings.playback.slot)); }
void act_load_current_slot(Play& play, const Command&) { load_state_slot(play, play.settings.playback.slot); }

void act_open_set(Play& play, const Command&) { play.host->choose_rom_set(); }

void act_open_recent_set(Play& play, const Command& command) {
  const std::vector<std::string>& recent = play.settings.recent_sets;
  const auto index = static_cast<size_t>(command.value);
  // A row can lie beyond the list: with two sets stored, value 2 stops here, and with an empty
  // list value 0 does.
  if (index >= recent.size()) return;
  const std::string path = recent[index];  // a copy: opening it reorders the list
  open_rom_archive(play, path_from_utf8(path));
}

void act_open_dropped_set(Play& play, const Command&) {
  // Takes the path and leaves an empty one behind, so one drop is opened at most once.
  const std::filesystem::path path = std::exchange(play.dropped_set, {});
  if (!path.empty()) open_rom_archive(play, path);
}

// The toggle is kept in play.playback and not in the settings, so nothing is saved here.
void act_fast_forward(Play& play, const Command&) {
  play.playback.fast_forward_on = !play.playback.fast_forward_on;
}

void act_frame_advance(Play& play, const Command&) {
  // Tested first because toggle_pause would resume a paused game.
  if (!play.paused) toggle_pause(play);
  play.playback.frame_advance = true;
}

void act_developer_mode(Play& play, const Command&) {
  play.settings.developer_mode = !play.settings.developer_mode;
  play.settings.save();
  // Without a debugger the choice is still stored and saved.
  if (play.debugger != nullptr) play.debugger->set_print_port(play.settings.developer_mode);
}

void act_scale(Play& play, const Command& command) { set_scale(play, command.value); }
void act_fullscreen(Play& play, const Command&) { toggle_fullscreen(play); }
void act_renderer(Play& play, const Command& command) { switch_renderer(play, static_cast<Renderer>(command.value)); }
void act_filter(Play& play, const Command& command) { set_filter(play, static_cast<Filter>(command.value)); }
void act_scanline(Play& play, const Command& command) { set_scanline(play, command.value); }
// Turns the byte back into a release, the reverse of the release_byte call in setting_value.
void act_release(Play& play, const Command& command) { switch_rom_mode(play, release_of_byte(static_cast<uint8_t>(command.value))); }
void act_reload_release(Play& play, const Command&) { switch_rom_mode(play, play.loaded_release); }

void act_rewind(Play& play, const Command&) {
  // Flipped before configure_rewind, which is handed no value of its own.
  play.settings.playback.rewind = !play.settings.playback.rewind;
  configure_rewind(play);
  play.settings.save();
}

void act_pause_on_focus_loss(Play& play, const Command&) {
  play.settings.pause_on_focus_loss = !play.settings.pause_on_focus_loss;
  play.settings.save();
}

void act_run_ahead(Play& play, const Command& command) {
  play.settings.playback.run_ahead = command.value;
  // Without a session the value is still stored and saved.
  if (play.session != nullptr) play.session->set_run_ahead(command.value);
  play.settings.save();
}

void act_sound(Play& play, const Command&) { toggle_sound(play); }
void act_key_config(Play& play, const Command&) { play.host->open_key_window(); }
void act_input_defaults(Play& play, const Command&) { restore_input_defaults(play); }
void act_pad_rescan(Play& play, const Command&) { rescan_pads(play); }

void act_about(Play& play, const Command&) {
  play.host->show_message("프로그램 정보", kAboutText, MessageStyle::Information);
}

void act_keys_help(Play& play, const Command&) {
  const Host& host = *play.host;
  play.host->show_message("키 안내",
                          keys_help_text(play.settings.input, [&host](int32_t key) { return host.key_name(key); }),
                          MessageStyle::Information);
}

void dispatch_command(Play& play, int32_t id) {
  const Command* command = find_command(id);
  if (command == nullptr) return;  // not a menu command
  // A refused command ends here, before its action and without a refresh of the check marks.
  if (refused_while_replaying(play, id)) return;
  // The action is not tested for null: every row added in make_rows names one.
  command->action(play, *command);
  refresh_menu_checks(play);
}
