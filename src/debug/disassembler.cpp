// Z80 decoding by the opcode's fields (x = bits 7-6, y = bits 5-3, z = bits 2-0, p = y / 2,
// q = y % 2), written out in sdasz80's syntax: "ld a, 5 (ix)", "ld hl, #0x1234", "jp 0x0150".
#include "debug/disassembler.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The operand and mnemonic tables are indexed directly by an opcode field, so the order of their
// entries is the instruction encoding and must not change. Slot 6 of kReg is the memory operand
// (hl), which the code tests for as r == 6 or z == 6.
const char* const kReg[8] = {"b", "c", "d", "e", "h", "l", "(hl)", "a"};
const char* const kPair[4] = {"bc", "de", "hl", "sp"};
// PUSH and POP encode af where the other pair instructions encode sp, hence a second table that
// differs in its last slot.
const char* const kPairAf[4] = {"bc", "de", "hl", "af"};
const char* const kCondition[8] = {"nz", "z", "nc", "c", "po", "pe", "p", "m"};
// Each entry carries its own separator, so the operand is appended directly: FE 10 has y = 7 and
// gives "cp a, #0x10".
const char* const kAlu[8] = {"add a, ", "adc a, ", "sub a, ", "sbc a, ", "and a, ", "xor a, ", "or a, ", "cp a, "};
const char* const kRotate[8] = {"rlc", "rrc", "rl", "rr", "sla", "sra", "sll", "srl"};
// Rows are y - 4 and columns are z. ED B0 has y = 6 and z = 0, so it picks row 2, column 0:
// "ldir".
const char* const kBlock[4][4] = {{"ldi", "cpi", "ini", "outi"},
                                  {"ldd", "cpd", "ind", "outd"},
                                  {"ldir", "cpir", "inir", "otir"},
                                  {"lddr", "cpdr", "indr", "otdr"}};

// The decoder's view of one instruction: its bytes, where it is, and what is read so far.
struct Decoder {
  const uint8_t* bytes;
  uint16_t pc;
  // Index of the next unread byte. When decoding ends it is the instruction's length, so every
  // operand byte has to be read through next() or word(), or be counted by data_bytes().
  unsigned at = 0;
  const char* index = nullptr;  // "ix" or "iy" after a prefix
  int displacement = 0;
  Instruction out;
  bool quiet = false;  // lengths and flow only: no text

  uint8_t next() { return bytes[at++]; }
  uint16_t word() {
    // The low byte is read in a statement of its own, because C++ does not fix the order in which
    // the two sides of | are evaluated.
    const uint8_t low = next();
    return static_cast<uint16_t>(low | (next() << 8));
  }
  // The format is argument 2 and the values start at 3 because the hidden this pointer counts as
  // argument 1. Callers may pass d.next() or d.word() as values: arguments are evaluated before
  // the quiet test returns, so a quiet decode still consumes the same bytes and gets the same
  // length.
  void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    if (quiet) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(out.text, sizeof out.text, format, args);
    va_end(args);
  }
  // A register operand: with a prefix h and l name the index halves, (hl) the indexed byte.
  void reg(char* text, size_t size, unsigned r, bool halves) {
    if (quiet) {
      // Quiet mode still leaves a valid empty string, since callers go on to pass the buffer to
      // put().
      text[0] = '\0';
    } else if (index != nullptr && r == 6) {
      // The displacement must have been fetched before this point. For DD 7E 05 it is 5 and the
      // operand reads "5 (ix)"; a byte of 0xFE reads "-2 (ix)".
      std::snprintf(text, size, "%d (%s)", displacement, index);
    } else if (index != nullptr && halves && (r == 4 || r == 5)) {
      std::snprintf(text, size, "%s%s", index, r == 4 ? "h" : "l");
    } else {
      std::snprintf(text, size, "%s", kReg[r]);
    }
  }
  // Under a prefix the index register takes the place of HL, so one decoding path serves the
  // plain, ix and iy forms.
  const char* hl() const { return index != nullptr ? index : "hl"; }
  const char* pair(unsigned p) const { return p == 2 ? hl() : kPair[p]; }
  const char* pair_af(unsigned p) const { return p == 2 ? hl() : kPairAf[p]; }
  // Only for addresses written in the instruction itself. Returns and jp (hl) set the flow without
  // calling this, which leaves has_target false.
  void target(Flow flow, uint16_t address, bool conditional) {
    out.flow = flow;
    out.has_target = true;
    out.target = address;
    out.conditional = conditional;
  }
  void data_bytes(unsigned count) {
    // The count is set before the quiet test, so the length is right whether or not text is
    // written.
    at = count;
    if (quiet) return;
    int used = std::snprintf(out.text, sizeof out.text, ".db ");
    for (unsigned i = 0; i < count; ++i) {
      used += std::snprintf(out.text + used, sizeof out.text - static_cast<size_t>(used), "%s0x%02x",
                            i == 0 ? "" : ", ", bytes[i]);
    }
    at = count;
  }
};

