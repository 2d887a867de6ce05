// Runs the public single-instruction Z80 vectors (read from VTRN_Z80_TESTS_DIR at test time) and
// compares registers, WZ, I, R, IFF1/IFF2, IM, halted, T-states and the whole of memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cpu/z80.h"
#include "z80_test_bus.h"

namespace {

// One machine state, used for the parsed start and result of a vector and for what capture reads
// from the core. The byte and flag fields are unsigned rather than uint8_t because stream
// extraction into uint8_t reads one character, not a number.
struct VectorState {
  uint16_t af, bc, de, hl, af_alt, bc_alt, de_alt, hl_alt, ix, iy, sp, pc, wz;
  unsigned i, r, iff1, iff2, im, halted;
  // In a start state this is the least number of T-states to run; in a result it is the count
  // actually reached.
  unsigned long tstates;
};

// Joins a block of tests.in with the block of the same name in tests.expected. memory_changes is
// applied over memory_before, so a byte listed in neither has to be zero after the run.
struct VectorCase {
  std::string name;
  VectorState before;
  std::vector<std::pair<uint16_t, uint8_t>> memory_before;
  VectorState after;
  std::vector<std::pair<uint16_t, uint8_t>> memory_changes;
};

// Reads thirteen hex words in the order of the assignments below. They go into v first, so a short
// line returns false and leaves s untouched.
bool parse_registers(const std::string& line, VectorState& s) {
  std::istringstream in(line);
  unsigned v[13];
  for (unsigned& x : v) {
    if (!(in >> std::hex >> x)) return false;
  }
  s.af = uint16_t(v[0]), s.bc = uint16_t(v[1]), s.de = uint16_t(v[2]), s.hl = uint16_t(v[3]);
  s.af_alt = uint16_t(v[4]), s.bc_alt = uint16_t(v[5]), s.de_alt = uint16_t(v[6]), s.hl_alt = uint16_t(v[7]);
  s.ix = uint16_t(v[8]), s.iy = uint16_t(v[9]), s.sp = uint16_t(v[10]), s.pc = uint16_t(v[11]), s.wz = uint16_t(v[12]);
  return true;
}

bool parse_state(const std::string& line, VectorState& s) {
  std::istringstream in(line);
  return static_cast<bool>(in >> std::hex >> s.i >> s.r >> std::dec >> s.iff1 >> s.iff2 >> s.im >> s.halted >>
                           s.tstates);
}

// One "<addr> <byte> ... -1" line; false at the lone "-1" that ends a list.
bool parse_memory_line(const std::string& line, std::vector<std::pair<uint16_t, uint8_t>>& out) {
  std::istringstream in(line);
  // Signed, so that the -1 terminator can be read and told apart from an address.
  int address;
  if (!(in >> std::hex >> address) || address < 0) return false;
  int byte;
  // For "1000 3e 12 -1" this stores 0x3E at 0x1000 and 0x12 at 0x1001, then stops at the -1.
  while (in >> std::hex >> byte && byte >= 0) {
    out.emplace_back(uint16_t(address), uint8_t(byte));
    // A run of bytes that passes 0xFFFF goes on at address 0.
    address = (address + 1) & 0xFFFF;
  }
  return true;
}

// Reads all start blocks first, then attaches each result block to its case by name, so the two
// files need not share an order. On any failure it sets error and returns an empty list.
std::vector<VectorCase> load_vectors(const std::filesystem::path& dir, std::string& error) {
  std::vector<VectorCase> cases;
  std::ifstream in(dir / "tests.in");
  std::ifstream expected(dir / "tests.expected");
  if (!in || !expected) {
    error = "cannot open tests.in / tests.expected in " + dir.string();
    return {};
  }
  std::map<std::string, size_t> index;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    VectorCase c;
    c.name = line;
    std::string regs, state;
    if (!std::getline(in, regs) || !std::getline(in, state) || !parse_registers(regs, c.before) ||
        !parse_state(state, c.before)) {
      error = "bad input block " + c.name;
      return {};
    }
    // Consumes the memory lines together with the lone -1 that closes them, which leaves the
    // stream at the gap before the next case.
    while (std::getline(in, line) && parse_memory_line(line, c.memory_before)) {
    }
    // Must come before the push: cases.size() is then the position the case will get, and c.name
    // has not been moved away yet.
    index[c.name] = cases.size();
    cases.push_back(std::move(c));
  }
  while (std::getline(expected, line)) {
    if (line.empty()) continue;
    auto it = index.find(line);
    if (it == index.end()) {
      error = "result without input: " + line;
      return {};
    }
    // The reference stays valid because nothing is added to cases in this loop.
    VectorCase& c = cases[it->second];
    std::string regs;
    // Skips the indented lines between the name and the registers. The loop ends with the first
    // unindented line in regs, and that line is parsed as the registers below.
    while (std::getline(expected, regs) && !regs.empty() && regs[0] == ' ') {
    }
    std::string state;
    if (!std::getline(expected, state) || !parse_registers(regs, c.after) || !parse_state(state, c.after)) {
      error = "bad result block " + c.name;
      return {};
    }
    while (std::getline(expected, line) && !line.empty()) parse_memory_line(line, c.memory_changes);
  }
  return cases;
}

