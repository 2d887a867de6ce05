// Internal helpers shared by the Z80 decoders: bus access in the core's fixed order, the r counter
// and the flag arithmetic of every instruction family (computed directly, no lookup tables).
#pragma once

#include <bit>
#include <cstdint>

#include "cpu/z80.h"

#if defined(__GNUC__)
#define Z80_ALWAYS_INLINE __attribute__((always_inline))
#else
#define Z80_ALWAYS_INLINE
#endif

namespace z80 {

// T-states added when an opcode is dispatched, one table per decoder.
extern const uint8_t kMainCycles[256];
extern const uint8_t kCbCycles[256];
extern const uint8_t kEdCycles[256];
extern const uint8_t kIndexCycles[256];

// Second-level decoders, reached from the prefix bytes with the next byte already fetched.
void execute_cb(Z80Cpu& cpu, uint8_t opcode);
void execute_ed(Z80Cpu& cpu, uint8_t opcode);
void execute_index(Z80Cpu& cpu, uint8_t opcode, uint16_t& index);

constexpr uint8_t u8(unsigned v) { return static_cast<uint8_t>(v); }
constexpr uint16_t u16(unsigned v) { return static_cast<uint16_t>(v); }

constexpr uint8_t kFlagsSZP = kFlagS | kFlagZ | kFlagP;
constexpr uint8_t kFlagsYX = kFlagY | kFlagX;

// ---- bus ----

inline uint8_t read8(Z80Cpu& cpu, uint16_t address) { return u8(cpu.read(cpu.user, address)); }
inline void write8(Z80Cpu& cpu, uint16_t address, uint8_t value) { cpu.write(cpu.user, address, value); }
inline uint8_t fetch8(Z80Cpu& cpu) { return read8(cpu, cpu.pc++); }

// A 16-bit word in memory: read high byte first, written low byte first.
inline uint16_t read16(Z80Cpu& cpu, uint16_t address) {
  const uint8_t high = read8(cpu, u16(address + 1));
  const uint8_t low = read8(cpu, address);
  return u16((high << 8) | low);
}
inline void write16(Z80Cpu& cpu, uint16_t address, uint16_t value) {
  write8(cpu, address, u8(value));
  write8(cpu, u16(address + 1), u8(value >> 8));
}
inline uint16_t fetch16(Z80Cpu& cpu) {
  const uint16_t value = read16(cpu, cpu.pc);
  cpu.pc = u16(cpu.pc + 2);
  return value;
}
inline void push16(Z80Cpu& cpu, uint16_t value) {
  cpu.sp = u16(cpu.sp - 2);
  write16(cpu, cpu.sp, value);
}
inline uint16_t pop16(Z80Cpu& cpu) {
  const uint16_t value = read16(cpu, cpu.sp);
  cpu.sp = u16(cpu.sp + 2);
  return value;
}
inline uint8_t port_read(Z80Cpu& cpu, uint8_t port) { return u8(cpu.port_in(&cpu, port)); }
inline void port_write(Z80Cpu& cpu, uint8_t port, uint8_t value) { cpu.port_out(&cpu, port, value); }

// Signed displacement d added to an index register (16-bit wrap).
inline uint16_t displaced(uint16_t base, uint8_t d) { return u16(base + static_cast<int8_t>(d)); }

// ---- r and register pairs ----

inline void inc_r(Z80Cpu& cpu) { cpu.r = u8((cpu.r & 0x80) | ((cpu.r + 1) & 0x7F)); }
inline void dec_r(Z80Cpu& cpu) { cpu.r = u8((cpu.r & 0x80) | ((cpu.r - 1) & 0x7F)); }

inline uint16_t bc(const Z80Cpu& cpu) { return u16((cpu.b << 8) | cpu.c); }
inline uint16_t de(const Z80Cpu& cpu) { return u16((cpu.d << 8) | cpu.e); }
inline uint16_t hl(const Z80Cpu& cpu) { return u16((cpu.h << 8) | cpu.l); }
inline uint16_t af(const Z80Cpu& cpu) { return u16((cpu.a << 8) | cpu.f); }
inline void set_bc(Z80Cpu& cpu, uint16_t v) { cpu.b = u8(v >> 8); cpu.c = u8(v); }
inline void set_de(Z80Cpu& cpu, uint16_t v) { cpu.d = u8(v >> 8); cpu.e = u8(v); }
inline void set_hl(Z80Cpu& cpu, uint16_t v) { cpu.h = u8(v >> 8); cpu.l = u8(v); }
inline void set_af(Z80Cpu& cpu, uint16_t v) { cpu.a = u8(v >> 8); cpu.f = u8(v); }

// Register named by a 3-bit field: 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A (6 is memory, never passed here).
inline uint8_t& reg8(Z80Cpu& cpu, unsigned index) {
  switch (index & 7) {
    case 0: return cpu.b;
    case 1: return cpu.c;
    case 2: return cpu.d;
    case 3: return cpu.e;
    case 4: return cpu.h;
    case 5: return cpu.l;
    default: return cpu.a;
  }
}

// ---- flag arithmetic ----

inline uint8_t parity_flag(uint8_t v) { return (std::popcount(v) & 1) ? 0 : kFlagP; }
// S, Y and X copied from v, Z when v is zero.
inline uint8_t sz53(uint8_t v) { return u8((v & (kFlagS | kFlagsYX)) | (v == 0 ? kFlagZ : 0)); }
inline uint8_t sz53p(uint8_t v) { return u8(sz53(v) | parity_flag(v)); }

inline void add8(Z80Cpu& cpu, uint8_t v, unsigned carry) {
  const unsigned a = cpu.a;
  const unsigned r = a + v + carry;
  const uint8_t r8 = u8(r);
  cpu.f = u8(sz53(r8) | ((a ^ v ^ r) & kFlagH) | ((((a ^ ~unsigned{v}) & (a ^ r)) >> 5) & kFlagP) |
             ((r >> 8) & kFlagC));
  cpu.a = r8;
}

// A - v - carry; returns the result and sets every flag with Y and X taken from the result.
inline uint8_t sub8_flags(Z80Cpu& cpu, uint8_t v, unsigned carry) {
  const unsigned a = cpu.a;
  const unsigned r = a - v - carry;
  const uint8_t r8 = u8(r);
  cpu.f = u8(sz53(r8) | ((a ^ v ^ r) & kFlagH) | ((((a ^ v) & (a ^ r)) >> 5) & kFlagP) | kFlagN |
             ((r >> 8) & kFlagC));
  return r8;
}
inline void sub8(Z80Cpu& cpu, uint8_t v, unsigned carry) { cpu.a = sub8_flags(cpu, v, carry); }
// CP: flags of A - v, but Y and X come from the operand.
inline void cp8(Z80Cpu& cpu, uint8_t v) {
  sub8_flags(cpu, v, 0);
  cpu.f = u8((cpu.f & ~kFlagsYX) | (v & kFlagsYX));
}
inline void and8(Z80Cpu& cpu, uint8_t v) {
  cpu.a = u8(cpu.a & v);
  cpu.f = u8(sz53p(cpu.a) | kFlagH);
}
inline void xor8(Z80Cpu& cpu, uint8_t v) {
  cpu.a = u8(cpu.a ^ v);
  cpu.f = sz53p(cpu.a);
}
inline void or8(Z80Cpu& cpu, uint8_t v) {
  cpu.a = u8(cpu.a | v);
  cpu.f = sz53p(cpu.a);
}

// The eight ALU operations in opcode order (ADD ADC SUB SBC AND XOR OR CP), bits 5-3 of the opcode.
inline void alu8(Z80Cpu& cpu, unsigned operation, uint8_t v) {
  switch (operation & 7) {
    case 0: add8(cpu, v, 0); break;
    case 1: add8(cpu, v, cpu.f & kFlagC); break;
    case 2: sub8(cpu, v, 0); break;
    case 3: sub8(cpu, v, cpu.f & kFlagC); break;
    case 4: and8(cpu, v); break;
    case 5: xor8(cpu, v); break;
    case 6: or8(cpu, v); break;
    default: cp8(cpu, v); break;
  }
}

inline uint8_t inc8(Z80Cpu& cpu, uint8_t v) {
  const uint8_t r = u8(v + 1);
  cpu.f = u8((cpu.f & kFlagC) | sz53(r) | ((r & 0x0F) == 0 ? kFlagH : 0) | (v == 0x7F ? kFlagP : 0));
  return r;
}
inline uint8_t dec8(Z80Cpu& cpu, uint8_t v) {
  const uint8_t r = u8(v - 1);
  cpu.f = u8((cpu.f & kFlagC) | kFlagN | sz53(r) | ((v & 0x0F) == 0 ? kFlagH : 0) | (v == 0x80 ? kFlagP : 0));
  return r;
}

// ADD HL/IX/IY,rr: S, Z and P/V kept; Y, X from the result's high byte; H from bit 11; C from bit 15.
inline uint16_t add16(Z80Cpu& cpu, uint16_t a, uint16_t v) {
  const unsigned r = unsigned{a} + v;
  cpu.f = u8((cpu.f & kFlagsSZP) | ((r >> 8) & kFlagsYX) | (((a ^ v ^ r) >> 8) & kFlagH) | (r >> 16));
  cpu.wz = u16(a + 1);
  return u16(r);
}
inline void adc16(Z80Cpu& cpu, uint16_t v) {
  const unsigned a = hl(cpu);
  const unsigned r = a + v + (cpu.f & kFlagC);
  const uint16_t r16 = u16(r);
  cpu.f = u8(((r16 >> 8) & (kFlagS | kFlagsYX)) | (r16 == 0 ? kFlagZ : 0) | (((a ^ v ^ r) >> 8) & kFlagH) |
             ((((a ^ ~unsigned{v}) & (a ^ r)) >> 13) & kFlagP) | ((r >> 16) & kFlagC));
  cpu.wz = u16(a + 1);
  set_hl(cpu, r16);
}
inline void sbc16(Z80Cpu& cpu, uint16_t v) {
  const unsigned a = hl(cpu);
  const unsigned r = a - v - (cpu.f & kFlagC);
  const uint16_t r16 = u16(r);
  cpu.f = u8(((r16 >> 8) & (kFlagS | kFlagsYX)) | (r16 == 0 ? kFlagZ : 0) | (((a ^ v ^ r) >> 8) & kFlagH) |
             ((((a ^ v) & (a ^ r)) >> 13) & kFlagP) | kFlagN | ((r >> 16) & kFlagC));
  cpu.wz = u16(a + 1);
  set_hl(cpu, r16);
}

// CB rotates and shifts in opcode order (RLC RRC RL RR SLA SRA SLL SRL), bits 5-3 of the opcode.
inline uint8_t rotate_shift(Z80Cpu& cpu, unsigned operation, uint8_t v) {
  unsigned r;
  unsigned carry;
  switch (operation & 7) {
    case 0: carry = v >> 7; r = (v << 1) | carry; break;
    case 1: carry = v & 1; r = (v >> 1) | (carry << 7); break;
    case 2: carry = v >> 7; r = (v << 1) | (cpu.f & kFlagC); break;
    case 3: carry = v & 1; r = (v >> 1) | ((cpu.f & kFlagC) << 7); break;
    case 4: carry = v >> 7; r = v << 1; break;
    case 5: carry = v & 1; r = (v >> 1) | (v & 0x80); break;
    case 6: carry = v >> 7; r = (v << 1) | 1; break;
    default: carry = v & 1; r = v >> 1; break;
  }
  const uint8_t r8 = u8(r);
  cpu.f = u8(sz53p(r8) | carry);
  return r8;
}

// BIT n: Y and X come from `undocumented` (the register, WZ's high byte or the index address's high byte).
inline void bit_test(Z80Cpu& cpu, unsigned n, uint8_t v, uint8_t undocumented) {
  const unsigned tested = v & (1u << (n & 7));
  cpu.f = u8((cpu.f & kFlagC) | kFlagH | (undocumented & kFlagsYX) | (tested & kFlagS) |
             (tested == 0 ? (kFlagZ | kFlagP) : 0));
}

inline void daa(Z80Cpu& cpu) {
  const uint8_t a = cpu.a;
  const unsigned low = a & 0x0F;
  const bool half = (cpu.f & kFlagH) != 0;
  const bool subtract = (cpu.f & kFlagN) != 0;
  bool carry = (cpu.f & kFlagC) != 0;
  const unsigned low_correction = (low > 9 || half) ? 0x06 : 0x00;
  unsigned correction = low_correction;
  if (a > 0x99 || carry) {
    carry = true;
    correction = low_correction | 0x60;
  }
  const uint8_t r = u8(subtract ? a - correction : a + correction);
  const bool new_half = subtract ? (half && low < 6) : (low > 9);
  cpu.a = r;
  cpu.f = u8(sz53p(r) | (new_half ? kFlagH : 0) | (cpu.f & kFlagN) | (carry ? kFlagC : 0));
}

}  // namespace z80
