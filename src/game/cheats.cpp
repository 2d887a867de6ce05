// The cheat table and the DIP-switch writes.
#include "game/cheats.h"

#include "ui/settings/settings.h"

void set_dip_bits(Settings& settings, Session* session, DipBank bank, uint8_t mask, uint8_t value) {
  uint8_t& byte = bank == DipBank::A ? settings.dip_a : settings.dip_b;
  byte = static_cast<uint8_t>((value & mask) | (byte & ~mask));
  if (session != nullptr) session->set_dip_switches(settings.dip_a, settings.dip_b);
  settings.save();
}

std::size_t cheat_writes(const Settings& s, CheatWrites& out) {
  std::size_t n = 0;
  const auto write = [&](uint16_t address, int value) {
    out[n++] = WorkRamWrite{address, static_cast<uint8_t>(value), 0xFF};
  };
  if (s.infinite_time) write(0xC344, 0x00);
  if (s.infinite_energy) {
    write(0xC202, 0x0A);
    write(0xC203, 0x0A);
  }
  if (s.infinite_pills) write(0xC216, 0x01);
  if (s.infinite_money) write(0xC21F, 0x09);
  if (s.infinite_gauntlet) write(0xC23C, 0x09);
  if (s.infinite_helmet) write(0xC23D, 0x09);
  if (s.infinite_boots) write(0xC23B, 0x09);
  if (s.infinite_sub_power) {
    write(0xC226, 0x01);
    write(0xC228, 0x99);
  }
  if (s.always_key) write(0xC215, 0x01);
  if (s.sword >= 0) write(0xC21A, s.sword);
  if (s.bell_crystal >= 0) write(0xC213, s.bell_crystal);
  if (s.shield >= 0) write(0xC221, s.shield);
  if (s.armor >= 0) write(0xC223, s.armor);
  if (s.boots_select >= 0) write(0xC225, s.boots_select);
  return n;
}

void apply_cheats(const Settings& settings, Session& session) {
  CheatWrites writes;
  const std::size_t count = cheat_writes(settings, writes);
  for (std::size_t i = 0; i < count; ++i) session.write_work_ram(writes[i]);
}

void poke_now(const Settings& settings, Session* session, uint16_t address, uint8_t value) {
  if (session != nullptr && settings.cheats_enabled) session->write_work_ram(WorkRamWrite{address, value, 0xFF});
}

void apply_dips_and_cheats(const Settings& settings, Session& session) {
  session.set_dip_switches(settings.dip_a, settings.dip_b);
  if (settings.cheats_enabled) apply_cheats(settings, session);
}