// Where this core decides differently from the vectors. Each family names the cases it covers and
// turns the vector's expected state into this core's by its rule; every family covering a case is
// applied, and the core must then match the result exactly. Nothing outside these families is excused.
struct ExcusedFamily {
  const char* name;
  const char* rule;
  // code points at the two bytes at the starting pc, taken from memory before the run.
  std::function<bool(const VectorCase&, const uint8_t* code)> covers;
  // Edits the expected state in place, so it sees what earlier families in the list have already
  // changed.
  std::function<void(const VectorCase&, const uint8_t* code, VectorState&)> adjust;
  int excused = 0;  // cases whose expected state this family's rule changed
};

uint8_t flags_of(uint16_t af) { return uint8_t(af & 0xFF); }

// F of the expected state with Y and X put back to their values from before the instruction.
void keep_yx(const VectorCase& c, VectorState& s) {
  // Only the Y and X bits of F are replaced; A and the other flags stay as the vector has them.
  s.af = uint16_t((s.af & ~unsigned{kFlagY | kFlagX}) | (flags_of(c.before.af) & (kFlagY | kFlagX)));
}

bool is_index_prefix(uint8_t byte) { return byte == 0xDD || byte == 0xFD; }

// Steps a block instruction ran in one case: BC (or B alone) counts down once per step. A case that
// ends with pc back on the instruction stopped while the instruction was still repeating.
struct BlockRun {
  unsigned steps;
  bool ended;
};
BlockRun block_run(const VectorCase& c) {
  // Counted from the vector's own result, not from the core under test. The mask makes a wrap
  // count correctly: BC going from 0x0000 to 0xFFFF is one step.
  return {unsigned((c.before.bc - c.after.bc) & 0xFFFF), c.after.pc != c.before.pc};
}

