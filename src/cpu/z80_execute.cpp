// Unprefixed Z80 opcodes, the step loop with interrupt acceptance, and run_until.
#include <bit>
#include <cstddef>
#include <cstring>

#include "cpu/z80_ops.h"

using namespace z80;

namespace {

// Condition codes in opcode order (bits 5-3): NZ Z NC C PO PE P M.
inline bool condition(const Z80Cpu& cpu, unsigned code) {
  // Each flag serves a pair of codes: the even code wants it clear, the odd one wants it set. Code
  // 4 (PO) thus holds when P/V is 0 and code 5 (PE) when it is 1.
  switch (code & 7) {
    case 0: return (cpu.f & kFlagZ) == 0;
    case 1: return (cpu.f & kFlagZ) != 0;
    case 2: return (cpu.f & kFlagC) == 0;
    case 3: return (cpu.f & kFlagC) != 0;
    case 4: return (cpu.f & kFlagP) == 0;
    case 5: return (cpu.f & kFlagP) != 0;
    case 6: return (cpu.f & kFlagS) == 0;
    default: return (cpu.f & kFlagS) != 0;
  }
}

// JR cc / DJNZ: the displacement is always read; a taken jump adds 5 T-states and sets WZ.
// Written as selects rather than a branch: the host cannot predict conditions on emulated flags.
inline void jump_relative(Z80Cpu& cpu, bool taken) {
  // The displacement must be fetched before the target is computed, because it counts from the
  // address after the instruction. A JR cc at 0x1000 with displacement 0xFE (-2) has pc = 0x1002
  // here, so its target is 0x1000, the jump itself.
  const uint8_t d = fetch8(cpu);
  const uint16_t target = displaced(cpu.pc, d);
  cpu.cycles += taken ? 5u : 0u;
  cpu.pc = taken ? target : cpu.pc;
  cpu.wz = taken ? target : cpu.wz;
}

// JP cc,nn: WZ takes nn whether or not the jump is taken.
inline void jump_absolute(Z80Cpu& cpu, bool taken) {
  // The operand is read even when the jump fails, which leaves pc behind it: an untaken jump at
  // 0x1000 continues at 0x1003.
  const uint16_t target = fetch16(cpu);
  cpu.wz = target;
  cpu.pc = taken ? target : cpu.pc;
}

// CALL cc,nn: a taken call adds 7 T-states before the push.
inline void call(Z80Cpu& cpu, bool taken) {
  // Once the operand is read, pc is the address of the next instruction, which is what the push
  // below stores as the return address. An untaken call still changes WZ but leaves the stack
  // alone.
  const uint16_t target = fetch16(cpu);
  cpu.wz = target;
  if (taken) {
    cpu.cycles += 7;
    push16(cpu, cpu.pc);
    cpu.pc = target;
  }
}

// RET cc: a taken return adds 6 T-states before the pop.
inline void return_if(Z80Cpu& cpu, bool taken) {
  // When the condition fails, pc, sp and WZ all keep their values and only the table cost of the
  // opcode has been charged.
  if (taken) {
    cpu.cycles += 6;
    cpu.pc = pop16(cpu);
    cpu.wz = cpu.pc;
  }
}

// Shared by the RST opcodes and by interrupt acceptance in step. It adds no T-states of its own,
// so the caller has to charge them, and pc must be pushed before it is overwritten.
inline void restart(Z80Cpu& cpu, uint16_t address) {
  push16(cpu, cpu.pc);
  cpu.pc = address;
  cpu.wz = address;
}

template <typename T>
inline void swap_values(T& x, T& y) {
  const T t = x;
  x = y;
  y = t;
}

// True when an EI delay is running or an interrupt request waits. The three bytes lie within eight
// bytes of the record, so on little-endian hosts one load tests them all.
inline bool needs_attention(const Z80Cpu& cpu) {
  // The offsets count from ei_delay, the lowest of the three fields. With 8-byte pointers and the
  // usual alignment, ei_delay is at 72, irq_pending at 78 and nmi_pending at 79, which gives irq =
  // 6 and nmi = 7 in a record of 80 bytes. Moving or inserting fields here changes which branch
  // below applies.
  constexpr size_t base = offsetof(Z80Cpu, ei_delay);
  constexpr size_t irq = offsetof(Z80Cpu, status) + offsetof(Z80Status, irq_pending) - base;
  constexpr size_t nmi = offsetof(Z80Cpu, status) + offsetof(Z80Status, nmi_pending) - base;
  // The last test keeps the eight-byte load inside the record; with the offsets above, 72 + 8 just
  // reaches its end at 80.
  if constexpr (std::endian::native == std::endian::little && irq < 8 && nmi < 8 && base + 8 <= sizeof(Z80Cpu)) {
    // For offsets 6 and 7 the mask is 0xFFFF0000000000FF. The bytes between, such as im, irq_data
    // and iff1, are often nonzero and must not count as a reason to leave the fast path.
    constexpr uint64_t mask = 0xFFull | (0xFFull << (8 * irq)) | (0xFFull << (8 * nmi));
    uint64_t bytes;
    // Copying through memcpy allows the load at any alignment and does not break the aliasing
    // rules, as reading through a cast uint64_t pointer could.
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(&cpu) + base, sizeof bytes);
    return (bytes & mask) != 0;
  } else {
    return (cpu.ei_delay | unsigned{cpu.status.irq_pending} | unsigned{cpu.status.nmi_pending}) != 0;
  }
}

