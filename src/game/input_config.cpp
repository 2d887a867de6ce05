// The logical input table and the input configuration's defaults.
#include "game/input_config.h"

namespace {
using B = InputByte;
using C = DefaultPadControl;
}  // namespace

// Rows are looked up by LogicalInput value, as in seat_controls, and config.keys and pad_bindings
// use the same index, so the row order has to match that enumeration.
const LogicalInputInfo kLogicalInputs[kLogicalInputCount] = {
    {"P1Left", "1P 왼쪽", "1P Left", 1073741904, B::Player1, 0x80, 0, C::Left},
    {"P1Right", "1P 오른쪽", "1P Right", 1073741903, B::Player1, 0x40, 0, C::Right},
    {"P1Up", "1P 위", "1P Up", 1073741906, B::Player1, 0x20, 0, C::Up},
    {"P1Down", "1P 아래", "1P Down", 1073741905, B::Player1, 0x10, 0, C::Down},
    {"P1Button1", "1P 버튼 1", "1P Button 1", 'z', B::Player1, 0x04, 0, C::ButtonA},
    {"P1Button2", "1P 버튼 2", "1P Button 2", 'x', B::Player1, 0x02, 0, C::ButtonB},
    {"P2Left", "2P 왼쪽", "2P Left", 'a', B::Player2, 0x80, 1, C::Left},
    {"P2Right", "2P 오른쪽", "2P Right", 'd', B::Player2, 0x40, 1, C::Right},
    {"P2Up", "2P 위", "2P Up", 'w', B::Player2, 0x20, 1, C::Up},
    {"P2Down", "2P 아래", "2P Down", 's', B::Player2, 0x10, 1, C::Down},
    {"P2Button1", "2P 버튼 1", "2P Button 1", 'f', B::Player2, 0x04, 1, C::ButtonA},
    {"P2Button2", "2P 버튼 2", "2P Button 2", 'g', B::Player2, 0x02, 1, C::ButtonB},
    {"Coin1", "코인 1", "Coin 1", '5', B::System, 0x01, 0, C::Back},
    {"Coin2", "코인 2", "Coin 2", '6', B::System, 0x02, 1, C::Back},
    {"Start1", "스타트 1", "Start 1", '1', B::System, 0x10, 0, C::Start},
    {"Start2", "스타트 2", "Start 2", '2', B::System, 0x20, 1, C::Start},
    {"Service", "서비스", "Service", '9', B::System, 0x08, -1, C::None},
};

InputConfig::InputConfig() { reset_input_defaults(*this); }

// Keys come from the table, but pad bindings are emptied, not filled from the table's default pad
// controls.
void reset_input_defaults(InputConfig& config) {
  for (int i = 0; i < kLogicalInputCount; ++i) config.keys[i] = kLogicalInputs[i].default_key;
  clear_pad_bindings(config);
}

void clear_pad_bindings(InputConfig& config) {
  for (int i = 0; i < kLogicalInputCount; ++i) clear_pad_bindings(config, i);
}

void clear_pad_bindings(InputConfig& config, int input) {
  // An index outside the table is ignored, so a "not found" -1 does no harm.
  if (input < 0 || input >= kLogicalInputCount) return;
  config.pad_bindings[input][0] = PadBinding{};
  config.pad_bindings[input][1] = PadBinding{};
}

// The bytes are active low: a released input reads 1 and a pressed one clears its bit. P1Left and
// P1Button1 together give 0xFF & ~0x80 & ~0x04 = 0x7B.
void input_bytes_from(const bool (&pressed)[kLogicalInputCount], uint8_t& p1, uint8_t& p2, uint8_t& system) {
  uint8_t bytes[3] = {0xFF, 0xFF, 0xFF};
  for (int i = 0; i < kLogicalInputCount; ++i) {
    if (!pressed[i]) continue;
    // The InputByte value is the array index, so Player1, Player2 and System must stay 0, 1 and 2
    // to match the assignments below.
    bytes[static_cast<int>(kLogicalInputs[i].byte)] &= static_cast<uint8_t>(~kLogicalInputs[i].bit);
  }
  p1 = bytes[0];
  p2 = bytes[1];
  system = bytes[2];
}

// The local player always uses the first player's controls, whatever the seat; local.p2 is not
// read. Any seat other than 1 is handled as the second.
void seat_controls(const PlayerInputs& local, int seat, uint8_t& player, uint8_t& system) {
  const auto bit = [](LogicalInput input) { return kLogicalInputs[input].bit; };
  // Inverted so that 1 means pressed while bits are picked and moved; the last line inverts back.
  const uint8_t pressed = static_cast<uint8_t>(~local.system);
  uint8_t mine = 0;
  if (seat == 1) {
    // Seat 1 keeps its own coin, start and service; Coin2 and Start2 are dropped, so it can't act
    // for the other seat.
    mine = static_cast<uint8_t>(pressed & (bit(kCoin1) | bit(kStart1) | bit(kService)));
  } else {
    // The first player's coin and start move to the second player's bits, and Service is dropped.
    // A local system byte of 0xFE (Coin1 pressed) gives mine = 0x02 and a result of 0xFD.
    if (pressed & bit(kCoin1)) mine |= bit(kCoin2);
    if (pressed & bit(kStart1)) mine |= bit(kStart2);
    mine |= static_cast<uint8_t>(pressed & (bit(kCoin2) | bit(kStart2)));
  }
  player = local.p1;
  system = static_cast<uint8_t>(~mine);
}