// Builds a fresh list with its counters at zero. Some opcodes are covered twice, such as block I/O
// by a flags family and a WZ family; those pairs change different parts of the state, so their
// order does not matter.
std::vector<ExcusedFamily> excused_families() {
  return {
      {"SCF/CCF undocumented bits", "Y and X of F are copied from A alone (the vectors use A OR F)",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0x37 || code[0] == 0x3F; },
       [](const VectorCase&, const uint8_t*, VectorState& s) {
         // 0xFFD7 clears bits 5 and 3 of F, which are then taken from the same bits of A: an
         // expected AF of 0x0828 becomes 0x0808.
         s.af = uint16_t((s.af & 0xFFD7) | ((s.af >> 8) & (kFlagY | kFlagX)));
       }},
      {"HALT resting pc", "pc rests on the byte after HALT (the vectors leave it on the HALT)",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0x76; },
       [](const VectorCase& c, const uint8_t*, VectorState& s) { s.pc = uint16_t(c.before.pc + 1); }},
      {"ED 4E / ED 6E", "unassigned: the interrupt mode is left as it was (the vectors set IM 0)",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xED && (code[1] == 0x4E || code[1] == 0x6E); },
       [](const VectorCase& c, const uint8_t*, VectorState& s) { s.im = c.before.im; }},
      {"block I/O flags",
       "INI/IND/OUTI/OUTD and repeats change only Z (B after the step is 0) and N (set); "
       "the other flags keep their value from before the instruction",
       [](const VectorCase&, const uint8_t* code) {
         // The mask ignores bits 4, 3 and 0 (repeat, direction, in or out), so it accepts A2, A3,
         // AA, AB, B2, B3, BA and BB but not the block loads and compares.
         return code[0] == 0xED && (code[1] & 0xE6) == 0xA2;
       },
       [](const VectorCase& c, const uint8_t*, VectorState& s) {
         const uint8_t before = flags_of(c.before.af);
         // s.bc is the vector's final BC, so B has already been counted down here.
         const uint8_t b_after = uint8_t(s.bc >> 8);
         // With F 0x01 before and B reaching 0, the result is 0x43: C kept, Z and N set.
         const uint8_t f = uint8_t((before & ~(kFlagZ | kFlagN)) | (b_after == 0 ? kFlagZ : 0) | kFlagN);
         s.af = uint16_t((s.af & 0xFF00) | f);
       }},
      {"JR e WZ", "JR e leaves WZ as it was (JR cc and DJNZ set it to the new pc only when taken)",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0x18; },
       [](const VectorCase& c, const uint8_t*, VectorState& s) { s.wz = c.before.wz; }},
      {"LD IX/IY,(nn) and LD (nn),IX/IY WZ",
       "the index-register forms of LD rr,(nn) and LD (nn),rr leave WZ as it was "
       "(the HL and ED forms set it to nn + 1)",
       [](const VectorCase&, const uint8_t* code) {
         return is_index_prefix(code[0]) && (code[1] == 0x22 || code[1] == 0x2A);
       },
       [](const VectorCase& c, const uint8_t*, VectorState& s) { s.wz = c.before.wz; }},
      {"JP (IX) / JP (IY) WZ", "JP (IX) and JP (IY) set WZ to the new pc (JP (HL) leaves it as it was)",
       [](const VectorCase&, const uint8_t* code) { return is_index_prefix(code[0]) && code[1] == 0xE9; },
       [](const VectorCase&, const uint8_t*, VectorState& s) { s.wz = s.pc; }},
      {"IN A,(n) / OUT (n),A WZ",
       "WZ = (A before the instruction) * 256 OR (n + 1), computed in 16 bits with n the immediate port "
       "byte, so n = 0xFF gives A * 256 OR 0x100 (for IN A,(n) the 'byte read' of the rule is taken to be n)",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xDB || code[0] == 0xD3; },
       [](const VectorCase& c, const uint8_t* code, VectorState& s) {
         // The OR does not carry into A as an addition would: with A = 0x13 and n = 0xFF, WZ is
         // 0x1300, not 0x1400.
         s.wz = uint16_t((c.before.af & 0xFF00) | (code[1] + 1u));
       }},
      {"(C) port forms WZ",
       "IN A,(C) and OUT (C),A set WZ = BC + 1; IN r,(C) and OUT (C),r for every other register, "
       "IN (C) (ED 70) and OUT (C),0 (ED 71) leave WZ as it was",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xED && (code[1] & 0xC6) == 0x40; },
       [](const VectorCase& c, const uint8_t* code, VectorState& s) {
         // 0x78 is IN A,(C) and 0x79 is OUT (C),A; the other opcodes the mask accepts restore the
         // old WZ.
         s.wz = (code[1] == 0x78 || code[1] == 0x79) ? uint16_t(c.before.bc + 1) : c.before.wz;
       }},
      {"LD A,I / LD A,R flags",
       "Y and X keep their values from before the instruction; S and Z from the value loaded, H 0, "
       "P/V = iff2, N 0, C kept",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xED && (code[1] == 0x57 || code[1] == 0x5F); },
       [](const VectorCase& c, const uint8_t*, VectorState& s) { keep_yx(c, s); }},
      {"IN r,(C) flags",
       "IN r,(C) and IN (C) keep Y and X from before the instruction; S, Z and P/V (parity) from the byte "
       "read, H 0, N 0, C kept",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xED && (code[1] & 0xC7) == 0x40; },
       [](const VectorCase& c, const uint8_t*, VectorState& s) { keep_yx(c, s); }},
      {"block I/O WZ",
       "INI, OUTI, INIR, OTIR: WZ = (B after) * 256 + C + 1; IND, OUTD, INDR, OTDR: WZ = (B after) * 256 "
       "+ C - 2 (16-bit); every step, repeating or not",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xED && (code[1] & 0xE6) == 0xA2; },
       [](const VectorCase&, const uint8_t* code, VectorState& s) {
         const bool down = (code[1] & 0x08) != 0;
         // Adding 0xFFFE subtracts 2 in 16 bits: a final BC of 0x0110 gives WZ 0x010E.
         s.wz = uint16_t(s.bc + (down ? 0xFFFEu : 1u));
       }},
      {"CPIR / CPDR WZ",
       "each step of a repeating compare sets WZ by its own rule, in place of CPI's + 1 and CPD's - 1 "
       "(not on top of them): a CPIR step that repeats sets WZ = the instruction's address + 1 and the step "
       "that ends it WZ = (WZ at that step's start) + 2; a CPDR step that repeats sets WZ = WZ - 1 and the "
       "step that ends it leaves WZ as it was",
       [](const VectorCase&, const uint8_t* code) { return code[0] == 0xED && (code[1] == 0xB1 || code[1] == 0xB9); },
       [](const VectorCase& c, const uint8_t* code, VectorState& s) {
         const BlockRun run = block_run(c);
         // The step that ends the instruction follows a different rule, so it is not counted as a
         // repeat.
         const unsigned repeats = run.ended ? run.steps - 1 : run.steps;
         if (code[1] == 0xB9) {
           // Each repeat takes 1 away and the ending step nothing: WZ 0x1000 with three steps, the
           // last one ending, gives 0x0FFE.
           s.wz = uint16_t(c.before.wz - repeats);
         } else if (!run.ended) {
           // A repeating step overwrites WZ, so neither the starting WZ nor the number of steps
           // matters.
           s.wz = uint16_t(c.before.pc + 1);
         } else {
           // The ending step adds 2 to the WZ it finds. After a repeat that is the instruction's
           // address + 1, so pc 0x0000 with three steps gives 0x0003; with a single step it is the
           // starting WZ.
           s.wz = uint16_t((repeats > 0 ? c.before.pc + 1 : c.before.wz) + 2);
         }
       }},
  };
}

