// Opening SDL joysticks and game controllers, and turning keyboard and pads into the board's inputs.
#include "platform/diagnostics.h"
#include "hosts/sdl/pad_registry.h"

#include <SDL.h>

#include <cstdio>
#include <system_error>

#include "board/board.h"
#include "platform/read_file.h"

// Holds the open joysticks and game controllers and turns them, together with the keyboard, into
// the board's input bytes. rescan closes everything before opening it again, so device pointers
// taken earlier no longer hold. poll_board_inputs refreshes SDL's device state, asks input_pressed
// about each logical input, and adds the presses that note_input_tap collected from events since
// the previous poll. Explicit bindings name a joystick slot and default mappings a controller
// index; with a raw joystick as device 0 and a controller as device 1, that controller is joystick
// slot 1 but controller 0.
int PadRegistry::rescan() {
  close_all();
  // SDL counts subsystem initialisations, so the flag keeps repeated rescans from adding one each
  // time.
  if (!subsystem_ready) {
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
      std::fprintf(stderr, "SDL joystick subsystem init failed: %s\n", SDL_GetError());
      return 0;
    }
    subsystem_ready = true;
  }
  SDL_JoystickEventState(SDL_ENABLE);
  SDL_GameControllerEventState(SDL_ENABLE);
  SDL_PumpEvents();
  SDL_GameControllerUpdate();
  SDL_JoystickUpdate();
  int n = SDL_NumJoysticks();
  // SDL reports an error as a negative count, which is treated as no devices.
  if (n < 0) n = 0;
  const bool say = diagnostics_enabled();  // the [pad] lines
  for (int i = 0; i < n; ++i) {
    if (SDL_IsGameController(i)) {
      SDL_GameController* controller = SDL_GameControllerOpen(i);
      if (controller != nullptr) {
        controllers.push_back(controller);
        const char* name = SDL_GameControllerName(controller);
        if (say) std::fprintf(stderr, "[pad] device %d controller: %s\n", i, name != nullptr ? name : "(unnamed)");
        SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
        if (joystick != nullptr) {
          joysticks.push_back(joystick);
          // This joystick belongs to its controller and is closed with it, so close_all must not
          // close it separately.
          joystick_owned.push_back(false);
          continue;
        }
      } else {
        if (say) std::fprintf(stderr, "[pad] controller open failed for device %d: %s\n", i, SDL_GetError());
      }
    }
    // Reached by devices that are no game controller, and by controllers that failed to open or
    // gave no joystick.
    SDL_Joystick* joystick = SDL_JoystickOpen(i);
    if (joystick != nullptr) {
      const char* name = SDL_JoystickName(joystick);
      if (say) std::fprintf(stderr, "[pad] device %d raw joystick: %s\n", i, name != nullptr ? name : "(unnamed)");
      joysticks.push_back(joystick);
      joystick_owned.push_back(true);
    } else {
      if (say) std::fprintf(stderr, "[pad] joystick open failed for device %d: %s\n", i, SDL_GetError());
      // The null entry keeps the slots in step with SDL's device numbers: each pass of the loop
      // adds exactly one joystick slot, so a failed device does not shift the ones after it.
      joysticks.push_back(nullptr);
      joystick_owned.push_back(false);
    }
  }
  if (say) std::fprintf(stderr, "[pad] detected=%d gamecontrollers=%zu\n", n, controllers.size());
  return n;
}

void PadRegistry::close_all() {
  // Only joysticks opened directly are closed here; the others go with their controllers below.
  // The two lists are parallel and must be cleared together.
  for (size_t i = 0; i < joysticks.size(); ++i) {
    if (joystick_owned[i] && joysticks[i] != nullptr) SDL_JoystickClose(joysticks[i]);
  }
  joysticks.clear();
  joystick_owned.clear();
  for (SDL_GameController* controller : controllers) SDL_GameControllerClose(controller);
  controllers.clear();
}

