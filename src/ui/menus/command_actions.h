// The actions of the command table's rows (defined in commands.cpp and commands_game.cpp).
#pragma once

#include "ui/menus/command_table.h"

// "파일" menu: pause, reset, quit, screenshot, the slot commands, fast-forward and frame advance.
void act_pause(Play& play, const Command& command);
void act_reset(Play& play, const Command& command);
void act_quit(Play& play, const Command& command);
void act_screenshot(Play& play, const Command& command);
void act_save_slot(Play& play, const Command& command);
void act_load_slot(Play& play, const Command& command);
void act_select_slot(Play& play, const Command& command);
void act_fast_forward(Play& play, const Command& command);
void act_frame_advance(Play& play, const Command& command);
// What only a hot key does: Esc, and the slot keys F5, F6 and F7 on the current slot.
void act_escape(Play& play, const Command& command);
void act_save_current_slot(Play& play, const Command& command);
void act_next_slot(Play& play, const Command& command);
void act_load_current_slot(Play& play, const Command& command);
// Another ROM set: the program's chooser or file dialog, a recent set (the row's value is its
// number, 0 = newest), the file dropped onto the window (Play::dropped_set).
void act_open_set(Play& play, const Command& command);
void act_open_recent_set(Play& play, const Command& command);
void act_open_dropped_set(Play& play, const Command& command);
// "설정" menu: the value of the row becomes the scale, renderer, filter, scanlines or release.
void act_scale(Play& play, const Command& command);
void act_fullscreen(Play& play, const Command& command);
void act_renderer(Play& play, const Command& command);
void act_filter(Play& play, const Command& command);
void act_scanline(Play& play, const Command& command);
void act_release(Play& play, const Command& command);
void act_reload_release(Play& play, const Command& command);
void act_rewind(Play& play, const Command& command);
void act_pause_on_focus_loss(Play& play, const Command& command);
void act_developer_mode(Play& play, const Command& command);
void act_run_ahead(Play& play, const Command& command);
void act_sound(Play& play, const Command& command);
void act_key_config(Play& play, const Command& command);
void act_input_defaults(Play& play, const Command& command);
void act_pad_rescan(Play& play, const Command& command);
// "도움말" menu: the about box.
void act_about(Play& play, const Command& command);
// "도움말" menu: every key in a window.
void act_keys_help(Play& play, const Command& command);
// "치트" menu: an on/off cheat flips, a selection takes the row's value, one-shot pokes.
void act_toggle_cheat(Play& play, const Command& command);
void act_choose_cheat(Play& play, const Command& command);
void act_sub_power(Play& play, const Command& command);
void act_get_key(Play& play, const Command& command);
// "게임 설정" menu: the row's value goes into the DIP bits of its setting; the defaults back.
void act_set_dip(Play& play, const Command& command);
void act_dip_defaults(Play& play, const Command& command);