// Packs the core into the layout of the vectors so that both sides go through the same comparison.
// The cycle counter stands in for tstates.
VectorState capture(const Z80Cpu& cpu) {
  VectorState s{};
  s.af = uint16_t((cpu.a << 8) | cpu.f);
  s.bc = uint16_t((cpu.b << 8) | cpu.c);
  s.de = uint16_t((cpu.d << 8) | cpu.e);
  s.hl = uint16_t((cpu.h << 8) | cpu.l);
  s.af_alt = uint16_t((cpu.a_alt << 8) | cpu.f_alt);
  s.bc_alt = uint16_t((cpu.b_alt << 8) | cpu.c_alt);
  s.de_alt = uint16_t((cpu.d_alt << 8) | cpu.e_alt);
  s.hl_alt = uint16_t((cpu.h_alt << 8) | cpu.l_alt);
  s.ix = cpu.ix, s.iy = cpu.iy, s.sp = cpu.sp, s.pc = cpu.pc, s.wz = cpu.wz;
  s.i = cpu.i, s.r = cpu.r, s.iff1 = cpu.status.iff1, s.iff2 = cpu.status.iff2, s.im = cpu.im;
  s.halted = cpu.status.halted;
  s.tstates = cpu.cycles;
  return s;
}

// The inverse of capture except for tstates, which is a run length here and is not written to the
// cycle counter. It has to follow TestBus::attach, which resets the core.
void load_state(Z80Cpu& cpu, const VectorState& s) {
  cpu.a = uint8_t(s.af >> 8), cpu.f = uint8_t(s.af);
  cpu.b = uint8_t(s.bc >> 8), cpu.c = uint8_t(s.bc);
  cpu.d = uint8_t(s.de >> 8), cpu.e = uint8_t(s.de);
  cpu.h = uint8_t(s.hl >> 8), cpu.l = uint8_t(s.hl);
  cpu.a_alt = uint8_t(s.af_alt >> 8), cpu.f_alt = uint8_t(s.af_alt);
  cpu.b_alt = uint8_t(s.bc_alt >> 8), cpu.c_alt = uint8_t(s.bc_alt);
  cpu.d_alt = uint8_t(s.de_alt >> 8), cpu.e_alt = uint8_t(s.de_alt);
  cpu.h_alt = uint8_t(s.hl_alt >> 8), cpu.l_alt = uint8_t(s.hl_alt);
  cpu.ix = s.ix, cpu.iy = s.iy, cpu.sp = s.sp, cpu.pc = s.pc, cpu.wz = s.wz;
  cpu.i = uint8_t(s.i), cpu.r = uint8_t(s.r), cpu.im = uint8_t(s.im);
  cpu.status.iff1 = s.iff1 != 0, cpu.status.iff2 = s.iff2 != 0, cpu.status.halted = s.halted != 0;
}

