/*
 * Runs the logic of the key configuration window: opening, closing, its buttons, and capturing a
 * new key or pad control for one logical input. The shared state is capture_index in
 * KeyConfigState: -1 means no capture, otherwise it is the input being rebound. key_config_command
 * starts a capture; key_config_key_down and poll_pad_capture do nothing unless one is running, and
 * either can end it. Bindings changed here go to app.settings.input and are saved, and
 * refresh_key_labels rebuilds the displayed texts from there. While app.menu is null there is no
 * window state, and the window functions return early.
 */
#include "ui/key_config.h"

#include <SDL.h>

#include "ui/app_state.h"
#include "ui/key_conflicts.h"
#include "ui/menu_state.h"
#include "ui/pad_registry.h"
#include "ui/settings.h"

namespace {

KeyConfigState* window_state(App& app) {
  return app.menu != nullptr ? &app.menu->key_config : nullptr;
}

void end_capture(App& app) {
  if (KeyConfigState* kc = window_state(app)) {
    kc->capture_index = -1;
    kc->pending_key = 0;
  }
  refresh_key_labels(app);
}

// Each byte of an SDL name becomes the character of the same value (as the Win32 window shows it).
std::string bytes_as_characters(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const auto byte = static_cast<unsigned char>(*p);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
    } else {
      // A byte from 0x80 up is written as a two-byte UTF-8 sequence: 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

PadBaseline state_of(SDL_Joystick* joystick) {
  PadBaseline state;
  const int buttons = SDL_JoystickNumButtons(joystick);
  const int axes = SDL_JoystickNumAxes(joystick);
  const int hats = SDL_JoystickNumHats(joystick);
  for (int b = 0; b < buttons; ++b) state.buttons.push_back(SDL_JoystickGetButton(joystick, b));
  for (int a = 0; a < axes; ++a) state.axes.push_back(SDL_JoystickGetAxis(joystick, a));
  for (int h = 0; h < hats; ++h) state.hats.push_back(SDL_JoystickGetHat(joystick, h));
  return state;
}

void renew(std::vector<PadBaseline>& baselines,
           const std::vector<std::optional<PadBaseline>>& now) {
  // An absent pad gets an empty baseline. When it turns up later, its control counts differ from
  // that, and detect_pad_capture renews the baselines instead of reporting a held button as new.
  baselines.assign(now.size(), PadBaseline{});
  for (size_t j = 0; j < now.size(); ++j) {
    if (now[j]) baselines[j] = *now[j];
  }
}

}  // namespace

void key_config_opened(App& app) {
  KeyConfigState* kc = window_state(app);
  if (kc == nullptr) return;
  kc->open = true;
  kc->capture_index = -1;
  kc->pending_key = 0;
  refresh_key_labels(app);
}

void key_config_closed(App& app) {
  KeyConfigState* kc = window_state(app);
  if (kc == nullptr) return;
  kc->open = false;
  kc->capture_index = -1;
}

void key_config_command(App& app, int control_id) {
  KeyConfigState* kc = window_state(app);
  if (kc == nullptr || !kc->open) return;
  if (control_id >= kKeyButtonFirst && control_id < kKeyButtonFirst + kLogicalInputCount) {
    if (kc->capture_index != -1) refresh_key_labels(app);  // restores the other button's text
    const int k = control_id - kKeyButtonFirst;
    kc->capture_index = k;
    kc->pending_key = 0;
    // Set after the refresh above, which rewrites all button texts and would erase the prompt.
    kc->button_texts[static_cast<size_t>(k)] = kKeyCaptureText;
    // detect_pad_capture reports changes against app.pads.baselines, so a button already held when
    // the capture starts has to be in them.
    app.pads.take_baseline();
    return;
  }
  switch (control_id) {
    case kKeyAllDefaults:
      reset_input_defaults(app.settings.input);
      app.settings.save();
      end_capture(app);
      break;
    case kKeyClearPads:
      clear_pad_bindings(app.settings.input);
      app.settings.save();
      end_capture(app);
      break;
    case kKeyRescanPads:
      app.pads.rescan();
      end_capture(app);
      break;
    case kKeyClose:
      key_config_closed(app);
      break;
    default:
      break;
  }
}

// Turns Windows virtual keys into SDL keycodes. Letters differ by 0x20 because SDL uses the
// lower-case character: 0x41 becomes 0x61. 0 means no mapping; Escape and Delete are among those,
// and key_config_key_down handles them before it calls this.
int32_t keycode_from_virtual_key(int vk) {
  if (vk >= 0x41 && vk <= 0x5A) return vk + 0x20;
  if (vk >= 0x30 && vk <= 0x39) return vk;
  if (vk >= 0x70 && vk <= 0x7B) return SDLK_F1 + (vk - 0x70);
  switch (vk) {
    case 0x08: return SDLK_BACKSPACE;
    case 0x09: return SDLK_TAB;
    case 0x0D: return SDLK_RETURN;
    case 0x10: return SDLK_LSHIFT;
    case 0x11: return SDLK_LCTRL;
    case 0x12: return SDLK_LALT;
    case 0x20: return SDLK_SPACE;
    case 0x21: return SDLK_PAGEUP;
    case 0x22: return SDLK_PAGEDOWN;
    case 0x23: return SDLK_END;
    case 0x24: return SDLK_HOME;
    case 0x25: return SDLK_LEFT;
    case 0x26: return SDLK_UP;
    case 0x27: return SDLK_RIGHT;
    case 0x28: return SDLK_DOWN;
    case 0x2D: return SDLK_INSERT;
    default: return 0;
  }
}

// Covers more keys than keycode_from_virtual_key and is not its exact inverse: right shift gives
// 0x10, which maps back to left shift. 0 again means unmapped.
int virtual_key_from_sdl_keycode(int32_t key) {
  if (key >= SDLK_a && key <= SDLK_z) return key - 0x20;
  if (key >= SDLK_0 && key <= SDLK_9) return key;
  if (key >= SDLK_F1 && key <= SDLK_F12) return 0x70 + (key - SDLK_F1);
  // SDL's F13 does not directly follow F12, so the upper function keys need their own range.
  if (key >= SDLK_F13 && key <= SDLK_F24) return 0x7C + (key - SDLK_F13);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return 0x61 + (key - SDLK_KP_1);
  switch (key) {
    // SDL numbers keypad 0 after keypad 9, while the virtual keys put it before 1, so it cannot
    // join the range above.
    case SDLK_KP_0: return 0x60;
    case SDLK_KP_MULTIPLY: return 0x6A;
    case SDLK_KP_PLUS: return 0x6B;
    case SDLK_KP_MINUS: return 0x6D;
    case SDLK_KP_PERIOD: return 0x6E;
    case SDLK_KP_DIVIDE: return 0x6F;
    case SDLK_BACKSPACE: return 0x08;
    case SDLK_TAB: return 0x09;
    case SDLK_RETURN: return 0x0D;
    case SDLK_LSHIFT: case SDLK_RSHIFT: return 0x10;
    case SDLK_LCTRL: case SDLK_RCTRL: return 0x11;
    case SDLK_LALT: case SDLK_RALT: return 0x12;
    case SDLK_PAUSE: return 0x13;
    case SDLK_CAPSLOCK: return 0x14;
    case SDLK_ESCAPE: return 0x1B;
    case SDLK_SPACE: return 0x20;
    case SDLK_PAGEUP: return 0x21;
    case SDLK_PAGEDOWN: return 0x22;
    case SDLK_END: return 0x23;
    case SDLK_HOME: return 0x24;
    case SDLK_LEFT: return 0x25;
    case SDLK_UP: return 0x26;
    case SDLK_RIGHT: return 0x27;
    case SDLK_DOWN: return 0x28;
    case SDLK_PRINTSCREEN: return 0x2C;
    case SDLK_INSERT: return 0x2D;
    case SDLK_DELETE: return 0x2E;
    case SDLK_LGUI: return 0x5B;
    case SDLK_RGUI: return 0x5C;
    case SDLK_APPLICATION: return 0x5D;
    default: return 0;
  }
}

void key_config_key_down(App& app, int vk) {
  KeyConfigState* kc = window_state(app);
  if (kc == nullptr || kc->capture_index < 0) return;
  const int k = kc->capture_index;
  // This call comes first and may use up the key, so Escape and Delete reach the cases below only
  // when it returns false.
  if (answer_taken_key(app, *kc, vk)) return;
  if (vk == kVkEscape) {
    end_capture(app);
    return;
  }
  if (vk == kVkDelete) {
    clear_pad_bindings(app.settings.input, k);
    app.settings.save();
    end_capture(app);
    return;
  }
  const int32_t keycode = keycode_from_virtual_key(vk);
  if (keycode == 0) return;  // unmapped: the capture goes on
  offer_captured_key(app, *kc, k, keycode);
}

// Finds the first control that became active against the baselines, moving them along as it goes.
// Pads are searched by index, and within a pad buttons, then hats, then axes. A change in the
// number of pads or controls only renews the baselines, because old and new values could no longer
// be matched by position.
PadCaptureResult detect_pad_capture(std::vector<PadBaseline>& baselines,
                                    const std::vector<std::optional<PadBaseline>>& now,
                                    int32_t deadzone, PadBinding& found) {
  if (baselines.size() != now.size()) {
    renew(baselines, now);
    return PadCaptureResult::BaselineRenewed;
  }
  // An axis must start inside the rest band and reach the trigger value. Deadzone 8000 gives 4000
  // and 18000; 20000 gives 10000 and 20000; at 6001 or less the rest band stays 3000.
  const int32_t rest = deadzone > 6001 ? deadzone / 2 : 3000;
  const int32_t trigger = deadzone > 18000 ? deadzone : 18000;
  for (size_t j = 0; j < now.size(); ++j) {
    if (!now[j]) continue;
    const PadBaseline& cur = *now[j];
    PadBaseline& base = baselines[j];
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
      // Updated before the test, so a button held down counts once.
      base.buttons[b] = cur.buttons[b];
      if (cur.buttons[b] != 0 && old == 0) return capture(kBindButton, b);
    }
    for (size_t h = 0; h < cur.hats.size(); ++h) {
      const uint8_t old = base.hats[h];
      base.hats[h] = cur.hats[h];
      // Only newly set bits count: going from up (0x01) to up-right (0x03) leaves 0x02, so right
      // is captured. A diagonal straight from the centre gives its vertical part, which is tested
      // first.
      const uint8_t rising = static_cast<uint8_t>(cur.hats[h] & ~old);
      if (rising & SDL_HAT_UP) return capture(kBindHatUp, h);
      if (rising & SDL_HAT_DOWN) return capture(kBindHatDown, h);
      if (rising & SDL_HAT_LEFT) return capture(kBindHatLeft, h);
      if (rising & SDL_HAT_RIGHT) return capture(kBindHatRight, h);
    }
    for (size_t a = 0; a < cur.axes.size(); ++a) {
      const int32_t old = base.axes[a];
      const int32_t value = cur.axes[a];
      base.axes[a] = cur.axes[a];
      // The start test keeps out an axis that idles far from zero, such as an analog trigger
      // resting at -32768.
      if (old > -rest && old < rest) {
        if (value <= -trigger) return capture(kBindAxisNegative, a);
        if (value >= trigger) return capture(kBindAxisPositive, a);
      }
    }
  }
  return PadCaptureResult::Nothing;
}

