// The cheat rows' writes and the DIP-switch writes.
#include "game/cheats.h"

void set_dip_bits(GameSettings& settings, Session* session, DipBank bank, uint8_t mask, uint8_t value) {
  uint8_t& byte = bank == DipBank::A ? settings.dip_a : settings.dip_b;
  // Here value is already in bit position, unlike in set_dip_value. With mask 0x0C and value 0x08,
  // a byte of 0xFE becomes 0x08 | 0xF2 = 0xFA.
  byte = static_cast<uint8_t>((value & mask) | (byte & ~mask));
  if (session != nullptr) session->set_dip_switches(settings.dip_a, settings.dip_b);
}

// Entries are packed from the front, flags before selections, and those past the returned count
// are left untouched. There is no bounds check: out fits because a flag has at most two pokes,
// giving 2 * 9 + 5 = 23.
std::size_t cheat_writes(const GameSettings& s, CheatWrites& out) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kCheatFlagCount; ++i) {
    if (!s.cheat_flags[i]) continue;
    const CheatFlag& flag = kCheatFlags[i];
    for (std::size_t k = 0; k < flag.poke_count; ++k) {
      out[n++] = WorkRamWrite{flag.pokes[k].address, flag.pokes[k].value, 0xFF};
    }
  }
  for (std::size_t i = 0; i < kCheatSelectionCount; ++i) {
    const int value = s.cheat_choices[i];
    // Zero is a real item value, such as "No Shield"; only the negative "off" choice is skipped.
    if (value >= 0) out[n++] = WorkRamWrite{kCheatSelections[i].address, static_cast<uint8_t>(value), 0xFF};
  }
  return n;
}

void apply_cheats(const GameSettings& settings, Session& session) {
  CheatWrites writes;
  const std::size_t count = cheat_writes(settings, writes);
  for (std::size_t i = 0; i < count; ++i) session.write_work_ram(writes[i]);
}

void poke_now(const GameSettings& settings, Session* session, uint16_t address, uint8_t value) {
  if (session != nullptr && settings.cheats_enabled) session->write_work_ram(WorkRamWrite{address, value, 0xFF});
}

void apply_dips_and_cheats(const GameSettings& settings, Session& session) {
  // The switches are set even when cheats are disabled.
  session.set_dip_switches(settings.dip_a, settings.dip_b);
  if (settings.cheats_enabled) apply_cheats(settings, session);
}