// Fetches the displacement of an (ix+d) operand when the opcode uses one.
void displacement_if_used(Decoder& d, unsigned op) {
  // Without a prefix the operand is plain (hl) and no displacement byte exists; reading one would
  // swallow the next instruction's first byte.
  if (d.index == nullptr) return;
  const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  // Covers loads with (hl) on one side except halt, arithmetic on (hl), and inc, dec and load
  // immediate on (hl).
  const bool uses = (x == 1 && (y == 6 || z == 6) && op != 0x76) || (x == 2 && z == 6) ||
                    (x == 0 && (op == 0x34 || op == 0x35 || op == 0x36));
  // The byte is signed, giving -128 to 127.
  if (uses) d.displacement = static_cast<int8_t>(d.next());
}

void decode_cb(Decoder& d) {
  uint8_t op;
  if (d.index != nullptr) {
    // In the indexed CB forms the displacement stands before the opcode, not after it. DD CB 05 46
    // reads 5 first, then 0x46 (x = 1, y = 0, z = 6): "bit 0, 5 (ix)", four bytes long.
    d.displacement = static_cast<int8_t>(d.next());
    op = d.next();
  } else {
    op = d.next();
  }
  const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  char operand[24];
  // Every indexed form works on the memory byte whatever z says, so z is replaced by 6 here.
  // Without an index z names the operand itself.
  d.reg(operand, sizeof operand, d.index != nullptr ? 6 : z, false);
  // An indexed form with z != 6 also copies the result into register z (BIT copies nothing).
  const bool copy = d.index != nullptr && z != 6 && x != 1;
  if (d.index != nullptr && z != 6) d.out.undocumented = true;
  if (x == 0) {
    // y = 6 is sll, which is undocumented on plain registers too.
    if (y == 6) d.out.undocumented = true;
    if (copy) {
      d.put("%s %s, %s", kRotate[y], operand, kReg[z]);
    } else {
      d.put("%s %s", kRotate[y], operand);
    }
  } else if (x == 1) {
    d.put("bit %u, %s", y, operand);
  } else if (copy) {
    d.put("%s %u, %s, %s", x == 2 ? "res" : "set", y, operand, kReg[z]);
  } else {
    d.put("%s %u, %s", x == 2 ? "res" : "set", y, operand);
  }
}

