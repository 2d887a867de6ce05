// Keys the key window cannot simply give to an input: a key another input already has (the
// player swaps the two keys or cancels), or a hot key of the program (refused, so that a key
// given to a game input never also pauses, resets or loads a state).
#pragma once

#include <cstdint>
#include <string>

#include "game/input_config.h"
#include "ui/keys/hot_keys.h"

struct Play;
struct KeyConfigState;

// The input other than `input` that has keycode, or -1.
int input_with_key(const InputConfig& config, int input, int32_t keycode);

// The window's text for a key that is already used by another input, and for a hot key.
std::string key_taken_text(const std::string& key_name, int other_input);
std::string hot_key_text(const HotKey& hot_key);

// Gives keycode to the capturing input unless it is taken: another input's key waits for Enter
// (swap) or Esc (cancel) with the window saying whose it is; a hot key is refused with a text
// and the capture goes on (a key a hot key needs with a modifier, as Enter for Alt+Enter, is free).
void offer_captured_key(Play& play, KeyConfigState& window, int input, int32_t keycode);
// A key press while a taken key waits: Enter swaps the two inputs' keys, Esc cancels, any other
// key (keycode_of_press, 0 for a key that assigns nothing) is offered in its place. True when a
// taken key was waiting (the press is handled).
bool answer_taken_key(Play& play, KeyConfigState& window, int virtual_key, int32_t keycode_of_press);

// True when keycode is bound to a game input (its hot key does not fire then).
bool key_is_game_input(const InputConfig& config, int32_t keycode);
// The hot key a key press gives with these inputs' keys: null when it is none, is held rather
// than pressed, or its key is a game input's (Esc and Ctrl+O fire even then).
const HotKey* pressed_hot_key(const InputConfig& config, int32_t keycode, bool alt_held, bool ctrl_held);
