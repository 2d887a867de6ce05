// DD/FD-prefixed Z80 opcodes: the HL instructions redirected to IX or IY, the IXH/IXL/IYH/IYL
// halves, the (IX+d) forms and DDCB/FDCB. Other opcodes run unprefixed after the prefix's 4 T-states.
#include "cpu/z80_ops.h"

namespace z80 {
namespace {

// Decodes the opcode that follows an index prefix by editing the caller's 16-bit index register
// through a reference, so one switch serves both registers. execute_index first charges
// kIndexCycles and advances r, then each case fetches its operands in instruction order and leaves
// flags to the shared arithmetic helpers. Memory forms get their address from indexed_address,
// which consumes the displacement byte and updates WZ, so it has to run exactly once per
// instruction. Opcode CB goes on to a second switch in execute_index_cb, and an opcode without a
// case goes back to cpu.execute.
inline uint8_t high(uint16_t v) { return u8(v >> 8); }
// Replaces one half and keeps the other: 0x1234 with v = 0xAB becomes 0xAB34 here and 0x12AB in
// set_low.
inline void set_high(uint16_t& index, uint8_t v) { index = u16((index & 0x00FF) | (v << 8)); }
inline void set_low(uint16_t& index, uint8_t v) { index = u16((index & 0xFF00) | v); }

// Fetches the displacement d and returns IX/IY + d, which also goes to WZ.
inline uint16_t indexed_address(Z80Cpu& cpu, uint16_t index) {
  // The displacement is signed and the sum wraps at 16 bits: index 0x0001 with d = 0xFE (-2) gives
  // 0xFFFF.
  const uint16_t address = displaced(index, fetch8(cpu));
  cpu.wz = address;
  return address;
}

// DDCB/FDCB d op: one read at IX+d; BIT adds 20 T-states after it, the others write the result
// (copied into a register too unless the low three bits are 6) and then add 23.
void execute_index_cb(Z80Cpu& cpu, uint16_t index) {
  const uint16_t address = indexed_address(cpu, index);
  // In this form the displacement comes before the operation byte, so the address must be formed
  // first. fetch8 does not advance r.
  const uint8_t opcode = fetch8(cpu);
  const uint8_t value = read8(cpu, address);
  // Bits 5-3 select the rotate or shift in group 0 and the bit number in the others. Opcode 0x9E
  // gives group 2 and field 3, so it clears mask 0x08 and turns 0xFF into 0xF7.
  const unsigned field = (opcode >> 3) & 7;
  uint8_t result;
  switch (opcode >> 6) {
    // Only this group and BIT change flags; clearing or setting a bit leaves f alone.
    case 0: result = rotate_shift(cpu, field, value); break;
    case 1:
      cpu.cycles += 20;
      // BIT returns before the shared write, so memory is only read. The address's high byte
      // supplies flags Y and X.
      bit_test(cpu, field, value, high(address));
      return;
    case 2: result = u8(value & ~(1u << field)); break;
    default: result = u8(value | (1u << field)); break;
  }
  write8(cpu, address, result);
  // reg8 masks the opcode to three bits itself. Fields 4 and 5 mean the real H and L here, not the
  // index halves, and 6 must be kept out because reg8 would return A for it.
  if ((opcode & 7) != 6) reg8(cpu, opcode) = result;
  cpu.cycles += 23;
}

}  // namespace

// index must refer to the register the prefix selected; assignments to it are the instruction's
// result, with nothing to copy back afterwards.
void execute_index(Z80Cpu& cpu, uint8_t opcode, uint16_t& index) {
  cpu.cycles += kIndexCycles[opcode];
  inc_r(cpu);
  switch (opcode) {
    case 0x09: index = add16(cpu, index, bc(cpu)); break;
    case 0x19: index = add16(cpu, index, de(cpu)); break;
    // The source is redirected along with the destination, so this doubles the index: 0x8000
    // becomes 0x0000 with carry set.
    case 0x29: index = add16(cpu, index, index); break;
    case 0x39: index = add16(cpu, index, cpu.sp); break;
    case 0x21: index = fetch16(cpu); break;
    case 0x22: {
      const uint16_t address = fetch16(cpu);
      write16(cpu, address, index);  // unlike LD (nn),HL, WZ keeps its value
      break;
    }
    // The 16-bit step wraps and leaves flags alone, while the 8-bit steps below set them through
    // inc8 and dec8.
    case 0x23: index = u16(index + 1); break;
    case 0x24: set_high(index, inc8(cpu, high(index))); break;
    case 0x25: set_high(index, dec8(cpu, high(index))); break;
    case 0x26: set_high(index, fetch8(cpu)); break;
    case 0x2A: {
      const uint16_t address = fetch16(cpu);
      index = read16(cpu, address);  // unlike LD HL,(nn), WZ keeps its value
      break;
    }
    case 0x2B: index = u16(index - 1); break;
    // No carry crosses between the halves: 0x12FF becomes 0x1200.
    case 0x2C: set_low(index, inc8(cpu, u8(index))); break;
    case 0x2D: set_low(index, dec8(cpu, u8(index))); break;
    case 0x2E: set_low(index, fetch8(cpu)); break;
    case 0x34: {
      // The address is kept for both the read and the write; a second indexed_address call would
      // consume another byte of the instruction.
      const uint16_t address = indexed_address(cpu, index);
      write8(cpu, address, inc8(cpu, read8(cpu, address)));
      break;
    }
    case 0x35: {
      const uint16_t address = indexed_address(cpu, index);
      write8(cpu, address, dec8(cpu, read8(cpu, address)));
      break;
    }
    case 0x36: {
      // The displacement precedes the immediate byte. A separate statement fixes that order, since
      // C++ does not specify the order in which the arguments of one call are evaluated.
      const uint16_t address = indexed_address(cpu, index);
      write8(cpu, address, fetch8(cpu));
      break;
    }

    case 0x44: cpu.b = high(index); break;
    case 0x45: cpu.b = u8(index); break;
    case 0x46: cpu.b = read8(cpu, indexed_address(cpu, index)); break;
    case 0x4C: cpu.c = high(index); break;
    case 0x4D: cpu.c = u8(index); break;
    case 0x4E: cpu.c = read8(cpu, indexed_address(cpu, index)); break;
    case 0x54: cpu.d = high(index); break;
    case 0x55: cpu.d = u8(index); break;
    case 0x56: cpu.d = read8(cpu, indexed_address(cpu, index)); break;
    case 0x5C: cpu.e = high(index); break;
    case 0x5D: cpu.e = u8(index); break;
    case 0x5E: cpu.e = read8(cpu, indexed_address(cpu, index)); break;
    case 0x60: set_high(index, cpu.b); break;
    case 0x61: set_high(index, cpu.c); break;
    case 0x62: set_high(index, cpu.d); break;
    case 0x63: set_high(index, cpu.e); break;
    case 0x64: set_high(index, high(index)); break;
    case 0x65: set_high(index, u8(index)); break;
    // With a memory operand, H and L stay the real registers, here and in 0x6E, 0x74 and 0x75;
    // only register-to-register forms use the index halves.
    case 0x66: cpu.h = read8(cpu, indexed_address(cpu, index)); break;
    case 0x67: set_high(index, cpu.a); break;
    case 0x68: set_low(index, cpu.b); break;
    case 0x69: set_low(index, cpu.c); break;
    case 0x6A: set_low(index, cpu.d); break;
    case 0x6B: set_low(index, cpu.e); break;
    case 0x6C: set_low(index, high(index)); break;
    case 0x6D: set_low(index, u8(index)); break;
    case 0x6E: cpu.l = read8(cpu, indexed_address(cpu, index)); break;
    case 0x6F: set_low(index, cpu.a); break;
    case 0x70: write8(cpu, indexed_address(cpu, index), cpu.b); break;
    case 0x71: write8(cpu, indexed_address(cpu, index), cpu.c); break;
    case 0x72: write8(cpu, indexed_address(cpu, index), cpu.d); break;
    case 0x73: write8(cpu, indexed_address(cpu, index), cpu.e); break;
    case 0x74: write8(cpu, indexed_address(cpu, index), cpu.h); break;
    case 0x75: write8(cpu, indexed_address(cpu, index), cpu.l); break;
    case 0x77: write8(cpu, indexed_address(cpu, index), cpu.a); break;
    case 0x7C: cpu.a = high(index); break;
    case 0x7D: cpu.a = u8(index); break;
    case 0x7E: cpu.a = read8(cpu, indexed_address(cpu, index)); break;
    case 0x84: add8(cpu, high(index), 0); break;
    case 0x85: add8(cpu, u8(index), 0); break;
    case 0x86: add8(cpu, read8(cpu, indexed_address(cpu, index)), 0); break;
    // The carry argument is taken from f before add8 replaces it. In the memory form, 0x8E, the
    // bus read and address calculation do not touch f either.
    case 0x8C: add8(cpu, high(index), cpu.f & kFlagC); break;
    case 0x8D: add8(cpu, u8(index), cpu.f & kFlagC); break;
    case 0x8E: add8(cpu, read8(cpu, indexed_address(cpu, index)), cpu.f & kFlagC); break;
    case 0x94: sub8(cpu, high(index), 0); break;
    case 0x95: sub8(cpu, u8(index), 0); break;
    case 0x96: sub8(cpu, read8(cpu, indexed_address(cpu, index)), 0); break;
    case 0x9C: sub8(cpu, high(index), cpu.f & kFlagC); break;
    case 0x9D: sub8(cpu, u8(index), cpu.f & kFlagC); break;
    case 0x9E: sub8(cpu, read8(cpu, indexed_address(cpu, index)), cpu.f & kFlagC); break;
    case 0xA4: and8(cpu, high(index)); break;
    case 0xA5: and8(cpu, u8(index)); break;
    case 0xA6: and8(cpu, read8(cpu, indexed_address(cpu, index))); break;
    case 0xAC: xor8(cpu, high(index)); break;
    case 0xAD: xor8(cpu, u8(index)); break;
    case 0xAE: xor8(cpu, read8(cpu, indexed_address(cpu, index))); break;
    case 0xB4: or8(cpu, high(index)); break;
    case 0xB5: or8(cpu, u8(index)); break;
    case 0xB6: or8(cpu, read8(cpu, indexed_address(cpu, index))); break;
    // Sets flags as a subtraction would, but leaves A unchanged.
    case 0xBC: cp8(cpu, high(index)); break;
    case 0xBD: cp8(cpu, u8(index)); break;
    case 0xBE: cp8(cpu, read8(cpu, indexed_address(cpu, index))); break;

    case 0xCB: execute_index_cb(cpu, index); break;
    case 0xE1: index = pop16(cpu); break;
    case 0xE3: {
      // The stacked word has to be read before write16 overwrites it; sp itself does not move.
      const uint16_t value = read16(cpu, cpu.sp);
      write16(cpu, cpu.sp, index);
      index = value;
      cpu.wz = value;
      break;
    }
    case 0xE5: push16(cpu, index); break;
    case 0xE9:  // JP (IX): unlike JP (HL), WZ follows the new pc
      // The jump goes to the index value itself; no memory is read and no displacement is fetched.
      cpu.pc = index;
      cpu.wz = index;
      break;
    case 0xF9: cpu.sp = index; break;

    default:
      // Not an index instruction: it runs unprefixed; the prefix counts one r increment, not two.
      cpu.execute(opcode);
      dec_r(cpu);
      break;
  }
}

}  // namespace z80
