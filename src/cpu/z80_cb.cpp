// CB-prefixed Z80 opcodes: rotates and shifts (SLL included), BIT, RES and SET on a register or (HL).
#include "cpu/z80_ops.h"

namespace z80 {

void execute_cb(Z80Cpu& cpu, uint8_t opcode) {
  cpu.cycles += kCbCycles[opcode];
  inc_r(cpu);
  const unsigned target = opcode & 7;
  const unsigned field = (opcode >> 3) & 7;

  if (target != 6) {
    uint8_t& reg = reg8(cpu, target);
    switch (opcode >> 6) {
      case 0: reg = rotate_shift(cpu, field, reg); break;
      case 1: bit_test(cpu, field, reg, reg); break;
      case 2: reg = u8(reg & ~(1u << field)); break;
      default: reg = u8(reg | (1u << field)); break;
    }
    return;
  }

  // (HL): one read; BIT then takes 4 more T-states and writes nothing, the others 7 more and one write.
  const uint16_t address = hl(cpu);
  const uint8_t value = read8(cpu, address);
  if ((opcode >> 6) == 1) {
    cpu.cycles += 4;
    bit_test(cpu, field, value, u8(cpu.wz >> 8));
    return;
  }
  cpu.cycles += 7;
  uint8_t result;
  switch (opcode >> 6) {
    case 0: result = rotate_shift(cpu, field, value); break;
    case 2: result = u8(value & ~(1u << field)); break;
    default: result = u8(value | (1u << field)); break;
  }
  write8(cpu, address, result);
}

}  // namespace z80
