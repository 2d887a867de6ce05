// Z80 reset, interrupt requests, flag packing and the tracing dump.
#include <cstdio>

#include "cpu/z80.h"

// Sets the core's starting state, records interrupt requests and prints the registers. reset also
// clears the bus and port callbacks and user, so they must be installed again before code runs or
// dump_state reads memory. irq and nmi only set pending flags.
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
  f = 0xFF;
  ei_delay = 0;
  im = 0;
  irq_data = 0;
  status = Z80Status{};
}

void Z80Cpu::irq(uint8_t data) {
  status.irq_pending = true;
  // A second request before the first is taken replaces its data byte.
  irq_data = data;
}

void Z80Cpu::nmi() { status.nmi_pending = true; }

void Z80Cpu::dump_state() {
  std::printf("PC: %04X, AF: %04X, BC: %04X, DE: %04X, HL: %04X, SP: %04X, IX: %04X, IY: %04X, I: %02X, R: %02X",
              pc, (a << 8) | f, (b << 8) | c, (d << 8) | e, (h << 8) | l, sp, ix, iy, i, r);
  // These bytes come through the read callback, with addresses wrapping past 0xFFFF.
  std::printf("\t(%02X %02X %02X %02X), cyc: %lu\n", read(user, pc) & 0xFF,
              read(user, static_cast<uint16_t>(pc + 1)) & 0xFF, read(user, static_cast<uint16_t>(pc + 2)) & 0xFF,
              read(user, static_cast<uint16_t>(pc + 3)) & 0xFF, static_cast<unsigned long>(cycles));
}