// Takes a snapshot of every joystick, replacing what states held. A slot that failed to open stays
// nullopt, so indices match the joystick slots, and position k in each vector is SDL's number for
// that button, axis or hat.
void PadRegistry::read_states(std::vector<std::optional<PadBaseline>>& states) const {
  if (subsystem_ready) SDL_JoystickUpdate();
  states.assign(joysticks.size(), std::nullopt);
  for (size_t j = 0; j < joysticks.size(); ++j) {
    SDL_Joystick* joystick = joysticks[j];
    if (joystick == nullptr) continue;
    PadBaseline& b = states[j].emplace();
    const int buttons = SDL_JoystickNumButtons(joystick);
    const int axes = SDL_JoystickNumAxes(joystick);
    const int hats = SDL_JoystickNumHats(joystick);
    for (int k = 0; k < buttons; ++k) b.buttons.push_back(SDL_JoystickGetButton(joystick, k));
    for (int k = 0; k < axes; ++k) b.axes.push_back(SDL_JoystickGetAxis(joystick, k));
    for (int k = 0; k < hats; ++k) b.hats.push_back(SDL_JoystickGetHat(joystick, k));
  }
}

// The state array belongs to SDL and must not be freed; SDL updates it in place as events are
// pumped.
KeyboardView sdl_keyboard_view() {
  KeyboardView view;
  view.state = SDL_GetKeyboardState(&view.length);
  return view;
}

namespace {

// Tells whether one explicit binding is held now. A binding to a device that is gone, or to a
// control number the device does not have, counts as not pressed.
bool binding_active(const PadBinding& b, const PadRegistry& pads, int32_t deadzone) {
  if (!binding_configured(b)) return false;
  // A negative device number turns into a huge size_t and fails this check too.
  if (static_cast<size_t>(b.device) >= pads.joysticks.size()) return false;
  SDL_Joystick* joystick = pads.joysticks[static_cast<size_t>(b.device)];
  if (joystick == nullptr || b.number < 0 || b.kind > 7) return false;
  switch (b.kind) {
    case kBindButton:
      return b.number < SDL_JoystickNumButtons(joystick) && SDL_JoystickGetButton(joystick, b.number) != 0;
    case kBindAxisNegative:
      // The threshold itself counts: with a deadzone of 8000, -8000 is active and -7999 is not.
      // The deadzone must be above 0, or a centred axis would press both directions.
      return b.number < SDL_JoystickNumAxes(joystick) && SDL_JoystickGetAxis(joystick, b.number) <= -deadzone;
    case kBindAxisPositive:
      return b.number < SDL_JoystickNumAxes(joystick) && SDL_JoystickGetAxis(joystick, b.number) >= deadzone;
    case kBindHatUp:
    case kBindHatDown:
    case kBindHatLeft:
    case kBindHatRight: {
      // The order must match the four consecutive hat kinds, which index this table. Testing a
      // single bit lets a diagonal hat position press both of its directions.
      static const uint8_t kHatBits[4] = {SDL_HAT_UP, SDL_HAT_DOWN, SDL_HAT_LEFT, SDL_HAT_RIGHT};
      return b.number < SDL_JoystickNumHats(joystick) &&
             (SDL_JoystickGetHat(joystick, b.number) & kHatBits[b.kind - kBindHatUp]) != 0;
    }
    default:
      return false;
  }
}

// Tells whether the built-in mapping of an input is held, used when the player bound nothing to
// it. Directions accept the d-pad or the left stick.
bool default_mapping_active(const LogicalInputInfo& info, const PadRegistry& pads, int32_t deadzone) {
  if (info.controller < 0 || static_cast<size_t>(info.controller) >= pads.controllers.size()) return false;
  SDL_GameController* c = pads.controllers[static_cast<size_t>(info.controller)];
  if (c == nullptr || !SDL_GameControllerGetAttached(c)) return false;
  auto button = [c](SDL_GameControllerButton b) { return SDL_GameControllerGetButton(c, b) != 0; };
  auto axis = [c](SDL_GameControllerAxis a) { return static_cast<int32_t>(SDL_GameControllerGetAxis(c, a)); };
  switch (info.control) {
    case DefaultPadControl::Left:
      return button(SDL_CONTROLLER_BUTTON_DPAD_LEFT) || axis(SDL_CONTROLLER_AXIS_LEFTX) <= -deadzone;
    case DefaultPadControl::Right:
      return button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || axis(SDL_CONTROLLER_AXIS_LEFTX) >= deadzone;
    case DefaultPadControl::Up:
      // SDL's vertical axis grows downwards, so up is the negative side.
      return button(SDL_CONTROLLER_BUTTON_DPAD_UP) || axis(SDL_CONTROLLER_AXIS_LEFTY) <= -deadzone;
    case DefaultPadControl::Down:
      return button(SDL_CONTROLLER_BUTTON_DPAD_DOWN) || axis(SDL_CONTROLLER_AXIS_LEFTY) >= deadzone;
    case DefaultPadControl::ButtonA:
      return button(SDL_CONTROLLER_BUTTON_A);
    case DefaultPadControl::ButtonB:
      return button(SDL_CONTROLLER_BUTTON_B);
    case DefaultPadControl::Back:
      return button(SDL_CONTROLLER_BUTTON_BACK);
    case DefaultPadControl::Start:
      return button(SDL_CONTROLLER_BUTTON_START);
    case DefaultPadControl::None:
      return false;
  }
  return false;
}

}  // namespace