// The pair names come straight from kPair, without the index replacement: uses_index() rejects
// 0xED, so no prefix is pending when this runs.
void decode_ed(Decoder& d) {
  const uint8_t op = d.next();
  const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  if (x == 1) {
    switch (z) {
      case 0:
        // Slot 6 would name (hl), which these port forms cannot use: the input sets only the flags
        // and the output is written as zero.
        if (y == 6) {
          d.put("in f, (c)");
          d.out.undocumented = true;
        } else {
          d.put("in %s, (c)", kReg[y]);
        }
        return;
      case 1:
        if (y == 6) {
          d.put("out (c), #0");
          d.out.undocumented = true;
        } else {
          d.put("out (c), %s", kReg[y]);
        }
        return;
      case 2: d.put("%s hl, %s", q == 0 ? "sbc" : "adc", kPair[p]); return;
      case 3: {
        const uint16_t nn = d.word();
        if (q == 0) {
          d.put("ld (0x%04x), %s", nn, kPair[p]);
        } else {
          d.put("ld %s, (0x%04x)", kPair[p], nn);
        }
        // ED 63 and ED 6B repeat LD (nn),HL and LD HL,(nn) under longer bytes.
        if (p == 2) d.out.undocumented = true;
        return;
      }
      case 4:
        d.put("neg");
        // The same operation repeats for all eight values of y; only ED 44 (y = 0) is the
        // documented encoding.
        d.out.undocumented = y != 0;
        return;
      case 5:
        // ED 4D has y = 1 and is reti. ED 45 has y = 0 and is the documented retn; higher values
        // of y repeat retn.
        d.put(y == 1 ? "reti" : "retn");
        d.out.flow = Flow::ret;
        d.out.undocumented = y > 1;
        return;
      case 6: {
        // The mode is not y itself: ED 56 has y = 2 and selects mode 1, ED 5E has y = 3 and
        // selects mode 2.
        static const char* const kMode[8] = {"0", "0", "1", "2", "0", "0", "1", "2"};
        d.put("im %s", kMode[y]);
        d.out.undocumented = y == 1 || y >= 4;
        return;
      }
      default: {
        static const char* const kMisc[8] = {"ld i, a", "ld r, a", "ld a, i", "ld a, r", "rrd", "rld", "", ""};
        if (y < 6) {
          d.put("%s", kMisc[y]);
          return;
        }
        // ED 77 and ED 7F (y = 6 and 7) have no operation and leave the switch to be written as
        // data bytes.
        break;
      }
    }
  } else if (x == 2 && z <= 3 && y >= 4) {
    d.put("%s", kBlock[y - 4][z]);
    // Only the upper two rows (ldir, lddr and their relatives) repeat; the single-step forms keep
    // the plain flow.
    if (y >= 6) d.out.flow = Flow::repeat;
    return;
  }
  // Every other ED opcode does nothing: two bytes of data to the assembler.
  d.data_bytes(2);
}

