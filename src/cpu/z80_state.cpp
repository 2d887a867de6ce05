// Z80 reset, interrupt requests, flag packing and the tracing dump.
#include <cstdio>

#include "cpu/z80.h"

uint8_t pack_flags(Z80Flags f) {
  return static_cast<uint8_t>((f.s << 7) | (f.z << 6) | (f.y << 5) | (f.h << 4) | (f.x << 3) |
                              (f.pv << 2) | (f.n << 1) | f.c);
}

Z80Flags unpack_flags(uint8_t v) {
  Z80Flags f{};
  f.s = ((v >> 7) & 1) != 0;
  f.z = ((v >> 6) & 1) != 0;
  f.y = ((v >> 5) & 1) != 0;
  f.h = ((v >> 4) & 1) != 0;
  f.x = ((v >> 3) & 1) != 0;
  f.pv = ((v >> 2) & 1) != 0;
  f.n = ((v >> 1) & 1) != 0;
  f.c = (v & 1) != 0;
  return f;
}

void Z80Cpu::reset() {
  read = nullptr;
  write = nullptr;
  port_in = nullptr;
  port_out = nullptr;
  user = nullptr;
  cycles = 0;
  pc = 0;
  sp = 0xFFFF;
  ix = iy = wz = 0;
  a = 0xFF;
  b = c = d = e = h = l = 0;
  a_alt = b_alt = c_alt = d_alt = e_alt = h_alt = l_alt = 0;
  f_alt = 0;
  i = 0;
  r = 0;
  f = unpack_flags(0xFF);
  ei_delay = 0;
  im = 0;
  irq_data = 0;
  status = Z80Status{};
}

void Z80Cpu::irq(uint8_t data) {
  status.irq_pending = true;
  irq_data = data;
}

void Z80Cpu::nmi() { status.nmi_pending = true; }

void Z80Cpu::dump_state() {
  std::printf("PC: %04X, AF: %04X, BC: %04X, DE: %04X, HL: %04X, SP: %04X, IX: %04X, IY: %04X, I: %02X, R: %02X",
              pc, (a << 8) | pack_flags(f), (b << 8) | c, (d << 8) | e, (h << 8) | l, sp, ix, iy, i, r);
  std::printf("\t(%02X %02X %02X %02X), cyc: %lu\n", read(user, pc) & 0xFF,
              read(user, static_cast<uint16_t>(pc + 1)) & 0xFF, read(user, static_cast<uint16_t>(pc + 2)) & 0xFF,
              read(user, static_cast<uint16_t>(pc + 3)) & 0xFF, static_cast<unsigned long>(cycles));
}