// Checks the keyboard first, then the pads. The key works alongside either kind of pad mapping,
// and an input number out of range is never pressed.
bool input_pressed(const InputConfig& config, const PadRegistry& pads, const KeyboardView& keyboard, int input) {
  if (input < 0 || input >= kLogicalInputCount) return false;
  // The settings store keycodes, which depend on the keyboard layout, while the state array is
  // indexed by scancode, so the key is looked up on each call.
  const SDL_Scancode scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(config.keys[input]));
  if (scancode != SDL_SCANCODE_UNKNOWN && keyboard.state != nullptr && scancode < keyboard.length &&
      keyboard.state[scancode] != 0) {
    return true;
  }
  const PadBinding (&bindings)[2] = config.pad_bindings[input];
  // One configured binding is enough to switch off the default mapping of this input, even while
  // the bound device is unplugged.
  if (binding_configured(bindings[0]) || binding_configured(bindings[1])) {
    return binding_active(bindings[0], pads, config.deadzone) || binding_active(bindings[1], pads, config.deadzone);
  }
  return default_mapping_active(kLogicalInputs[input], pads, config.deadzone);
}

namespace {

// The controller button of a default mapping (SDL_CONTROLLER_BUTTON_INVALID for none).
SDL_GameControllerButton default_button(DefaultPadControl control) {
  // Directions map to the d-pad only; the stick sends no button events, so it has no entry here.
  switch (control) {
    case DefaultPadControl::Left: return SDL_CONTROLLER_BUTTON_DPAD_LEFT;
    case DefaultPadControl::Right: return SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    case DefaultPadControl::Up: return SDL_CONTROLLER_BUTTON_DPAD_UP;
    case DefaultPadControl::Down: return SDL_CONTROLLER_BUTTON_DPAD_DOWN;
    case DefaultPadControl::ButtonA: return SDL_CONTROLLER_BUTTON_A;
    case DefaultPadControl::ButtonB: return SDL_CONTROLLER_BUTTON_B;
    case DefaultPadControl::Back: return SDL_CONTROLLER_BUTTON_BACK;
    case DefaultPadControl::Start: return SDL_CONTROLLER_BUTTON_START;
    case DefaultPadControl::None: break;
  }
  return SDL_CONTROLLER_BUTTON_INVALID;
}

// The same condition as in input_pressed, so that taps and held buttons agree on when the default
// mapping applies.
bool has_explicit_binding(const InputConfig& config, int input) {
  return binding_configured(config.pad_bindings[input][0]) || binding_configured(config.pad_bindings[input][1]);
}

}  // namespace

// Records presses as their events arrive, so a key or button pressed and released between two
// polls still reaches the board. Flags are only set here; poll_board_inputs clears them. Stick and
// hat movements are not recorded, and use_keyboard affects key events alone.
void note_input_tap(InputTaps& taps, const InputConfig& config, const PadRegistry& pads, const SDL_Event& event,
                    bool use_keyboard) {
  if (event.type == SDL_KEYDOWN) {
    if (!use_keyboard || event.key.repeat != 0) return;
    for (int i = 0; i < kLogicalInputCount; ++i) {
      const SDL_Scancode scancode = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(config.keys[i]));
      // The loop runs on after a match because one key may serve several inputs.
      if (scancode != SDL_SCANCODE_UNKNOWN && scancode == event.key.keysym.scancode) taps.pressed[i] = true;
    }
  } else if (event.type == SDL_JOYBUTTONDOWN) {
    for (size_t k = 0; k < pads.joysticks.size(); ++k) {
      // Events carry SDL's instance id, not the slot number, so the slot is found by comparing
      // ids.
      if (pads.joysticks[k] == nullptr || SDL_JoystickInstanceID(pads.joysticks[k]) != event.jbutton.which) continue;
      for (int i = 0; i < kLogicalInputCount; ++i) {
        for (const PadBinding& b : config.pad_bindings[i]) {
          if (b.kind == kBindButton && b.device == static_cast<int32_t>(k) && b.number == event.jbutton.button) {
            taps.pressed[i] = true;
          }
        }
      }
    }
  } else if (event.type == SDL_CONTROLLERBUTTONDOWN) {
    for (size_t c = 0; c < pads.controllers.size(); ++c) {
      SDL_GameController* controller = pads.controllers[c];
      if (controller == nullptr ||
          SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) != event.cbutton.which) {
        continue;
      }
      for (int i = 0; i < kLogicalInputCount; ++i) {
        const LogicalInputInfo& info = kLogicalInputs[i];
        // Explicitly bound inputs are left to the joystick button branch above; without this test
        // a default button would press an input the player has moved elsewhere.
        if (has_explicit_binding(config, i) || info.controller != static_cast<int>(c)) continue;
        if (default_button(info.control) == static_cast<SDL_GameControllerButton>(event.cbutton.button)) {
          taps.pressed[i] = true;
        }
      }
    }
  }
}