void decode(Decoder& d, uint8_t op) {
  const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7, p = y >> 1, q = y & 1;
  char a[24], b[24];
  // Has to come before any other operand read, since the displacement precedes an immediate: DD 36
  // 05 10 is "ld 5 (ix), #0x10".
  displacement_if_used(d, op);
  switch (x) {
    case 0:
      switch (z) {
        case 0:
          if (y == 0) {
            d.put("nop");
          } else if (y == 1) {
            d.put("ex af, af'");
          } else {
            const int8_t e = static_cast<int8_t>(d.next());
            // Relative to the address after the instruction, so the displacement must already be
            // read and counted in d.at. At pc 0x0150 the bytes 18 FE give 0x0150 + 2 - 2 = 0x0150,
            // a jump to itself. The cast wraps the result at 64 KB.
            const uint16_t to = static_cast<uint16_t>(d.pc + d.at + e);
            if (y == 2) {
              d.put("djnz 0x%04x", to);
              d.target(Flow::jump, to, true);
            } else if (y == 3) {
              d.put("jr 0x%04x", to);
              d.target(Flow::jump, to, false);
            } else {
              // Relative jumps have only nz, z, nc and c, encoded as y = 4 to 7.
              d.put("jr %s, 0x%04x", kCondition[y - 4], to);
              d.target(Flow::jump, to, true);
            }
          }
          return;
        case 1:
          if (q == 0) {
            d.put("ld %s, #0x%04x", d.pair(p), d.word());
          } else {
            d.put("add %s, %s", d.hl(), d.pair(p));
          }
          return;
        case 2: {
          static const char* const kIndirect[2] = {"(bc)", "(de)"};
          // p = 0 and 1 go through a register pair and take no operand bytes; p = 2 and 3 carry an
          // address and move HL (or the index register) or A.
          if (p < 2) {
            d.put(q == 0 ? "ld %s, a" : "ld a, %s", kIndirect[p]);
            return;
          }
          const uint16_t nn = d.word();
          const char* what = p == 2 ? d.hl() : "a";
          if (q == 0) {
            d.put("ld (0x%04x), %s", nn, what);
          } else {
            d.put("ld %s, (0x%04x)", what, nn);
          }
          return;
        }
        case 3: d.put("%s %s", q == 0 ? "inc" : "dec", d.pair(p)); return;
        case 4:
        case 5:
          d.reg(a, sizeof a, y, true);
          d.put("%s %s", z == 4 ? "inc" : "dec", a);
          return;
        case 6:
          d.reg(a, sizeof a, y, true);
          d.put("ld %s, #0x%02x", a, d.next());
          return;
        default: {
          static const char* const kAccumulator[8] = {"rlca", "rrca", "rla", "rra", "daa", "cpl", "scf", "ccf"};
          d.put("%s", kAccumulator[y]);
          return;
        }
      }
    case 1:
      // By its fields 0x76 would be a load from (hl) to (hl); the encoding is halt instead, so it
      // is taken out first.
      if (op == 0x76) {
        d.put("halt");
        d.out.flow = Flow::halt;
        return;
      }
      // With (ix+d) on one side the other side is a plain h or l.
      d.reg(a, sizeof a, y, z != 6);
      d.reg(b, sizeof b, z, y != 6);
      d.put("ld %s, %s", a, b);
      return;
    case 2:
      d.reg(a, sizeof a, z, true);
      d.put("%s%s", kAlu[y], a);
      return;
    default:
      break;
  }
  switch (z) {
    case 0:
      d.put("ret %s", kCondition[y]);
      d.out.flow = Flow::ret;
      d.out.conditional = true;
      return;
    case 1:
      if (q == 0) {
        d.put("pop %s", d.pair_af(p));
      } else if (p == 0) {
        d.put("ret");
        d.out.flow = Flow::ret;
      } else if (p == 1) {
        d.put("exx");
      } else if (p == 2) {
        d.put("jp (%s)", d.hl());
        // The destination is a register's value at run time, so there is a jump flow but no
        // target.
        d.out.flow = Flow::jump;
      } else {
        d.put("ld sp, %s", d.hl());
      }
      return;
    case 2: {
      const uint16_t nn = d.word();
      d.put("jp %s, 0x%04x", kCondition[y], nn);
      d.target(Flow::jump, nn, true);
      return;
    }
    case 3:
      switch (y) {
        case 0: {
          const uint16_t nn = d.word();
          d.put("jp 0x%04x", nn);
          d.target(Flow::jump, nn, false);
          return;
        }
        case 2: d.put("out (0x%02x), a", d.next()); return;
        case 3: d.put("in a, (0x%02x)", d.next()); return;
        case 4: d.put("ex (sp), %s", d.hl()); return;
        // Names hl literally: uses_index() rejects 0xEB, so a prefix does not turn it into an
        // exchange with ix or iy.
        case 5: d.put("ex de, hl"); return;
        case 6: d.put("di"); return;
        case 7: d.put("ei"); return;
        default: return;  // CB is decoded by its caller
      }
    case 4: {
      const uint16_t nn = d.word();
      d.put("call %s, 0x%04x", kCondition[y], nn);
      d.target(Flow::call, nn, true);
      return;
    }
    case 5:
      if (q == 0) {
        d.put("push %s", d.pair_af(p));
      } else {
        // Only 0xCD gets here. The other values of p are DD, ED and FD, which decode_instruction()
        // handles before calling decode().
        const uint16_t nn = d.word();
        d.put("call 0x%04x", nn);
        d.target(Flow::call, nn, false);
      }
      return;
    case 6:
      d.put("%s#0x%02x", kAlu[y], d.next());
      return;
    default:
      d.put("rst 0x%02x", y * 8);
      // The address is y * 8: 0xEF has y = 5 and restarts at 0x28.
      d.target(Flow::restart, static_cast<uint16_t>(y * 8), false);
      return;
  }
}

