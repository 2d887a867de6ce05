// The 17 board inputs, their keyboard keys, explicit pad bindings and the stick deadzone.
#pragma once

#include <cstdint>
#include <vector>

// The three active-low input bytes the board reads: player 1, player 2, system.
struct PlayerInputs {
  uint8_t p1 = 0xFF;
  uint8_t p2 = 0xFF;
  uint8_t system = 0xFF;
};

// One game pad's buttons, axes and hats at one moment (what a pad capture compares).
struct PadBaseline {
  std::vector<uint8_t> buttons;
  std::vector<int16_t> axes;
  std::vector<uint8_t> hats;
};

// The direction bits of a pad's hat.
inline constexpr uint8_t kHatUp = 0x01;
inline constexpr uint8_t kHatRight = 0x02;
inline constexpr uint8_t kHatDown = 0x04;
inline constexpr uint8_t kHatLeft = 0x08;

enum LogicalInput : int {
  kP1Left, kP1Right, kP1Up, kP1Down, kP1Button1, kP1Button2,
  kP2Left, kP2Right, kP2Up, kP2Down, kP2Button1, kP2Button2,
  kCoin1, kCoin2, kStart1, kStart2, kService,
};
constexpr int kLogicalInputCount = 17;

// Which of the board's three active-low input bytes an input drives.
enum class InputByte : uint8_t { Player1, Player2, System };

// Which default game-controller mapping an input has (controller 0 or 1 of the registry's list).
enum class DefaultPadControl : uint8_t { Left, Right, Up, Down, ButtonA, ButtonB, Back, Start, None };

struct LogicalInputInfo {
  const char* name;        // settings key
  const char* label;       // UTF-8 label shown by the key configuration window (Korean)
  const char* english;     // the same in English
  int32_t default_key;     // SDL 2 keycode value
  InputByte byte;
  uint8_t bit;             // bit cleared while the input is active
  int controller;          // default controller index (0, 1) or -1
  DefaultPadControl control;
};

// The fixed table, indexed by LogicalInput.
extern const LogicalInputInfo kLogicalInputs[kLogicalInputCount];

// One seat of a game played over the network, from the local player's controls (their player-1
// keys): their input byte, and the system byte with only that seat's coin and start (and, for
// seat 1, service) pressed. Seat 2 plays player 1's keys as player 2's.
void seat_controls(const PlayerInputs& local, int seat, uint8_t& player, uint8_t& system);

enum PadBindingKind : int32_t {
  kBindNone = 0, kBindButton = 1, kBindAxisNegative = 2, kBindAxisPositive = 3,
  kBindHatUp = 4, kBindHatDown = 5, kBindHatLeft = 6, kBindHatRight = 7,
};

struct PadBinding {
  int32_t device = -1;  // index into the pad registry's joystick list; -1 = unset
  int32_t kind = kBindNone;
  int32_t number = 0;   // button, axis or hat number
};

constexpr int32_t kDefaultDeadzone = 16000;
constexpr int32_t kMinDeadzone = 4000;
constexpr int32_t kMaxDeadzone = 30000;

struct InputConfig {
  int32_t keys[kLogicalInputCount];
  PadBinding pad_bindings[kLogicalInputCount][2];
  int32_t deadzone = kDefaultDeadzone;

  InputConfig();
};

// True when the binding has a kind and a device.
inline bool binding_configured(const PadBinding& b) { return b.kind != kBindNone && b.device >= 0; }

// Every key back to its default and every binding unset; the deadzone is kept.
void reset_input_defaults(InputConfig& config);
// Unsets every pad binding of every input.
void clear_pad_bindings(InputConfig& config);
// Unsets both pad bindings of one input.
void clear_pad_bindings(InputConfig& config, int input);
// Builds the three board bytes (player 1, player 2, system) from the active flags of the 17 inputs.
void input_bytes_from(const bool (&pressed)[kLogicalInputCount], uint8_t& p1, uint8_t& p2, uint8_t& system);
