// DIP-switch bytes and cheat writes into work RAM.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_settings.h"
#include "session/session.h"

// The most work RAM writes the cheat rows make at once.
constexpr std::size_t kMaxCheatWrites = 2 * kCheatFlagCount + kCheatSelectionCount;
using CheatWrites = std::array<WorkRamWrite, kMaxCheatWrites>;

// Replaces the masked bits of one DIP byte and stores both bytes in the board (when there is a
// session).
void set_dip_bits(GameSettings& settings, Session* session, DipBank bank, uint8_t mask, uint8_t value);
// The writes of every enabled cheat row (callers check cheats_enabled); returns how many are in out.
std::size_t cheat_writes(const GameSettings& settings, CheatWrites& out);
// Writes every enabled cheat row into work RAM now (callers check cheats_enabled).
void apply_cheats(const GameSettings& settings, Session& session);
// One immediate write into work RAM when there is a session and cheats are enabled.
void poke_now(const GameSettings& settings, Session* session, uint16_t address, uint8_t value);
// Board DIP latches from the settings, then the cheats once when enabled (start-up, reset, ROM switch).
void apply_dips_and_cheats(const GameSettings& settings, Session& session);
