// The program's hot keys: one table of {key, command, help text}. The key handler of both
// programs dispatches a press through the same dispatch_command (and the same replay guard) as
// the menus; the key window refuses these keys; the help box and the usage text list them.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "game/input_config.h"

// The hot keys, in the order the help box lists them.
enum class HotKeyId : uint8_t {
  pause,
  sound,
  reset,
  screenshot,
  fullscreen,
  fullscreen_alt,
  escape,
  save_state,
  next_slot,
  load_state,
  frame_advance,
  open_set,
  fast_forward,
  rewind,
};
inline constexpr int kHotKeyCount = 14;

// A modifier the hot key needs held (others are ignored: Shift+P still pauses).
enum class HotKeyModifier : uint8_t { none, alt, ctrl };

// How a hot key acts.
enum class HotKeyUse : uint8_t {
  press,  // a press dispatches the row's command
  held,   // acts while held down (the loop reads it every frame); no command
};

struct HotKey {
  HotKeyId id;
  int32_t keycode;  // SDL key code
  HotKeyModifier modifier;
  HotKeyUse use;
  int command;              // the command id a press dispatches (0 for a held key)
  const char* name;         // the key as printed on it, with its modifier ("Alt+Enter")
  const char* help;         // what it does (Korean, as the help box says it)
  bool over_game_inputs;    // fires even when its key is also a game input's (Esc, Ctrl+O)
  bool recreates_window;    // its command re-creates the game window
};

// Every hot key, in HotKeyId order.
std::span<const HotKey> hot_key_table();
// The row of one hot key.
const HotKey& hot_key(HotKeyId id);
// The hot key a press of keycode with these modifiers held stands for; null when none.
const HotKey* hot_key_for_press(int32_t keycode, bool alt_held, bool ctrl_held);
// The hot key that is keycode alone (no modifier needed): the keys a game input cannot take.
const HotKey* find_hot_key(int32_t keycode);

// The list of every key of the program with the game's keys as set by default, in Korean.
std::string keys_help_text();
// The help menu's list of the keys in force, in Korean: the game's keys of both players as the
// player set them (each named by key_name), then every hot key.
std::string keys_help_text(const InputConfig& input, const std::function<std::string(int32_t)>& key_name);
// The usage text's key list (English), one line per hot key, each starting with two spaces.
std::string usage_key_lines();