void poll_pad_capture(App& app) {
  KeyConfigState* kc = window_state(app);
  if (kc == nullptr || kc->capture_index < 0) return;
  SDL_JoystickUpdate();
  std::vector<std::optional<PadBaseline>> now;
  for (SDL_Joystick* joystick : app.pads.joysticks) {
    if (joystick == nullptr) {
      // The empty entry keeps each index equal to the pad's place in app.pads.joysticks, which
      // becomes the binding's device number.
      now.emplace_back();
    } else {
      now.emplace_back(state_of(joystick));
    }
  }
  PadBinding found;
  if (detect_pad_capture(app.pads.baselines, now, app.settings.input.deadzone, found) !=
      PadCaptureResult::Captured) {
    return;
  }
  PadBinding(&slots)[2] = app.settings.input.pad_bindings[kc->capture_index];
  // A capture replaces both pad slots: the new control goes in the first and the second is reset.
  slots[0] = found;
  slots[1] = PadBinding{};
  app.settings.save();
  kc->capture_index = -1;
  refresh_key_labels(app);
}

std::string describe_binding(const PadBinding& binding) {
  if (!binding_configured(binding)) return "-";
  const std::string n = std::to_string(binding.number);
  // Devices count from 0 but are shown from 1: device 0, button 3 reads "J1 B3".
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

void refresh_key_labels(App& app) {
  KeyConfigState* kc = window_state(app);
  if (kc == nullptr) return;
  const InputConfig& input = app.settings.input;
  for (int k = 0; k < kLogicalInputCount; ++k) {
    std::string text = bytes_as_characters(SDL_GetKeyName(input.keys[k]));
    if (text.empty()) text = "?";
    int shown = 0;
    for (const PadBinding& binding : input.pad_bindings[k]) {
      if (!binding_configured(binding)) continue;
      // The first binding follows " | " and later ones ", ", as in "Z | J1 B0, J2 A1+".
      text += shown++ == 0 ? " | " : ", ";
      text += describe_binding(binding);
    }
    kc->button_texts[static_cast<size_t>(k)] = text;
  }
  kc->status_text = std::string(kKeyStatusIntro) + "\n" + devices_summary(app.pads);
}
