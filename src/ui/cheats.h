// DIP-switch bytes and cheat writes into work RAM.
#pragma once

#include <cstdint>

struct Board;
struct Settings;

enum class DipBank { A, B };

// Replaces the masked bits of one DIP byte, stores both bytes in the board (when any) and saves.
void set_dip_bits(Settings& settings, Board* board, DipBank bank, uint8_t mask, uint8_t value);
// Writes every enabled cheat row into work RAM (callers check cheats_enabled).
void apply_cheats(const Settings& settings, Board& board);
// One immediate write into work RAM when there is a board and cheats are enabled.
void poke_now(const Settings& settings, Board* board, uint16_t address, uint8_t value);
// Board DIP latches from the settings, then the cheats once when enabled (start-up, reset, ROM switch).
void apply_dips_and_cheats(const Settings& settings, Board& board);
