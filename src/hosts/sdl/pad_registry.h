// Game pads and keyboard -> the board's three input bytes; the registry of opened SDL pads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/input_config.h"

struct _SDL_Joystick;
struct _SDL_GameController;
union SDL_Event;

// The opened pads.
struct PadRegistry {
  std::vector<_SDL_Joystick*> joysticks;      // one entry per SDL device index; null where opening failed
  std::vector<bool> joystick_owned;           // true when opened here as a raw joystick
  std::vector<_SDL_GameController*> controllers;  // opened game controllers, in device order
  bool subsystem_ready = false;

  // Closes every pad and opens every attached device again; returns the number of SDL devices found.
  int rescan();
  // Closes what the registry owns and empties its lists.
  void close_all();
  // The current button, axis and hat states of every joystick (empty where none is open).
  void read_states(std::vector<std::optional<PadBaseline>>& states) const;
};

// The keyboard state array SDL keeps (or a test's own), indexed by scancode.
struct KeyboardView {
  const uint8_t* state = nullptr;
  int length = 0;
};

// Inputs pressed by an event since the last board read: a press released again before that read
// (shorter than a frame) still reaches the board for one frame.
struct InputTaps {
  bool pressed[kLogicalInputCount] = {};
};

// The keyboard state SDL holds after the last event pump.
KeyboardView sdl_keyboard_view();
// Whether one logical input is active now (keyboard, then explicit bindings or the default mapping).
bool input_pressed(const InputConfig& config, const PadRegistry& pads, const KeyboardView& keyboard, int input);
// Records the inputs a key-down or pad-button-down event presses (keys only with use_keyboard).
void note_input_tap(InputTaps& taps, const InputConfig& config, const PadRegistry& pads, const SDL_Event& event,
                    bool use_keyboard);
// Updates the pads, evaluates the 17 inputs, adds and then forgets the taps (when given) and
// returns the three bytes for the board; with use_keyboard false (a menu has the keyboard) only the
// pads count.
PlayerInputs poll_board_inputs(const InputConfig& config, PadRegistry& pads, bool use_keyboard = true,
                               InputTaps* taps = nullptr);
// Hands "gamecontrollerdb.txt" in folder (the settings folder) to SDL when it exists; reports on
// standard error.
void load_controller_mappings(const std::filesystem::path& folder);
// A short UTF-8 description of the opened pads for the user.
std::string devices_summary(const PadRegistry& pads);
