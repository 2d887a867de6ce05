// Taken keys and hot keys in the key window.
#include "ui/keys/key_conflicts.h"

#include "ui/run/play_state.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_state.h"
#include "ui/settings/settings.h"

namespace {

constexpr int kVkReturn = 0x0D;

// The key's name as its input's button shows it (the text before the pad bindings).
std::string key_name_of(const KeyConfigState& window, int input) {
  const std::string& text = window.button_texts[static_cast<size_t>(input)];
  // Without pad bindings there is no separator; find then returns npos and substr keeps the whole
  // text.
  return text.substr(0, text.find(" | "));
}

}  // namespace

// Returns the lowest matching index. Passing -1 as input leaves no input out, which
// key_is_game_input relies on.
int input_with_key(const InputConfig& config, int input, int32_t keycode) {
  for (int k = 0; k < kLogicalInputCount; ++k) {
    if (k != input && config.keys[k] == keycode) return k;
  }
  return -1;
}

std::string key_taken_text(const std::string& key_name, int other_input) {
  return key_name + " 키는 이미 '" + kLogicalInputs[other_input].label +
         "'에 쓰이고 있습니다. Enter=서로 바꾸기, Esc=취소";
}

std::string hot_key_text(const HotKey& hot_key) {
  return std::string(hot_key.name) + " 키는 단축키 (" + hot_key.help + ")입니다. 다른 키를 누르세요 (Esc=취소)";
}

void offer_captured_key(Play& play, KeyConfigState& window, int input, int32_t keycode) {
  window.pending_key = 0;
  // Hot keys are checked before the other inputs, so a hot key is refused even if some input
  // already has it.
  if (const HotKey* hot = find_hot_key(keycode)) {
    window.status_text = hot_key_text(*hot);
    return;  // the capture goes on
  }
  const int other = input_with_key(play.settings.input, input, keycode);
  if (other >= 0) {
    // No key changes yet: the configuration stays as it is until answer_taken_key sees Enter.
    window.pending_key = keycode;
    window.status_text = key_taken_text(key_name_of(window, other), other);
    return;
  }
  play.settings.input.keys[input] = keycode;
  window.capture_index = -1;
  play.settings.save();
  refresh_key_labels(play);
}

bool answer_taken_key(Play& play, KeyConfigState& window, int virtual_key, int32_t keycode_of_press) {
  if (window.pending_key == 0 || window.capture_index < 0) return false;
  const int input = window.capture_index;
  const int32_t keycode = window.pending_key;
  // Cleared before the answer is handled, since offering another key may set it again when that
  // key is taken too.
  window.pending_key = 0;
  if (virtual_key == kVkReturn) {
    InputConfig& config = play.settings.input;
    // The owner is looked up again at the answer. If input 0 has Z, input 1 has X and X is
    // captured for input 0, Enter gives X to input 0 and Z to input 1. With no owner left, the key
    // is simply assigned.
    const int other = input_with_key(config, input, keycode);
    if (other >= 0) config.keys[other] = config.keys[input];
    config.keys[input] = keycode;
    window.capture_index = -1;
    play.settings.save();
    refresh_key_labels(play);
    return true;
  }
  // Esc ends the whole capture, not just the question, and both inputs keep their keys.
  if (virtual_key == kVkEscape) {
    window.capture_index = -1;
    refresh_key_labels(play);
    return true;
  }
  // A key that assigns nothing still drops the waiting key, but the capture goes on.
  if (keycode_of_press != 0) offer_captured_key(play, window, input, keycode_of_press);
  return true;
}

bool key_is_game_input(const InputConfig& config, int32_t keycode) {
  return input_with_key(config, -1, keycode) >= 0;
}

// Held keys such as Tab give null because they have no command to dispatch. If P is bound to a
// game input, pressing it does not pause, while Esc still fires through over_game_inputs.
const HotKey* pressed_hot_key(const InputConfig& config, int32_t keycode, bool alt_held, bool ctrl_held) {
  const HotKey* hot = hot_key_for_press(keycode, alt_held, ctrl_held);
  if (hot == nullptr || hot->use != HotKeyUse::press) return nullptr;
  if (!hot->over_game_inputs && key_is_game_input(config, keycode)) return nullptr;
  return hot;
}
