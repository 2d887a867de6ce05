// The actions of the command table's rows (defined in commands.cpp and commands_game.cpp).
#pragma once

#include "ui/menus/command_table.h"

// "파일" menu: pause, reset, quit, screenshot, the slot commands, fast-forward and frame advance.
void act_pause(App& app, const Command& command);
void act_reset(App& app, const Command& command);
void act_quit(App& app, const Command& command);
void act_screenshot(App& app, const Command& command);
void act_save_slot(App& app, const Command& command);
void act_load_slot(App& app, const Command& command);
void act_select_slot(App& app, const Command& command);
void act_fast_forward(App& app, const Command& command);
void act_frame_advance(App& app, const Command& command);
// "설정" menu: the value of the row becomes the scale, renderer, filter, scanlines or release.
void act_scale(App& app, const Command& command);
void act_fullscreen(App& app, const Command& command);
void act_renderer(App& app, const Command& command);
void act_filter(App& app, const Command& command);
void act_scanline(App& app, const Command& command);
void act_release(App& app, const Command& command);
void act_reload_release(App& app, const Command& command);
void act_rewind(App& app, const Command& command);
void act_pause_on_focus_loss(App& app, const Command& command);
void act_developer_mode(App& app, const Command& command);
void act_run_ahead(App& app, const Command& command);
void act_sound(App& app, const Command& command);
void act_key_config(App& app, const Command& command);
void act_input_defaults(App& app, const Command& command);
void act_pad_rescan(App& app, const Command& command);
// "도움말" menu: the about box.
void act_about(App& app, const Command& command);
// "도움말" menu: every key in a window.
void act_keys_help(App& app, const Command& command);
// "치트" menu: an on/off cheat flips, a selection takes the row's value, one-shot pokes.
void act_toggle_cheat(App& app, const Command& command);
void act_choose_cheat(App& app, const Command& command);
void act_sub_power(App& app, const Command& command);
void act_get_key(App& app, const Command& command);
// "게임 설정" menu: the row's value goes into the DIP bits of its setting; the defaults back.
void act_set_dip(App& app, const Command& command);
void act_dip_defaults(App& app, const Command& command);
