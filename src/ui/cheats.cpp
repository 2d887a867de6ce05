// The cheat table and the DIP-switch writes.
#include "ui/cheats.h"

#include "board/board.h"
#include "ui/settings.h"

namespace {

// Turns the front end's settings into board changes: DIP bytes go to the board's switch call, and
// enabled cheat rows become whole-byte writes at fixed work RAM addresses. Nothing is remembered
// between calls, so a cheat holds only as long as a caller keeps applying it.
struct CheatWrite {
  uint16_t address;
  uint8_t value;
};

void poke(Board& board, CheatWrite w) { board.poke_work_ram(w.address, w.value, 0xFF); }

}  // namespace

void set_dip_bits(Settings& settings, Board* board, DipBank bank, uint8_t mask, uint8_t value) {
  uint8_t& byte = bank == DipBank::A ? settings.dip_a : settings.dip_b;
  // Bits of value outside mask are dropped: byte 0xFF, mask 0x0C and value 0x04 give 0x04 | 0xF3 =
  // 0xF7.
  byte = static_cast<uint8_t>((value & mask) | (byte & ~mask));
  if (board != nullptr) board->set_dip_switches(settings.dip_a, settings.dip_b);
  settings.save();
}

// A row that is off writes nothing; it does not restore what an earlier call overwrote.
void apply_cheats(const Settings& s, Board& board) {
  if (s.infinite_time) poke(board, {0xC344, 0x00});
  if (s.infinite_energy) {
    poke(board, {0xC202, 0x0A});
    poke(board, {0xC203, 0x0A});
  }
  if (s.infinite_pills) poke(board, {0xC216, 0x01});
  if (s.infinite_money) poke(board, {0xC21F, 0x09});
  if (s.infinite_gauntlet) poke(board, {0xC23C, 0x09});
  if (s.infinite_helmet) poke(board, {0xC23D, 0x09});
  if (s.infinite_boots) poke(board, {0xC23B, 0x09});
  if (s.infinite_sub_power) {
    poke(board, {0xC226, 0x01});
    poke(board, {0xC228, 0x99});
  }
  if (s.always_key) poke(board, {0xC215, 0x01});
  // From here on a negative setting leaves the address alone, while 0 is a real choice and gets
  // written.
  if (s.sword >= 0) poke(board, {0xC21A, static_cast<uint8_t>(s.sword)});
  if (s.bell_crystal >= 0) poke(board, {0xC213, static_cast<uint8_t>(s.bell_crystal)});
  if (s.shield >= 0) poke(board, {0xC221, static_cast<uint8_t>(s.shield)});
  if (s.armor >= 0) poke(board, {0xC223, static_cast<uint8_t>(s.armor)});
  if (s.boots_select >= 0) poke(board, {0xC225, static_cast<uint8_t>(s.boots_select)});
}

void poke_now(const Settings& settings, Board* board, uint16_t address, uint8_t value) {
  if (board != nullptr && settings.cheats_enabled) board->poke_work_ram(address, value, 0xFF);
}

void apply_dips_and_cheats(const Settings& settings, Board& board) {
  // The switches are set even when cheats are disabled.
  board.set_dip_switches(settings.dip_a, settings.dip_b);
  if (settings.cheats_enabled) apply_cheats(settings, board);
}
