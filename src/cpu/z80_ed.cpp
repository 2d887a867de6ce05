// ED-prefixed Z80 opcodes: port I/O on (C), 16-bit arithmetic and loads, NEG, RETN/RETI, IM,
// the I and R transfers, RRD/RLD, the sixteen block instructions and the unassigned opcodes.
#include <cstdio>

#include "cpu/z80_ops.h"

namespace z80 {
namespace {

// IN r,(C) and IN (C): S, Z and parity from the byte read, H and N cleared, Y, X and C kept.
// WZ is left alone here; only IN A,(C) sets it (BC + 1).
uint8_t in_c(Z80Cpu& cpu) {
  const uint8_t value = port_read(cpu, cpu.c);
  cpu.f = u8((sz53p(value) & ~kFlagsYX) | (cpu.f & (kFlagsYX | kFlagC)));
  return value;
}

// OUT (C),r: WZ is left alone here; only OUT (C),A sets it (BC + 1).
void out_c(Z80Cpu& cpu, uint8_t value) { port_write(cpu, cpu.c, value); }

void neg(Z80Cpu& cpu) {
  const uint8_t value = cpu.a;
  cpu.a = 0;
  sub8(cpu, value, 0);
}

void store_word_at_immediate(Z80Cpu& cpu, uint16_t value) {
  const uint16_t address = fetch16(cpu);
  write16(cpu, address, value);
  cpu.wz = u16(address + 1);
}

uint16_t load_word_from_immediate(Z80Cpu& cpu) {
  const uint16_t address = fetch16(cpu);
  cpu.wz = u16(address + 1);
  return read16(cpu, address);
}

void return_from_interrupt(Z80Cpu& cpu) {
  cpu.pc = pop16(cpu);
  cpu.wz = cpu.pc;
}

// LD A,I and LD A,R: S and Z from the value, P/V = iff2, H and N cleared, Y, X and C kept.
void load_a_special(Z80Cpu& cpu, uint8_t value) {
  cpu.a = value;
  cpu.f = u8((sz53(value) & ~kFlagsYX) | (cpu.status.iff2 ? kFlagP : 0) | (cpu.f & (kFlagsYX | kFlagC)));
}

void rotate_digit(Z80Cpu& cpu, bool left) {
  const uint16_t address = hl(cpu);
  const uint8_t value = read8(cpu, address);
  uint8_t result;
  if (left) {
    result = u8((value << 4) | (cpu.a & 0x0F));
    cpu.a = u8((cpu.a & 0xF0) | (value >> 4));
  } else {
    result = u8((cpu.a << 4) | (value >> 4));
    cpu.a = u8((cpu.a & 0xF0) | (value & 0x0F));
  }
  write8(cpu, address, result);
  cpu.f = u8(sz53p(cpu.a) | (cpu.f & kFlagC));
  cpu.wz = u16(address + 1);
}

// A repeating block instruction runs again: pc back to its first byte and 5 more T-states.
void repeat(Z80Cpu& cpu) {
  cpu.pc = u16(cpu.pc - 2);
  cpu.cycles += 5;
}

// LDI / LDD; returns true when BC is not yet 0.
bool load_step(Z80Cpu& cpu, int direction) {
  const uint8_t value = read8(cpu, hl(cpu));
  write8(cpu, de(cpu), value);
  set_hl(cpu, u16(hl(cpu) + direction));
  set_de(cpu, u16(de(cpu) + direction));
  const uint16_t count = u16(bc(cpu) - 1);
  set_bc(cpu, count);
  const unsigned n = cpu.a + value;
  cpu.f = u8((cpu.f & (kFlagS | kFlagZ | kFlagC)) | (count != 0 ? kFlagP : 0) | (n & kFlagX) | ((n & 0x02) << 4));
  return count != 0;
}

// The comparison of CPI / CPD / CPIR / CPDR (WZ is the caller's); returns true when a repeating
// form repeats (BC not 0 and the byte differed from A).
bool compare_step(Z80Cpu& cpu, int direction) {
  const uint8_t value = read8(cpu, hl(cpu));
  const unsigned result = unsigned{cpu.a} - value;
  const unsigned half = (cpu.a ^ value ^ result) & kFlagH;
  set_hl(cpu, u16(hl(cpu) + direction));
  const uint16_t count = u16(bc(cpu) - 1);
  set_bc(cpu, count);
  const unsigned n = result - (half ? 1 : 0);
  cpu.f = u8((cpu.f & kFlagC) | kFlagN | (result & kFlagS) | (u8(result) == 0 ? kFlagZ : 0) | half |
             (count != 0 ? kFlagP : 0) | (n & kFlagX) | ((n & 0x02) << 4));
  return count != 0 && u8(result) != 0;
}

// The block I/O instructions change only Z (B after the decrement is 0) and N (set).
void block_io_flags(Z80Cpu& cpu) {
  cpu.f = u8((cpu.f & ~(kFlagZ | kFlagN)) | (cpu.b == 0 ? kFlagZ : 0) | kFlagN);
}

// WZ after a block I/O step, from BC after B's decrement: + 1 going up (INI, OUTI), - 2 going
// down (IND, OUTD), in 16 bits.
void block_io_wz(Z80Cpu& cpu, int direction) { cpu.wz = u16(bc(cpu) + (direction > 0 ? 1 : -2)); }

// INI / IND: port C into (HL), HL steps, then B decrements.
bool input_step(Z80Cpu& cpu, int direction) {
  const uint8_t value = port_read(cpu, cpu.c);
  write8(cpu, hl(cpu), value);
  set_hl(cpu, u16(hl(cpu) + direction));
  cpu.b = u8(cpu.b - 1);
  block_io_wz(cpu, direction);
  block_io_flags(cpu);
  return cpu.b != 0;
}

// OUTI / OUTD: (HL) to port C, HL steps, then B decrements.
bool output_step(Z80Cpu& cpu, int direction) {
  const uint8_t value = read8(cpu, hl(cpu));
  port_write(cpu, cpu.c, value);
  set_hl(cpu, u16(hl(cpu) + direction));
  cpu.b = u8(cpu.b - 1);
  block_io_wz(cpu, direction);
  block_io_flags(cpu);
  return cpu.b != 0;
}

}  // namespace

void execute_ed(Z80Cpu& cpu, uint8_t opcode) {
  cpu.cycles += kEdCycles[opcode];
  inc_r(cpu);
  switch (opcode) {
    case 0x40: cpu.b = in_c(cpu); break;
    case 0x48: cpu.c = in_c(cpu); break;
    case 0x50: cpu.d = in_c(cpu); break;
    case 0x58: cpu.e = in_c(cpu); break;
    case 0x60: cpu.h = in_c(cpu); break;
    case 0x68: cpu.l = in_c(cpu); break;
    case 0x70: in_c(cpu); break;
    case 0x78:
      cpu.wz = u16(bc(cpu) + 1);
      cpu.a = in_c(cpu);
      break;

    case 0x41: out_c(cpu, cpu.b); break;
    case 0x49: out_c(cpu, cpu.c); break;
    case 0x51: out_c(cpu, cpu.d); break;
    case 0x59: out_c(cpu, cpu.e); break;
    case 0x61: out_c(cpu, cpu.h); break;
    case 0x69: out_c(cpu, cpu.l); break;
    case 0x71: out_c(cpu, 0); break;
    case 0x79:
      out_c(cpu, cpu.a);
      cpu.wz = u16(bc(cpu) + 1);
      break;

    case 0x42: sbc16(cpu, bc(cpu)); break;
    case 0x52: sbc16(cpu, de(cpu)); break;
    case 0x62: sbc16(cpu, hl(cpu)); break;
    case 0x72: sbc16(cpu, cpu.sp); break;
    case 0x4A: adc16(cpu, bc(cpu)); break;
    case 0x5A: adc16(cpu, de(cpu)); break;
    case 0x6A: adc16(cpu, hl(cpu)); break;
    case 0x7A: adc16(cpu, cpu.sp); break;

    case 0x43: store_word_at_immediate(cpu, bc(cpu)); break;
    case 0x53: store_word_at_immediate(cpu, de(cpu)); break;
    case 0x63: store_word_at_immediate(cpu, hl(cpu)); break;
    case 0x73: store_word_at_immediate(cpu, cpu.sp); break;
    case 0x4B: set_bc(cpu, load_word_from_immediate(cpu)); break;
    case 0x5B: set_de(cpu, load_word_from_immediate(cpu)); break;
    case 0x6B: set_hl(cpu, load_word_from_immediate(cpu)); break;
    case 0x7B: cpu.sp = load_word_from_immediate(cpu); break;

    case 0x44: case 0x4C: case 0x54: case 0x5C:
    case 0x64: case 0x6C: case 0x74: case 0x7C:
      neg(cpu);
      break;

    case 0x45: case 0x55: case 0x5D: case 0x65: case 0x6D: case 0x75: case 0x7D:  // RETN
      cpu.status.iff1 = cpu.status.iff2;
      return_from_interrupt(cpu);
      break;
    case 0x4D: return_from_interrupt(cpu); break;  // RETI

    case 0x46: case 0x66: cpu.im = 0; break;
    case 0x56: case 0x76: cpu.im = 1; break;
    case 0x5E: case 0x7E: cpu.im = 2; break;

    case 0x47: cpu.i = cpu.a; break;
    case 0x4F: cpu.r = cpu.a; break;
    case 0x57: load_a_special(cpu, cpu.i); break;
    case 0x5F: load_a_special(cpu, cpu.r); break;

    case 0x67: rotate_digit(cpu, false); break;
    case 0x6F: rotate_digit(cpu, true); break;

    case 0xA0: load_step(cpu, 1); break;
    case 0xA8: load_step(cpu, -1); break;
    case 0xB0:
    case 0xB8:
      if (load_step(cpu, opcode == 0xB0 ? 1 : -1)) {
        repeat(cpu);
        cpu.wz = u16(cpu.pc + 1);
      }
      break;

    case 0xA1:  // CPI
      compare_step(cpu, 1);
      cpu.wz = u16(cpu.wz + 1);
      break;
    case 0xA9:  // CPD
      compare_step(cpu, -1);
      cpu.wz = u16(cpu.wz - 1);
      break;
    // The repeating forms set WZ by their own rule, in place of CPI's + 1 and CPD's - 1.
    case 0xB1:  // CPIR: repeating, the instruction's address + 1; ending, WZ + 2
      if (compare_step(cpu, 1)) {
        repeat(cpu);
        cpu.wz = u16(cpu.pc + 1);
      } else {
        cpu.wz = u16(cpu.wz + 2);
      }
      break;
    case 0xB9:  // CPDR: repeating, WZ - 1; ending, WZ unchanged
      if (compare_step(cpu, -1)) {
        repeat(cpu);
        cpu.wz = u16(cpu.wz - 1);
      }
      break;

    case 0xA2: input_step(cpu, 1); break;
    case 0xAA: input_step(cpu, -1); break;
    case 0xB2:
    case 0xBA:
      if (input_step(cpu, opcode == 0xB2 ? 1 : -1)) repeat(cpu);
      break;

    case 0xA3: output_step(cpu, 1); break;
    case 0xAB: output_step(cpu, -1); break;
    case 0xB3:
    case 0xBB:
      if (output_step(cpu, opcode == 0xB3 ? 1 : -1)) repeat(cpu);
      break;

    default:
      std::fprintf(stderr, "unknown ED opcode: %02X\n", opcode);
      break;
  }
}

}  // namespace z80