// The unprefixed decoder, inlined into both execute and step so that a normal step is one call.
Z80_ALWAYS_INLINE inline void run_unprefixed(Z80Cpu& cpu, uint8_t opcode) {
  // These are references into the record, not copies. Helpers that take cpu change the same
  // fields, so a local copy would go stale after the first such call.
  uint32_t& cycles = cpu.cycles;
  uint16_t& pc = cpu.pc;
  uint16_t& sp = cpu.sp;
  uint16_t& ix = cpu.ix;
  uint16_t& iy = cpu.iy;
  uint16_t& wz = cpu.wz;
  uint8_t& a = cpu.a;
  uint8_t& f = cpu.f;
  uint8_t& b = cpu.b;
  uint8_t& c = cpu.c;
  uint8_t& d = cpu.d;
  uint8_t& e = cpu.e;
  uint8_t& h = cpu.h;
  uint8_t& l = cpu.l;
  Z80Status& status = cpu.status;
  uint8_t& ei_delay = cpu.ei_delay;
  // The table cost is charged before the opcode runs, so bus callbacks that look at cycles see it
  // included. Conditional jumps, calls and returns add their taken cost later, in the helpers
  // above.
  cycles += kMainCycles[opcode];
  inc_r(cpu);
  switch (opcode) {
    case 0x00: break;
    case 0x01: set_bc(cpu, fetch16(cpu)); break;
    case 0x02: {
      const uint16_t address = bc(cpu);
      write8(cpu, address, a);
      // Storing A through an address puts A in the high byte of WZ, and the low byte wraps without
      // a carry: A = 0x12 and BC = 0x34FF give 0x1200. Opcodes 0x12 and 0x32 follow the same rule.
      wz = u16((a << 8) | ((address + 1) & 0xFF));
      break;
    }
    case 0x03: set_bc(cpu, u16(bc(cpu) + 1)); break;
    case 0x04: b = inc8(cpu, b); break;
    case 0x05: b = dec8(cpu, b); break;
    case 0x06: b = fetch8(cpu); break;
    case 0x07:
      // After the rotation the old bit 7 sits in bit 0, which is also the place of the carry flag,
      // so masking the new A yields carry, Y and X together. A = 0x81 becomes 0x03 with carry set.
      a = u8((a << 1) | (a >> 7));
      f = u8((f & kFlagsSZP) | (a & (kFlagsYX | kFlagC)));
      break;
    case 0x08:
      swap_values(a, cpu.a_alt);
      swap_values(f, cpu.f_alt);
      break;
    case 0x09: set_hl(cpu, add16(cpu, hl(cpu), bc(cpu))); break;
    case 0x0A:
      a = read8(cpu, bc(cpu));
      // Loads into A set WZ to the full 16-bit address + 1, unlike the stores, which mix A into
      // it.
      wz = u16(bc(cpu) + 1);
      break;
    case 0x0B: set_bc(cpu, u16(bc(cpu) - 1)); break;
    case 0x0C: c = inc8(cpu, c); break;
    case 0x0D: c = dec8(cpu, c); break;
    case 0x0E: c = fetch8(cpu); break;
    case 0x0F:
      // Carry is bit 0 of A before the rotation, while Y and X come from A after it, hence the two
      // steps for F. A = 0x81 becomes 0xC0 with carry set.
      f = u8((f & kFlagsSZP) | (a & kFlagC));
      a = u8((a >> 1) | (a << 7));
      f = u8(f | (a & kFlagsYX));
      break;

    case 0x10:
      // B is decremented without touching the flags. It wraps, so entering a loop with B = 0 runs
      // it 256 times, while B = 1 falls through.
      b = u8(b - 1);
      jump_relative(cpu, b != 0);
      break;
    case 0x11: set_de(cpu, fetch16(cpu)); break;
    case 0x12: {
      const uint16_t address = de(cpu);
      write8(cpu, address, a);
      wz = u16((a << 8) | ((address + 1) & 0xFF));
      break;
    }
    case 0x13: set_de(cpu, u16(de(cpu) + 1)); break;
    case 0x14: d = inc8(cpu, d); break;
    case 0x15: d = dec8(cpu, d); break;
    case 0x16: d = fetch8(cpu); break;
    case 0x17: {
      // The outgoing bit must be saved before A is overwritten, since the old carry moves into bit
      // 0. A = 0x80 with carry set becomes 0x01, and carry stays set.
      const unsigned carry = a >> 7;
      a = u8((a << 1) | (f & kFlagC));
      f = u8((f & kFlagsSZP) | (a & kFlagsYX) | carry);
      break;
    }
    case 0x18: {  // JR e: unlike JR cc and DJNZ, WZ keeps its value.
      // The displacement is fetched first: it is added to the address after it.
      const uint8_t displacement = fetch8(cpu);
      pc = displaced(pc, displacement);
      break;
    }
    case 0x19: set_hl(cpu, add16(cpu, hl(cpu), de(cpu))); break;
    case 0x1A:
      a = read8(cpu, de(cpu));
      wz = u16(de(cpu) + 1);
      break;
    case 0x1B: set_de(cpu, u16(de(cpu) - 1)); break;
    case 0x1C: e = inc8(cpu, e); break;
    case 0x1D: e = dec8(cpu, e); break;
    case 0x1E: e = fetch8(cpu); break;
    case 0x1F: {
      // The mirror image of 0x17: bit 0 leaves into carry and the old carry enters at bit 7. A =
      // 0x01 with carry clear becomes 0x00 with carry set.
      const unsigned carry = a & 1;
      a = u8((a >> 1) | ((f & kFlagC) << 7));
      f = u8((f & kFlagsSZP) | (a & kFlagsYX) | carry);
      break;
    }

    case 0x20: jump_relative(cpu, (f & kFlagZ) == 0); break;
    case 0x21: set_hl(cpu, fetch16(cpu)); break;
    case 0x22: {
      const uint16_t address = fetch16(cpu);
      write16(cpu, address, hl(cpu));
      wz = u16(address + 1);
      break;
    }
    case 0x23: set_hl(cpu, u16(hl(cpu) + 1)); break;
    case 0x24: h = inc8(cpu, h); break;
    case 0x25: h = dec8(cpu, h); break;
    case 0x26: h = fetch8(cpu); break;
    case 0x27: daa(cpu); break;
    case 0x28: jump_relative(cpu, (f & kFlagZ) != 0); break;
    case 0x29: set_hl(cpu, add16(cpu, hl(cpu), hl(cpu))); break;
    case 0x2A: {
      const uint16_t address = fetch16(cpu);
      set_hl(cpu, read16(cpu, address));
      wz = u16(address + 1);
      break;
    }
    case 0x2B: set_hl(cpu, u16(hl(cpu) - 1)); break;
    case 0x2C: l = inc8(cpu, l); break;
    case 0x2D: l = dec8(cpu, l); break;
    case 0x2E: l = fetch8(cpu); break;
    case 0x2F:
      a = u8(~a);
      f = u8((f & (kFlagsSZP | kFlagC)) | (a & kFlagsYX) | kFlagH | kFlagN);
      break;

    case 0x30: jump_relative(cpu, (f & kFlagC) == 0); break;
    case 0x31: sp = fetch16(cpu); break;
    case 0x32: {
      const uint16_t address = fetch16(cpu);
      write8(cpu, address, a);
      wz = u16((a << 8) | ((address + 1) & 0xFF));
      break;
    }
    case 0x33: sp = u16(sp + 1); break;
    case 0x34: {
      const uint16_t address = hl(cpu);
      write8(cpu, address, inc8(cpu, read8(cpu, address)));
      break;
    }
    case 0x35: {
      const uint16_t address = hl(cpu);
      write8(cpu, address, dec8(cpu, read8(cpu, address)));
      break;
    }
    case 0x36: {
      // The immediate is fetched before the write, so a store that hits this very instruction
      // cannot change the value being stored.
      const uint8_t value = fetch8(cpu);
      write8(cpu, hl(cpu), value);
      break;
    }
    case 0x37:  // SCF: Y and X from A alone.
      f = u8((f & kFlagsSZP) | (a & kFlagsYX) | kFlagC);
      break;
    case 0x38: jump_relative(cpu, (f & kFlagC) != 0); break;
    case 0x39: set_hl(cpu, add16(cpu, hl(cpu), sp)); break;
    case 0x3A: {
      const uint16_t address = fetch16(cpu);
      a = read8(cpu, address);
      wz = u16(address + 1);
      break;
    }
    case 0x3B: sp = u16(sp - 1); break;
    case 0x3C: a = inc8(cpu, a); break;
    case 0x3D: a = dec8(cpu, a); break;
    case 0x3E: a = fetch8(cpu); break;
    case 0x3F:  // CCF: H takes the old carry, Y and X from A alone.
      f = u8((f & kFlagsSZP) | (a & kFlagsYX) | ((f & kFlagC) ? kFlagH : kFlagC));
      break;

    // This code would be LD (HL),(HL) in the pattern of the loads around it. Nothing moves pc
    // back: it already points past the HALT, and step stops fetching while the flag is set.
    case 0x76: status.halted = true; break;
    // For 0x40 to 0x7F, bits 5-3 name the destination and bits 2-0 the source, in the order B C D
    // E H L (HL) A. So 0x4E has destination 1 and source 6, which is LD C,(HL). None of these
    // loads changes F or WZ, and those onto the same register still cost their cycles.
    case 0x40: cpu.b = cpu.b; break;
    case 0x41: cpu.b = cpu.c; break;
    case 0x42: cpu.b = cpu.d; break;
    case 0x43: cpu.b = cpu.e; break;
    case 0x44: cpu.b = cpu.h; break;
    case 0x45: cpu.b = cpu.l; break;
    case 0x46: cpu.b = read8(cpu, hl(cpu)); break;
    case 0x47: cpu.b = cpu.a; break;
    case 0x48: cpu.c = cpu.b; break;
    case 0x49: cpu.c = cpu.c; break;
    case 0x4A: cpu.c = cpu.d; break;
    case 0x4B: cpu.c = cpu.e; break;
    case 0x4C: cpu.c = cpu.h; break;
    case 0x4D: cpu.c = cpu.l; break;
    case 0x4E: cpu.c = read8(cpu, hl(cpu)); break;
    case 0x4F: cpu.c = cpu.a; break;
    case 0x50: cpu.d = cpu.b; break;
    case 0x51: cpu.d = cpu.c; break;
    case 0x52: cpu.d = cpu.d; break;
    case 0x53: cpu.d = cpu.e; break;
    case 0x54: cpu.d = cpu.h; break;
    case 0x55: cpu.d = cpu.l; break;
    case 0x56: cpu.d = read8(cpu, hl(cpu)); break;
    case 0x57: cpu.d = cpu.a; break;
    case 0x58: cpu.e = cpu.b; break;
    case 0x59: cpu.e = cpu.c; break;
    case 0x5A: cpu.e = cpu.d; break;
    case 0x5B: cpu.e = cpu.e; break;
    case 0x5C: cpu.e = cpu.h; break;
    case 0x5D: cpu.e = cpu.l; break;
    case 0x5E: cpu.e = read8(cpu, hl(cpu)); break;
    case 0x5F: cpu.e = cpu.a; break;
    case 0x60: cpu.h = cpu.b; break;
    case 0x61: cpu.h = cpu.c; break;
    case 0x62: cpu.h = cpu.d; break;
    case 0x63: cpu.h = cpu.e; break;
    case 0x64: cpu.h = cpu.h; break;
    case 0x65: cpu.h = cpu.l; break;
    case 0x66: cpu.h = read8(cpu, hl(cpu)); break;
    case 0x67: cpu.h = cpu.a; break;
    case 0x68: cpu.l = cpu.b; break;
    case 0x69: cpu.l = cpu.c; break;
    case 0x6A: cpu.l = cpu.d; break;
    case 0x6B: cpu.l = cpu.e; break;
    case 0x6C: cpu.l = cpu.h; break;
    case 0x6D: cpu.l = cpu.l; break;
    case 0x6E: cpu.l = read8(cpu, hl(cpu)); break;
    case 0x6F: cpu.l = cpu.a; break;
    case 0x70: write8(cpu, hl(cpu), cpu.b); break;
    case 0x71: write8(cpu, hl(cpu), cpu.c); break;
    case 0x72: write8(cpu, hl(cpu), cpu.d); break;
    case 0x73: write8(cpu, hl(cpu), cpu.e); break;
    case 0x74: write8(cpu, hl(cpu), cpu.h); break;
    case 0x75: write8(cpu, hl(cpu), cpu.l); break;
    case 0x77: write8(cpu, hl(cpu), cpu.a); break;
    case 0x78: cpu.a = cpu.b; break;
    case 0x79: cpu.a = cpu.c; break;
    case 0x7A: cpu.a = cpu.d; break;
    case 0x7B: cpu.a = cpu.e; break;
    case 0x7C: cpu.a = cpu.h; break;
    case 0x7D: cpu.a = cpu.l; break;
    case 0x7E: cpu.a = read8(cpu, hl(cpu)); break;
    case 0x7F: cpu.a = cpu.a; break;
    // The arithmetic block from 0x80 to 0xBF uses the same source order in bits 2-0. Bits 5-3
    // choose the operation: ADD, ADC, SUB, SBC, AND, XOR, OR, CP.
    case 0x80: add8(cpu, cpu.b, 0); break;
    case 0x81: add8(cpu, cpu.c, 0); break;
    case 0x82: add8(cpu, cpu.d, 0); break;
    case 0x83: add8(cpu, cpu.e, 0); break;
    case 0x84: add8(cpu, cpu.h, 0); break;
    case 0x85: add8(cpu, cpu.l, 0); break;
    case 0x86: add8(cpu, read8(cpu, hl(cpu)), 0); break;
    case 0x87: add8(cpu, cpu.a, 0); break;
    // The carry flag is bit 0 of F, so the masked value is already the 0 or 1 to add. The SBC rows
    // pass it in the same way.
    case 0x88: add8(cpu, cpu.b, cpu.f & kFlagC); break;
    case 0x89: add8(cpu, cpu.c, cpu.f & kFlagC); break;
    case 0x8A: add8(cpu, cpu.d, cpu.f & kFlagC); break;
    case 0x8B: add8(cpu, cpu.e, cpu.f & kFlagC); break;
    case 0x8C: add8(cpu, cpu.h, cpu.f & kFlagC); break;
    case 0x8D: add8(cpu, cpu.l, cpu.f & kFlagC); break;
    case 0x8E: add8(cpu, read8(cpu, hl(cpu)), cpu.f & kFlagC); break;
    case 0x8F: add8(cpu, cpu.a, cpu.f & kFlagC); break;
    case 0x90: sub8(cpu, cpu.b, 0); break;
    case 0x91: sub8(cpu, cpu.c, 0); break;
    case 0x92: sub8(cpu, cpu.d, 0); break;
    case 0x93: sub8(cpu, cpu.e, 0); break;
    case 0x94: sub8(cpu, cpu.h, 0); break;
    case 0x95: sub8(cpu, cpu.l, 0); break;
    case 0x96: sub8(cpu, read8(cpu, hl(cpu)), 0); break;
    case 0x97: sub8(cpu, cpu.a, 0); break;
    case 0x98: sub8(cpu, cpu.b, cpu.f & kFlagC); break;
    case 0x99: sub8(cpu, cpu.c, cpu.f & kFlagC); break;
    case 0x9A: sub8(cpu, cpu.d, cpu.f & kFlagC); break;
    case 0x9B: sub8(cpu, cpu.e, cpu.f & kFlagC); break;
    case 0x9C: sub8(cpu, cpu.h, cpu.f & kFlagC); break;
    case 0x9D: sub8(cpu, cpu.l, cpu.f & kFlagC); break;
    case 0x9E: sub8(cpu, read8(cpu, hl(cpu)), cpu.f & kFlagC); break;
    case 0x9F: sub8(cpu, cpu.a, cpu.f & kFlagC); break;
    case 0xA0: and8(cpu, cpu.b); break;
    case 0xA1: and8(cpu, cpu.c); break;
    case 0xA2: and8(cpu, cpu.d); break;
    case 0xA3: and8(cpu, cpu.e); break;
    case 0xA4: and8(cpu, cpu.h); break;
    case 0xA5: and8(cpu, cpu.l); break;
    case 0xA6: and8(cpu, read8(cpu, hl(cpu))); break;
    case 0xA7: and8(cpu, cpu.a); break;
    case 0xA8: xor8(cpu, cpu.b); break;
    case 0xA9: xor8(cpu, cpu.c); break;
    case 0xAA: xor8(cpu, cpu.d); break;
    case 0xAB: xor8(cpu, cpu.e); break;
    case 0xAC: xor8(cpu, cpu.h); break;
    case 0xAD: xor8(cpu, cpu.l); break;
    case 0xAE: xor8(cpu, read8(cpu, hl(cpu))); break;
    case 0xAF: xor8(cpu, cpu.a); break;
    case 0xB0: or8(cpu, cpu.b); break;
    case 0xB1: or8(cpu, cpu.c); break;
    case 0xB2: or8(cpu, cpu.d); break;
    case 0xB3: or8(cpu, cpu.e); break;
    case 0xB4: or8(cpu, cpu.h); break;
    case 0xB5: or8(cpu, cpu.l); break;
    case 0xB6: or8(cpu, read8(cpu, hl(cpu))); break;
    case 0xB7: or8(cpu, cpu.a); break;
    case 0xB8: cp8(cpu, cpu.b); break;
    case 0xB9: cp8(cpu, cpu.c); break;
    case 0xBA: cp8(cpu, cpu.d); break;
    case 0xBB: cp8(cpu, cpu.e); break;
    case 0xBC: cp8(cpu, cpu.h); break;
    case 0xBD: cp8(cpu, cpu.l); break;
    case 0xBE: cp8(cpu, read8(cpu, hl(cpu))); break;
    case 0xBF: cp8(cpu, cpu.a); break;

    // From here up, bits 5-3 of the conditional opcodes are the condition code: 0xC0, 0xC2 and
    // 0xC4 use 0 (NZ), and 0xF8, 0xFA and 0xFC use 7 (M).
    case 0xC0: return_if(cpu, condition(cpu, 0)); break;
    case 0xC1: set_bc(cpu, pop16(cpu)); break;
    case 0xC2: jump_absolute(cpu, condition(cpu, 0)); break;
    case 0xC3: jump_absolute(cpu, true); break;
    case 0xC4: call(cpu, condition(cpu, 0)); break;
    case 0xC5: push16(cpu, bc(cpu)); break;
    case 0xC6: add8(cpu, fetch8(cpu), 0); break;
    // The RST address is the opcode masked with 0x38, so 0xDF goes to 0x18.
    case 0xC7: restart(cpu, 0x00); break;
    case 0xC8: return_if(cpu, condition(cpu, 1)); break;
    case 0xC9:
      // Written out instead of calling return_if with true, which would add the 6 T-states of a
      // taken conditional return to the table cost.
      pc = pop16(cpu);
      wz = pc;
      break;
    case 0xCA: jump_absolute(cpu, condition(cpu, 1)); break;
    // The second opcode byte is fetched here, and execute_cb then adds its own table cycles and
    // calls inc_r again. The ED prefix works in the same way.
    case 0xCB: execute_cb(cpu, fetch8(cpu)); break;
    case 0xCC: call(cpu, condition(cpu, 1)); break;
    case 0xCD: {
      // As with RET, going through call would add its 7 T-states for a taken condition, so the
      // steps are repeated here without them.
      const uint16_t target = fetch16(cpu);
      wz = target;
      push16(cpu, pc);
      pc = target;
      break;
    }
    case 0xCE: add8(cpu, fetch8(cpu), f & kFlagC); break;
    case 0xCF: restart(cpu, 0x08); break;

    case 0xD0: return_if(cpu, condition(cpu, 2)); break;
    case 0xD1: set_de(cpu, pop16(cpu)); break;
    case 0xD2: jump_absolute(cpu, condition(cpu, 2)); break;
    case 0xD3: {
      const uint8_t port = fetch8(cpu);
      port_write(cpu, port, a);
      wz = u16((a << 8) | (port + 1));  // 16-bit OR: port 0xFF sets bit 8
      break;
    }
    case 0xD4: call(cpu, condition(cpu, 2)); break;
    case 0xD5: push16(cpu, de(cpu)); break;
    case 0xD6: sub8(cpu, fetch8(cpu), 0); break;
    case 0xD7: restart(cpu, 0x10); break;
    case 0xD8: return_if(cpu, condition(cpu, 3)); break;
    case 0xD9:
      swap_values(b, cpu.b_alt);
      swap_values(c, cpu.c_alt);
      swap_values(d, cpu.d_alt);
      swap_values(e, cpu.e_alt);
      swap_values(h, cpu.h_alt);
      swap_values(l, cpu.l_alt);
      break;
    case 0xDA: jump_absolute(cpu, condition(cpu, 3)); break;
    case 0xDB: {
      const uint8_t port = fetch8(cpu);
      wz = u16((a << 8) | (port + 1));  // A before the read; 16-bit OR as for OUT (n),A
      a = port_read(cpu, port);
      break;
    }
    case 0xDC: call(cpu, condition(cpu, 3)); break;
    case 0xDD: execute_index(cpu, fetch8(cpu), ix); break;
    case 0xDE: sub8(cpu, fetch8(cpu), f & kFlagC); break;
    case 0xDF: restart(cpu, 0x18); break;

    case 0xE0: return_if(cpu, condition(cpu, 4)); break;
    case 0xE1: set_hl(cpu, pop16(cpu)); break;
    case 0xE2: jump_absolute(cpu, condition(cpu, 4)); break;
    case 0xE3: {
      // The old stack word has to be read before HL is written over it. sp does not move, and WZ
      // ends up equal to the new HL.
      const uint16_t value = read16(cpu, sp);
      write16(cpu, sp, hl(cpu));
      set_hl(cpu, value);
      wz = value;
      break;
    }
    case 0xE4: call(cpu, condition(cpu, 4)); break;
    case 0xE5: push16(cpu, hl(cpu)); break;
    case 0xE6: and8(cpu, fetch8(cpu)); break;
    case 0xE7: restart(cpu, 0x20); break;
    case 0xE8: return_if(cpu, condition(cpu, 5)); break;
    // Despite the usual spelling JP (HL), no memory is read: HL itself is the target. WZ is left
    // alone.
    case 0xE9: pc = hl(cpu); break;
    case 0xEA: jump_absolute(cpu, condition(cpu, 5)); break;
    case 0xEB:
      swap_values(d, h);
      swap_values(e, l);
      break;
    case 0xEC: call(cpu, condition(cpu, 5)); break;
    case 0xED: execute_ed(cpu, fetch8(cpu)); break;
    case 0xEE: xor8(cpu, fetch8(cpu)); break;
    case 0xEF: restart(cpu, 0x28); break;

    case 0xF0: return_if(cpu, condition(cpu, 6)); break;
    case 0xF1: set_af(cpu, pop16(cpu)); break;
    case 0xF2: jump_absolute(cpu, condition(cpu, 6)); break;
    case 0xF3:
      // This takes effect at once: step tests iff1 after the instruction, so a maskable request
      // already waiting is not accepted at the end of DI.
      status.iff1 = false;
      status.iff2 = false;
      break;
    case 0xF4: call(cpu, condition(cpu, 6)); break;
    case 0xF5: push16(cpu, af(cpu)); break;
    case 0xF6: or8(cpu, fetch8(cpu)); break;
    case 0xF7: restart(cpu, 0x30); break;
    case 0xF8: return_if(cpu, condition(cpu, 7)); break;
    case 0xF9: sp = hl(cpu); break;
    case 0xFA: jump_absolute(cpu, condition(cpu, 7)); break;
    // Only the delay starts here; step sets iff1 and iff2 when it runs out.
    case 0xFB: ei_delay = 1; break;
    case 0xFC: call(cpu, condition(cpu, 7)); break;
    case 0xFD: execute_index(cpu, fetch8(cpu), iy); break;
    case 0xFE: cp8(cpu, fetch8(cpu)); break;
    case 0xFF: restart(cpu, 0x38); break;
  }
}

}  // namespace