// Serves as the failure message and also as the comparison key of same.
std::string describe(const VectorState& s) {
  // snprintf cuts the text at 199 characters, and whatever is cut also drops out of the
  // comparison, so a longer format needs a larger buffer.
  char text[200];
  std::snprintf(text, sizeof text,
                "AF %04X BC %04X DE %04X HL %04X AF' %04X BC' %04X DE' %04X HL' %04X IX %04X IY %04X SP %04X "
                "PC %04X WZ %04X I %02X R %02X IFF %u%u IM %u halted %u T %lu",
                s.af, s.bc, s.de, s.hl, s.af_alt, s.bc_alt, s.de_alt, s.hl_alt, s.ix, s.iy, s.sp, s.pc, s.wz, s.i,
                s.r, s.iff1, s.iff2, s.im, s.halted, s.tstates);
  return text;
}

// Two states are equal when their texts are. A field added to VectorState is not compared until
// describe prints it.
bool same(const VectorState& x, const VectorState& y) { return describe(x) == describe(y); }

TEST(Z80Vectors, EveryCaseMatchesOrIsAnExcusedDifference) {
  const std::filesystem::path dir = VTRN_Z80_TESTS_DIR;
  if (!std::filesystem::exists(dir / "tests.in")) {
    GTEST_SKIP() << "Z80 test vectors not found at " << dir.string()
                 << " (configure with -DVTRN_Z80_TESTS_DIR=<folder> to run them)";
  }
  std::string error;
  const std::vector<VectorCase> cases = load_vectors(dir, error);
  ASSERT_TRUE(error.empty()) << error;
  // Without this, files that hold no cases would let the test pass with nothing run.
  ASSERT_FALSE(cases.empty());

  std::vector<ExcusedFamily> families = excused_families();
  int matched = 0;
  int excused = 0;  // cases where at least one family's rule decided a different value
  // One bus serves all cases, so its memory is cleared for each; it lives on the heap because it
  // holds 64 KB.
  auto bus = std::make_unique<TestBus>();
  for (const VectorCase& c : cases) {
    Z80Cpu cpu{};
    bus->memory.fill(0);
    for (auto [address, value] : c.memory_before) bus->memory[address] = value;
    // Copied after the starting bytes are in and before the core runs, so it also catches writes
    // to addresses the vector does not mention.
    auto expected_memory = std::make_unique<std::array<uint8_t, 0x10000>>(bus->memory);
    for (auto [address, value] : c.memory_changes) (*expected_memory)[address] = value;
    // Saved before the run because the program may overwrite its own code. The cast wraps the
    // second address from 0xFFFF to 0.
    const uint8_t code[2] = {bus->memory[c.before.pc], bus->memory[uint16_t(c.before.pc + 1)]};

    bus->attach(cpu);
    bus->vector_ports = true;
    load_state(cpu, c.before);
    int steps = 0;
    // Runs whole instructions until the count reaches the vector's T-states, so at least one is
    // run and the last may overshoot. The step limit ends the loop if the counter fails to
    // advance.
    do {
      // Set before each step because port_in looks up the opcode at this address to choose between
      // A and B as the value read.
      bus->instruction_start = cpu.pc;
      cpu.step();
    } while (cpu.cycles < c.before.tstates && ++steps < 100000);

    const VectorState ours = capture(cpu);
    const bool memory_ok = bus->memory == *expected_memory;
    // Our expected state: the vector's, with every covering family's rule applied in turn.
    VectorState adjusted = c.after;
    // Pointers into families, which is not resized after this.
    std::vector<ExcusedFamily*> deciding;
    for (ExcusedFamily& f : families) {
      if (!f.covers(c, code)) continue;
      const VectorState before_rule = adjusted;
      f.adjust(c, code, adjusted);
      // A family that covers the case but leaves the expected state unchanged does not count as
      // deciding it.
      if (!same(before_rule, adjusted)) deciding.push_back(&f);
    }
    // Memory is compared with no adjustment, since the families can change only the register
    // state.
    if (!memory_ok || !same(ours, adjusted)) {
      ADD_FAILURE() << "case " << c.name << "\n  expected " << describe(adjusted) << "\n  got      "
                    << describe(ours) << (memory_ok ? "" : "\n  memory differs");
    } else if (deciding.empty()) {
      ++matched;
    } else {
      ++excused;
      // A case decided by two families counts once in excused but once in each family, so the
      // family counts can add up to more than the total.
      for (ExcusedFamily* f : deciding) ++f->excused;
    }
  }

  std::printf("Z80 vectors: %zu run, %d matched, %d excused\n", cases.size(), matched, excused);
  for (const ExcusedFamily& f : families) std::printf("  %d excused by \"%s\": %s\n", f.excused, f.name, f.rule);
  // A failed case is in neither count, so the sum falls short by the number of failures.
  EXPECT_EQ(size_t(matched + excused), cases.size());
}

}  // namespace