// Builds the input bytes for one frame. With use_keyboard false an empty keyboard view is used,
// while the pads still count. Passing null for taps reports held controls only.
PlayerInputs poll_board_inputs(const InputConfig& config, PadRegistry& pads, bool use_keyboard, InputTaps* taps) {
  if (pads.subsystem_ready) {
    SDL_GameControllerUpdate();
    SDL_JoystickUpdate();
  }
  const KeyboardView keyboard = use_keyboard ? sdl_keyboard_view() : KeyboardView{};
  bool pressed[kLogicalInputCount];
  for (int i = 0; i < kLogicalInputCount; ++i) {
    pressed[i] = input_pressed(config, pads, keyboard, i);
    if (taps != nullptr) {
      // A tap counts in one poll and is then cleared, so a short press lasts a single frame while
      // a held control keeps reporting through input_pressed.
      pressed[i] = pressed[i] || taps->pressed[i];
      taps->pressed[i] = false;
    }
  }
  PlayerInputs inputs;
  input_bytes_from(pressed, inputs.p1, inputs.p2, inputs.system);
  return inputs;
}

namespace {
// 16 MiB, or 16,777,216 bytes, which also fits the int that SDL takes as the size.
constexpr uint64_t kControllerDbMaxSize = 16u << 20;
}  // namespace

void load_controller_mappings(const std::filesystem::path& folder) {
  const std::filesystem::path path = folder / "gamecontrollerdb.txt";
  // Read by us, only from a regular file of sane size: a FIFO or device there never blocks start-up.
  std::string text;
  std::string reason;
  const ReadResult read = read_whole_file(path, kControllerDbMaxSize, text, reason);
  // The file is optional, so its absence is not reported.
  if (read == ReadResult::missing) return;
  if (read != ReadResult::ok && read != ReadResult::empty) {
    std::fprintf(stderr, "warning: gamecontrollerdb.txt load failed: not a readable file\n");
    return;
  }
  const int result =
      SDL_GameControllerAddMappingsFromRW(SDL_RWFromConstMem(text.data(), static_cast<int>(text.size())), 1);
  if (result < 0) {
    std::fprintf(stderr, "warning: gamecontrollerdb.txt load failed: %s\n", SDL_GetError());
  } else {
    std::fprintf(stderr, "gamecontrollerdb.txt: %d mapping(s) added/updated\n", result);
  }
}

// Builds the text listing the recognised pads. The raw figure counts joystick slots, including
// those of controllers and of devices that failed to open: one controller plus one plain joystick
// shows raw 2 and GameController 1. Controllers are listed from G1.
std::string devices_summary(const PadRegistry& pads) {
  if (pads.joysticks.empty() && pads.controllers.empty()) return "게임패드: 인식된 장치 없음";
  std::string text = "게임패드: raw " + std::to_string(pads.joysticks.size()) + " / SDL2 GameController " +
                     std::to_string(pads.controllers.size());
  for (size_t k = 0; k < pads.controllers.size(); ++k) {
    text += "\nG" + std::to_string(k + 1) + ": ";
    const char* name = SDL_GameControllerName(pads.controllers[k]);
    if (name == nullptr) {
      text += "(이름 없음)";
      continue;
    }
    // Each byte of the name is one character (Latin-1), as the Windows build shows it.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
      if (*p < 0x80) {
        text += static_cast<char>(*p);
      } else {
        // Characters from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC3 and 0xA9.
        text += static_cast<char>(0xC0 | (*p >> 6));
        text += static_cast<char>(0x80 | (*p & 0x3F));
      }
    }
  }
  return text;
}
