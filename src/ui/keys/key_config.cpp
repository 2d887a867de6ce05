/*
 * Runs the key window's capture: a click on an input button arms it, and then a key press or a pad
 * event decides what that input gets. The state lives in the menu's KeyConfigState, where
 * capture_index tells whether a capture is running and pending_key holds a taken key awaiting an
 * answer. Key presses go through key_conflicts, while pads are polled and compared with baselines
 * taken at the click. Changes are written to the settings and saved, then refresh_key_labels
 * rebuilds the texts from them.
 */
#include "ui/keys/key_config.h"

#include "ui/run/play_state.h"
#include "ui/keys/key_conflicts.h"
#include "ui/menus/menu_state.h"
#include "ui/run/host.h"
#include "ui/settings/settings.h"

namespace {

// Null while there is no menu; the callers then leave the window state alone.
KeyConfigState* window_state(Play& play) {
  return play.menu != nullptr ? &play.menu->key_config : nullptr;
}

// The refresh also puts the button's own text back in place of the capture prompt and clears any
// message about a taken key from the status line.
void end_capture(Play& play) {
  if (KeyConfigState* kc = window_state(play)) {
    kc->capture_index = -1;
    kc->pending_key = 0;
  }
  refresh_key_labels(play);
}

// Each byte of a key name becomes the character of the same value (as the Win32 window shows it).
std::string bytes_as_characters(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else {
      // Values from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

// Starts the comparison over from the current states. An empty joystick entry keeps a default
// baseline, so index j means the same device in both lists.
void renew(std::vector<PadBaseline>& baselines,
           const std::vector<std::optional<PadBaseline>>& now) {
  baselines.assign(now.size(), PadBaseline{});
  for (size_t j = 0; j < now.size(); ++j) {
    if (now[j]) baselines[j] = *now[j];
  }
}

}  // namespace

void key_config_opened(Play& play) {
  KeyConfigState* kc = window_state(play);
  if (kc == nullptr) return;
  kc->open = true;
  kc->capture_index = -1;
  kc->pending_key = 0;
  refresh_key_labels(play);
}

// pending_key may stay set: answer_taken_key ignores it without a capture, and both opening the
// window and starting a capture zero it.
void key_config_closed(Play& play) {
  KeyConfigState* kc = window_state(play);
  if (kc == nullptr) return;
  kc->open = false;
  kc->capture_index = -1;
}

void key_config_command(Play& play, int control_id) {
  KeyConfigState* kc = window_state(play);
  if (kc == nullptr || !kc->open) return;
  if (control_id >= kKeyButtonFirst && control_id < kKeyButtonFirst + kLogicalInputCount) {
    if (kc->capture_index != -1) refresh_key_labels(play);  // restores the other button's text
    const int k = control_id - kKeyButtonFirst;
    kc->capture_index = k;
    kc->pending_key = 0;
    kc->button_texts[static_cast<size_t>(k)] = kKeyCaptureText;
    // The baselines are taken at the click, so a button already held then does not count as a new
    // press.
    play.host->read_pads(kc->pad_states);
    renew(kc->pad_baselines, kc->pad_states);
    return;
  }
  switch (control_id) {
    case kKeyAllDefaults:
      reset_input_defaults(play.settings.input);
      play.settings.save();
      end_capture(play);
      break;
    case kKeyClearPads:
      clear_pad_bindings(play.settings.input);
      play.settings.save();
      end_capture(play);
      break;
    // No setting changes here, so nothing is saved; end_capture renews the pad summary in the
    // status text.
    case kKeyRescanPads:
      play.host->rescan_pads();
      end_capture(play);
      break;
    case kKeyClose:
      key_config_closed(play);
      break;
    default:
      break;
  }
}

void key_config_key_down(Play& play, int vk, int32_t keycode) {
  KeyConfigState* kc = window_state(play);
  if (kc == nullptr || kc->capture_index < 0) return;
  const int k = kc->capture_index;
  // This must come first: while a taken key waits, Enter and Esc answer that question, and Delete
  // is offered as a key instead of clearing the pad bindings.
  if (answer_taken_key(play, *kc, vk, keycode)) return;
  if (vk == kVkEscape) {
    end_capture(play);
    return;
  }
  if (vk == kVkDelete) {
    clear_pad_bindings(play.settings.input, k);
    play.settings.save();
    end_capture(play);
    return;
  }
  if (keycode == 0) return;  // unmapped: the capture goes on
  offer_captured_key(play, *kc, k, keycode);
}

PadCaptureResult detect_pad_capture(std::vector<PadBaseline>& baselines,
                                    const std::vector<std::optional<PadBaseline>>& now,
                                    int32_t deadzone, PadBinding& found) {
  // With a different number of devices, an index may stand for another pad, so this pass only
  // takes new baselines and captures nothing.
  if (baselines.size() != now.size()) {
    renew(baselines, now);
    return PadCaptureResult::BaselineRenewed;
  }
  // rest is how near the centre an axis must have been, trigger how far it must go. A deadzone of
  // 8000 gives 4000 and 18000; one of 20000 gives 10000 and 20000. The lower limits are 3000 and
  // 18000.
  const int32_t rest = deadzone > 6001 ? deadzone / 2 : 3000;
  const int32_t trigger = deadzone > 18000 ? deadzone : 18000;
  for (size_t j = 0; j < now.size(); ++j) {
    if (!now[j]) continue;
    const PadBaseline& cur = *now[j];
    PadBaseline& base = baselines[j];
    // The loops below index the baseline by the current sizes, so a device whose sizes differ must
    // not reach them.
    if (cur.buttons.size() != base.buttons.size() || cur.axes.size() != base.axes.size() ||
        cur.hats.size() != base.hats.size()) {
      renew(baselines, now);
      return PadCaptureResult::BaselineRenewed;
    }
    const auto capture = [&](int32_t kind, size_t number) {
      found = {static_cast<int32_t>(j), kind, static_cast<int32_t>(number)};
      return PadCaptureResult::Captured;
    };
    for (size_t b = 0; b < cur.buttons.size(); ++b) {
      const uint8_t old = base.buttons[b];
      // The baseline is updated before the test, so a button held at the start counts once it has
      // been released and pressed again.
      base.buttons[b] = cur.buttons[b];
      if (cur.buttons[b] != 0 && old == 0) return capture(kBindButton, b);
    }
    for (size_t h = 0; h < cur.hats.size(); ++h) {
      const uint8_t old = base.hats[h];
      base.hats[h] = cur.hats[h];
      // Keeps only directions that were not set before: a hat going from up to up and right yields
      // right. If several appear at once, the order of the tests decides.
      const uint8_t rising = static_cast<uint8_t>(cur.hats[h] & ~old);
      if (rising & kHatUp) return capture(kBindHatUp, h);
      if (rising & kHatDown) return capture(kBindHatDown, h);
      if (rising & kHatLeft) return capture(kBindHatLeft, h);
      if (rising & kHatRight) return capture(kBindHatRight, h);
    }
    for (size_t a = 0; a < cur.axes.size(); ++a) {
      const int32_t old = base.axes[a];
      const int32_t value = cur.axes[a];
      base.axes[a] = cur.axes[a];
      // The previous pass must have seen the axis at rest. With a deadzone of 8000, going from 500
      // to 20000 is captured, but going from 10000 to 20000 is not. An axis that idles at one end
      // is therefore not taken for a push.
      if (old > -rest && old < rest) {
        if (value <= -trigger) return capture(kBindAxisNegative, a);
        if (value >= trigger) return capture(kBindAxisPositive, a);
      }
    }
  }
  return PadCaptureResult::Nothing;
}

void poll_pad_capture(Play& play) {
  KeyConfigState* kc = window_state(play);
  if (kc == nullptr || kc->capture_index < 0) return;
  play.host->read_pads(kc->pad_states);
  PadBinding found;
  // Renewed baselines count as nothing found, and the capture stays armed for the next poll.
  if (detect_pad_capture(kc->pad_baselines, kc->pad_states, play.settings.input.deadzone, found) !=
      PadCaptureResult::Captured) {
    return;
  }
  // The new event replaces both pad bindings of the input: it takes the first slot and the second
  // is emptied.
  PadBinding(&slots)[2] = play.settings.input.pad_bindings[kc->capture_index];
  slots[0] = found;
  slots[1] = PadBinding{};
  play.settings.save();
  kc->capture_index = -1;
  refresh_key_labels(play);
}

// Devices are shown counting from 1 but buttons, axes and hats from 0, so device 0 with button 3
// reads "J1 B3".
std::string describe_binding(const PadBinding& binding) {
  if (!binding_configured(binding)) return "-";
  const std::string n = std::to_string(binding.number);
  std::string text = "J" + std::to_string(binding.device + 1) + " ";
  switch (binding.kind) {
    case kBindButton: return text + "B" + n;
    case kBindAxisNegative: return text + "A" + n + "-";
    case kBindAxisPositive: return text + "A" + n + "+";
    case kBindHatUp: return text + "H" + n + "↑";
    case kBindHatDown: return text + "H" + n + "↓";
    case kBindHatLeft: return text + "H" + n + "←";
    case kBindHatRight: return text + "H" + n + "→";
    default: return text + "?" + n;
  }
}

// Overwrites all button texts and the status, including a capture prompt. A caller that starts a
// capture must therefore set the prompt after this call.
void refresh_key_labels(Play& play) {
  KeyConfigState* kc = window_state(play);
  if (kc == nullptr) return;
  const InputConfig& input = play.settings.input;
  for (int k = 0; k < kLogicalInputCount; ++k) {
    std::string text = bytes_as_characters(play.host->key_name(input.keys[k]).c_str());
    if (text.empty()) text = "?";
    int shown = 0;
    for (const PadBinding& binding : input.pad_bindings[k]) {
      if (!binding_configured(binding)) continue;
      // Gives texts such as "Z | J1 B3, J1 A0-". key_name_of cuts at the first " | ", so the two
      // must agree on this separator.
      text += shown++ == 0 ? " | " : ", ";
      text += describe_binding(binding);
    }
    kc->button_texts[static_cast<size_t>(k)] = text;
  }
  kc->status_text = std::string(kKeyStatusIntro) + "\n" + play.host->pads_summary();
}