// Neither fetches an opcode nor looks at pending interrupts, both of which belong to step. Operand
// bytes, if the opcode has them, are still read at pc.
void Z80Cpu::execute(uint8_t opcode) { run_unprefixed(*this, opcode); }

void Z80Cpu::step() {
  // A halted core runs a NOP without fetching, so pc stays put while cycles and R go on. run_until
  // therefore still reaches its target during a HALT.
  if (status.halted) [[unlikely]] {
    run_unprefixed(*this, 0x00);
  } else {
    run_unprefixed(*this, fetch8(*this));
  }
  // A maskable request waiting with iff1 clear also gets past this line, then fails the tests
  // below and stays pending.
  if (!needs_attention(*this)) [[likely]] return;

  // EI leaves the delay at 1, so this same step counts it to 0, enables interrupts and returns
  // before accepting any. The next instruction thus always runs first, which lets EI followed by
  // RET leave a handler before another interrupt comes in. An NMI waits out this step as well.
  if (ei_delay != 0) {
    if (--ei_delay == 0) {
      status.iff1 = true;
      status.iff2 = true;
    }
    return;
  }
  // Tested before the maskable request and without regard to iff1. iff2 is kept on purpose: RETN
  // copies it back to iff1. If both requests wait, the maskable one stays pending.
  if (status.nmi_pending) {
    status.iff1 = false;
    status.halted = false;
    status.nmi_pending = false;
    cycles += 11;
    inc_r(*this);
    restart(*this, 0x0066);
    return;
  }
  // Acceptance clears both flip-flops, so the handler is not interrupted by another maskable
  // request until it executes EI. Clearing halted resumes the program after the HALT, since that
  // is the pc being pushed.
  if (status.iff1 && status.irq_pending) {
    status.iff1 = false;
    status.iff2 = false;
    status.halted = false;
    status.irq_pending = false;
    inc_r(*this);
    switch (im) {
      case 1:
        cycles += 13;
        restart(*this, 0x0038);
        break;
      case 2: {
        cycles += 19;
        const uint16_t vector = read16(*this, u16((i << 8) | irq_data));
        restart(*this, vector);
        break;
      }
      default:
        cycles += 11;
        // In mode 0 the device's byte is run as an opcode. With 0xFF that is RST 0x38, which
        // pushes pc by itself, so nothing is pushed here.
        execute(irq_data);
        break;
    }
  }
}

// Returns at once when target is not above cycles. The overshoot can also include the cost of an
// interrupt accepted in the last step, and it stays in cycles, so the next target is measured
// against it.
void Z80Cpu::run_until(uint32_t target) {
  while (cycles < target) step();
}