// True when an index prefix changes what this opcode does (it names HL, H, L or (HL)).
bool uses_index(uint8_t op) {
  const unsigned x = op >> 6, y = (op >> 3) & 7, z = op & 7;
  // The CB prefix, pop, ex (sp), push, jp (hl) and ld sp. These are the only opcodes with x = 3
  // that the prefix affects.
  if (op == 0xCB || op == 0xE1 || op == 0xE3 || op == 0xE5 || op == 0xE9 || op == 0xF9) return true;
  if (op == 0x76) return false;
  if (x == 0) {
    if (z == 1) return (y >> 1) == 2 || (y & 1) != 0;  // ld ix,nn and add ix,rp
    if (z == 2) return (y >> 1) == 2;
    if (z == 3) return (y >> 1) == 2;
    // y = 4, 5 and 6 are h, l and (hl) for inc, dec and load immediate.
    if (z >= 4 && z <= 6) return y == 4 || y == 5 || y == 6;
    return false;
  }
  if (x == 1) return y == 4 || y == 5 || y == 6 || z == 4 || z == 5 || z == 6;
  if (x == 2) return z == 4 || z == 5 || z == 6;
  return false;
}

}  // namespace

namespace {

// Works in three steps: settle the index prefix, send the opcode to the decoder of its page, then
// take the length from the bytes consumed. Reads at most four bytes.
Instruction decode_instruction(const uint8_t* bytes, uint16_t pc, bool quiet) {
  Decoder d{bytes, pc, 0, nullptr, 0, Instruction{}, quiet};
  uint8_t op = d.next();
  if (op == 0xDD || op == 0xFD) {
    // Looks at the following opcode without consuming it, so a lone prefix is reported as one data
    // byte and the next call starts at that opcode.
    if (!uses_index(bytes[1])) {
      // The prefix alone: it only delays the opcode after it.
      d.data_bytes(1);
      d.out.length = 1;
      return d.out;
    }
    d.index = op == 0xDD ? "ix" : "iy";
    op = d.next();
  }
  if (op == 0xCB) {
    decode_cb(d);
  } else if (op == 0xED) {
    decode_ed(d);
  } else {
    decode(d, op);
  }
  d.out.length = static_cast<uint8_t>(d.at);
  // The check below searches the text, which a quiet decode does not have. Quiet results are
  // therefore good for length and flow, not for the undocumented flag of index halves.
  if (quiet) return d.out;
  // The halves of IX and IY have no names in the assembler.
  if (d.index != nullptr && (std::strstr(d.out.text, "ixh") || std::strstr(d.out.text, "ixl") ||
                             std::strstr(d.out.text, "iyh") || std::strstr(d.out.text, "iyl"))) {
    d.out.undocumented = true;
  }
  return d.out;
}

}  // namespace

Instruction disassemble(const uint8_t* bytes, uint16_t pc) { return decode_instruction(bytes, pc, false); }

// The address passed as 0 only shifts relative targets, and the flow does not depend on it.
Flow flow_of(const uint8_t* bytes) { return decode_instruction(bytes, 0, true).flow; }

uint8_t step_length(const uint8_t* bytes) {
  unsigned prefixes = 0;
  // The limit of three keeps bytes[prefixes + 1] inside the four bytes supplied. DD 00 counts one
  // prefix and gives 2, where disassemble() reports the prefix alone with length 1.
  while (prefixes < 3 && (bytes[prefixes] == 0xDD || bytes[prefixes] == 0xFD) && !uses_index(bytes[prefixes + 1])) {
    ++prefixes;
  }
  uint8_t window[4] = {0, 0, 0, 0};
  // Moves the real opcode to the front and fills the rest with zeros. DD DD 21 34 skips one
  // prefix, decodes DD 21 34 00 as four bytes and returns 5, one more than the window holds.
  for (unsigned i = 0; i + prefixes < 4; ++i) window[i] = bytes[i + prefixes];
  return static_cast<uint8_t>(prefixes + decode_instruction(window, 0, true).length);
}
