// Behaviour of the Z80 core that single-instruction vectors do not reach: interrupt acceptance and
// its timing, HALT, r counting, prefix chains, per-step block timing, bus access order and the
// moment the cycle counter moves, DDCB forms, the unassigned-ED message and the tracing dump.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cpu/z80.h"
#include "z80_test_bus.h"

namespace {

// One cpu wired to its own bus; each case builds a fresh one, so no state leaks between cases. The
// bus keeps a pointer back to the cpu (the wait-state test follows bus->cpu), so a Machine has to
// stay where it was constructed: a move would leave that pointer on the old cpu.
struct Machine {
  std::unique_ptr<TestBus> bus = std::make_unique<TestBus>();
  Z80Cpu cpu{};

  // Attaches the bus first, then places the program at address 0, where pc starts. With no
  // argument memory stays as the bus made it, and many cases count on untouched bytes reading as
  // 0, which is also the NOP opcode.
  explicit Machine(std::initializer_list<uint8_t> program = {}) {
    bus->attach(cpu);
    bus->load(0x0000, program);
  }
  // Steps once and returns the T-states it took.
  uint32_t step() {
    // The subtraction is unsigned, so the result stays right even if the counter wraps during the
    // step. An interrupt accepted at the end of the step is part of the result.
    const uint32_t before = cpu.cycles;
    cpu.step();
    return cpu.cycles - before;
  }
  // Reads a little-endian word straight from memory, leaving the bus log and the counter
  // untouched. The cast makes the high byte of a word at 0xFFFF come from 0x0000. The interrupt
  // tests use it on sp to read the pushed return address.
  uint16_t word_at(uint16_t address) const {
    return uint16_t(bus->memory[address] | (bus->memory[uint16_t(address + 1)] << 8));
  }
};

// ---- single instructions: T-states, r, flags and WZ ----

struct InstructionCase {
  const char* name;
  // Copied to address 0 before setup runs, so setup may still move pc or overwrite memory.
  std::vector<uint8_t> program;
  // May be null when the starting state of the cpu is enough.
  std::function<void(Machine&)> setup;
  // The number of entries is also the number of steps the test runs, so a repeating instruction
  // needs one entry per pass.
  std::vector<uint32_t> step_t_states;  // T-states of each step, in order
  // Opcode and prefix fetches count, operand bytes do not: DD DD 21 34 12 gives 3, and a DD CB d
  // op form gives 2.
  int r_increments;                     // over all the steps; -1 when the instruction loads r
  // Runs after the last step. The test calls it without a null check, so each case has to supply
  // one.
  std::function<void(const Machine&)> check;
};

// Builds the table for Z80Instructions. Several cases lean on the starting state, such as A = 0xFF
// or both interrupt flags clear; a setup changes only what its case needs.
std::vector<InstructionCase> instruction_cases() {
  return {
      {"DD 00 costs the prefix and the NOP", {0xDD, 0x00}, nullptr, {8}, 2,
       [](const Machine& m) { EXPECT_EQ(m.cpu.pc, 2); }},
      {"DD DD 21 loads IX; the extra prefix adds 4 and one r", {0xDD, 0xDD, 0x21, 0x34, 0x12}, nullptr, {18}, 3,
       [](const Machine& m) {
         // HL staying 0 shows that the second DD did not cancel the first and turn the instruction
         // into a plain LD HL,nn. Timing is 4 for the spare prefix plus 14 for LD IX,nn.
         EXPECT_EQ(m.cpu.ix, 0x1234);
         EXPECT_EQ(m.cpu.h, 0);
         EXPECT_EQ(m.cpu.pc, 5);
       }},
      {"DD FD 21: the last prefix decides", {0xDD, 0xFD, 0x21, 0x34, 0x12}, nullptr, {18}, 3,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.iy, 0x1234);
         EXPECT_EQ(m.cpu.ix, 0);
       }},
      {"DD EB exchanges DE and HL, not IX", {0xDD, 0xEB},
       [](Machine& m) { m.cpu.ix = 0x1111, m.cpu.h = 0x22, m.cpu.l = 0x33; }, {8}, 2,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.d, 0x22);
         EXPECT_EQ(m.cpu.e, 0x33);
         EXPECT_EQ(m.cpu.ix, 0x1111);
       }},
      {"LDIR with BC = 3 repeats twice then ends", {0xED, 0xB0},
       [](Machine& m) {
         // While BC is not zero the step puts pc back on the ED byte, so each pass is a whole
         // instruction with two r increments: three passes make 6. The last pass costs 16 instead
         // of 21, because pc is not moved back, and leaves P clear.
         m.cpu.b = 0, m.cpu.c = 3, m.cpu.h = 0x40, m.cpu.l = 0x00, m.cpu.d = 0x50, m.cpu.e = 0x00;
         m.bus->load(0x4000, {1, 2, 3});
       },
       {21, 21, 16}, 6,
       [](const Machine& m) {
         EXPECT_EQ(m.bus->memory[0x5000], 1);
         EXPECT_EQ(m.bus->memory[0x5002], 3);
         EXPECT_EQ(m.cpu.pc, 2);
         EXPECT_EQ(m.cpu.c, 0);
         EXPECT_EQ(m.cpu.f & kFlagP, 0);
       }},
      {"OTDR with B = 2 repeats once then ends", {0xED, 0xBB},
       [](Machine& m) {
         // HL starts on the second byte and moves down, so 0xBB from 0x4001 goes out before 0xAA
         // from 0x4000.
         m.cpu.b = 2, m.cpu.c = 0x10, m.cpu.h = 0x40, m.cpu.l = 0x01;
         m.bus->load(0x4000, {0xAA, 0xBB});
         m.bus->logging = true;
       },
       {21, 16}, 4,
       [](const Machine& m) {
         std::vector<BusAccess> outputs;
         for (const BusAccess& access : m.bus->log) {
           if (access.kind == 'O') outputs.push_back(access);
         }
         // An ASSERT, since the indexing below would run past a shorter vector. It returns from
         // this lambda only, so the remaining cases still run.
         ASSERT_EQ(outputs.size(), 2u);
         EXPECT_EQ(outputs[0].value, 0xBB);
         EXPECT_EQ(outputs[1].value, 0xAA);
         // The port is C alone; B, which changes on each pass, does not appear in the upper half.
         EXPECT_EQ(outputs[0].address, 0x10);
         EXPECT_EQ(m.cpu.b, 0);
         EXPECT_NE(m.cpu.f & kFlagZ, 0);
         EXPECT_EQ(m.cpu.pc, 2);
       }},
      {"FD CB d 46 tests bit 0 of (IY+d), Y and X from the address's high byte", {0xFD, 0xCB, 0x10, 0x46},
       [](Machine& m) {
         m.cpu.iy = 0x07F0;  // IY + 0x10 = 0x0800: X set, Y clear
         m.cpu.f = 0;
         m.bus->memory[0x0800] = 0xFE;
         m.bus->logging = true;
       },
       {20}, 2,
       [](const Machine& m) {
         // Bit 0 of 0xFE is clear, so Z and P are set together; H is set by BIT itself. X comes
         // from bit 3 of 0x08, the high byte of the address, not from the byte tested.
         EXPECT_EQ(m.cpu.f, kFlagZ | kFlagH | kFlagX | kFlagP);
         EXPECT_EQ(m.cpu.wz, 0x0800);
         for (const BusAccess& access : m.bus->log) EXPECT_NE(access.kind, 'W');
       }},
      {"DD CB d 00 rotates (IX+d), writes it back and copies it into B", {0xDD, 0xCB, 0xFE, 0x00},
       [](Machine& m) {
         // The displacement 0xFE is signed, -2, so the operand is at 0x4002 - 2 = 0x4000.
         m.cpu.ix = 0x4002;
         m.bus->memory[0x4000] = 0x81;
         m.cpu.f = 0;
       },
       {23}, 2,
       [](const Machine& m) {
         // 0x81 rotated left is 0x03 with the old bit 7 in both bit 0 and carry; two set bits are
         // even parity, so P is set.
         EXPECT_EQ(m.bus->memory[0x4000], 0x03);
         EXPECT_EQ(m.cpu.b, 0x03);
         EXPECT_EQ(m.cpu.f, kFlagC | kFlagP);
       }},
      {"DD CB d 46 with IX: BIT has no register copy and no write", {0xDD, 0xCB, 0x00, 0x7E},
       [](Machine& m) {
         // The opcode 0x7E tests bit 7, which is set in 0x80: S is set, Z and P are clear. The
         // address's high byte 0x40 has bits 5 and 3 clear, so Y and X are clear too, and the
         // carry from before survives.
         m.cpu.ix = 0x4000;
         m.bus->memory[0x4000] = 0x80;
         m.cpu.f = kFlagC;
       },
       {20}, 2, [](const Machine& m) { EXPECT_EQ(m.cpu.f, kFlagS | kFlagH | kFlagC); }},
      {"BIT 7,(HL) after LD A,(0x07FF) takes X from WZ = 0x0800", {0x3A, 0xFF, 0x07, 0xCB, 0x7E},
       [](Machine& m) {
         // HL's high byte 0x40 has bits 5 and 3 clear, so the X expected below can't come from HL.
         // It has to come from WZ, which the load left at 0x07FF + 1.
         m.cpu.h = 0x40, m.cpu.l = 0x00;
         m.bus->memory[0x4000] = 0x80;
         m.bus->logging = true;
       },
       {13, 12}, 3,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.f & (kFlagY | kFlagX), kFlagX);
         EXPECT_EQ(m.cpu.f & kFlagZ, 0);
         for (const BusAccess& access : m.bus->log) EXPECT_NE(access.kind, 'W');
       }},
      {"DAA after ADD 0x15 + 0x27", {0x3E, 0x15, 0xC6, 0x27, 0x27}, nullptr, {7, 7, 4}, 3,
       [](const Machine& m) {
         // 0x15 + 0x27 = 0x3C; the low digit C is above 9, so DAA adds 6 and gets 0x42. The carry
         // out of the low digit in that correction is what sets H.
         EXPECT_EQ(m.cpu.a, 0x42);
         EXPECT_NE(m.cpu.f & kFlagH, 0);
         EXPECT_EQ(m.cpu.f & (kFlagN | kFlagC), 0);
       }},
      {"DAA after SUB 0x01 from 0x10", {0x3E, 0x10, 0xD6, 0x01, 0x27}, nullptr, {7, 7, 4}, 3,
       [](const Machine& m) {
         // 0x10 - 0x01 = 0x0F with a half borrow, so DAA subtracts 6 and gets 0x09. Taking 6 from
         // F needs no borrow, so H ends clear, while N stays set from the subtraction.
         EXPECT_EQ(m.cpu.a, 0x09);
         EXPECT_NE(m.cpu.f & kFlagN, 0);
         EXPECT_EQ(m.cpu.f & (kFlagH | kFlagC), 0);
       }},
      {"SBC A,A with carry set", {0x9F}, [](Machine& m) { m.cpu.a = 0x37, m.cpu.f = kFlagC; }, {4}, 1,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.a, 0xFF);
         // 0xBB is S, Y, H, X, N and C: A - A - 1 borrows through both digits, and Y and X copy
         // bits 5 and 3 of the result 0xFF.
         EXPECT_EQ(m.cpu.f, 0xBB);
       }},
      {"SBC A,A with carry clear", {0x9F}, [](Machine& m) { m.cpu.a = 0x37, m.cpu.f = 0; }, {4}, 1,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.a, 0x00);
         // 0x42 is Z and N alone.
         EXPECT_EQ(m.cpu.f, 0x42);
       }},
      {"JR NZ taken sets WZ to the target", {0x20, 0x10}, [](Machine& m) { m.cpu.f = 0, m.cpu.wz = 0x1234; },
       {12}, 1,
       [](const Machine& m) {
         // The displacement counts from the byte after the instruction: 2 + 0x10 = 0x12.
         EXPECT_EQ(m.cpu.pc, 0x12);
         EXPECT_EQ(m.cpu.wz, 0x12);
       }},
      {"JR e jumps from the address after its displacement", {0x18, 0x10}, nullptr, {12}, 1,
       [](const Machine& m) { EXPECT_EQ(m.cpu.pc, 0x12); }},
      {"JR e with a negative displacement jumps back", {0x00, 0x00, 0x18, 0xFC},
       [](Machine& m) { m.cpu.pc = 2; }, {12}, 1, [](const Machine& m) { EXPECT_EQ(m.cpu.pc, 0x00); }},
      {"JR NZ not taken still reads its displacement", {0x20, 0x10},
       [](Machine& m) { m.cpu.f = kFlagZ, m.cpu.wz = 0x1234; }, {7}, 1,
       [](const Machine& m) {
         // pc still moves past the displacement byte, but WZ keeps its old value because no target
         // is taken.
         EXPECT_EQ(m.cpu.pc, 2);
         EXPECT_EQ(m.cpu.wz, 0x1234);
       }},
      {"SLL shifts left and sets bit 0", {0xCB, 0x37}, [](Machine& m) { m.cpu.a = 0x81; }, {8}, 2,
       [](const Machine& m) {
         // 0x81 shifted left gives 0x02 with bit 7 going to carry; the 1 put into bit 0 makes
         // 0x03.
         EXPECT_EQ(m.cpu.a, 0x03);
         EXPECT_NE(m.cpu.f & kFlagC, 0);
       }},
      {"LD A,R reads r after the instruction's own two increments", {0xED, 0x5F},
       [](Machine& m) { m.cpu.r = 0xFE; }, {9}, 2,
       [](const Machine& m) {
         // The low seven bits go 0x7E, 0x7F, 0x00 while bit 7 stays set, so 0xFE becomes 0x80.
         EXPECT_EQ(m.cpu.a, 0x80);
         EXPECT_EQ(m.cpu.r, 0x80);
       }},
      {"LD R,A loads all eight bits", {0xED, 0x4F}, [](Machine& m) { m.cpu.a = 0xC5; }, {9}, -1,
       [](const Machine& m) { EXPECT_EQ(m.cpu.r, 0xC5); }},
      {"RETI pops pc and leaves the interrupt flags alone", {0xED, 0x4D},
       [](Machine& m) {
         m.cpu.sp = 0x8000;
         m.bus->load(0x8000, {0x34, 0x12});
         // Setting iff2 alone makes the two flags differ, so a RETI that copied iff2 into iff1, as
         // RETN does, would fail the check.
         m.cpu.status.iff2 = true;
       },
       {14}, 2,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.pc, 0x1234);
         EXPECT_FALSE(m.cpu.status.iff1);
       }},
      {"RETN copies iff2 into iff1", {0xED, 0x45},
       [](Machine& m) {
         m.cpu.sp = 0x8000;
         m.cpu.status.iff2 = true;
       },
       {14}, 2, [](const Machine& m) { EXPECT_TRUE(m.cpu.status.iff1); }},
      {"ED 4E is unassigned and keeps the interrupt mode", {0xED, 0x4E}, [](Machine& m) { m.cpu.im = 2; }, {8}, 2,
       [](const Machine& m) { EXPECT_EQ(m.cpu.im, 2); }},
      {"LD A,I keeps Y and X; S and Z from I, P/V from iff2", {0xED, 0x57},
       [](Machine& m) {
         m.cpu.i = 0xA8;  // bits 5 and 3 set: they must not reach F
         m.cpu.f = kFlagH | kFlagN | kFlagC;
         m.cpu.status.iff2 = true;
       },
       {9}, 2,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.a, 0xA8);
         // Of the flags set beforehand only C survives; H and N are cleared.
         EXPECT_EQ(m.cpu.f, kFlagS | kFlagP | kFlagC);
       }},
      {"LD A,R keeps Y and X set when the value has them clear", {0xED, 0x5F},
       [](Machine& m) {
         m.cpu.r = 0x7F;  // becomes 0x01 after the two increments
         m.cpu.f = kFlagY | kFlagX;
       },
       {9}, 2,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.a, 0x01);
         EXPECT_EQ(m.cpu.f, kFlagY | kFlagX);
       }},
      {"IN D,(C) keeps Y and X; S, Z and parity from the byte", {0xED, 0x50},
       [](Machine& m) {
         m.bus->port_value = 0x28;  // bits 5 and 3 set, even parity
         m.cpu.f = kFlagH | kFlagN | kFlagC;
       },
       {12}, 2,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.d, 0x28);
         // 0x28 has two bits set, hence P. Its bits 5 and 3 don't reach Y and X, which stay clear
         // as they were.
         EXPECT_EQ(m.cpu.f, kFlagP | kFlagC);
       }},
      {"IN (C) sets the flags from the byte and discards it", {0xED, 0x70},
       [](Machine& m) {
         m.bus->port_value = 0x00;
         m.cpu.f = kFlagY;
       },
       {12}, 2,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.f, kFlagZ | kFlagY | kFlagP);
         // A still holds its starting 0xFF, so the byte read from the port was not stored there.
         EXPECT_EQ(m.cpu.a, 0xFF);
       }},
      {"RET NZ taken adds 6, CALL Z taken adds 7", {0xCC, 0x00, 0x10},
       [](Machine& m) {
         // CALL Z at 0 pushes 3 and costs 10 + 7. At 0x1000 the RET NZ falls through for 5, then
         // RET Z takes 5 + 6 and pops the 3, which brings sp back to 0x8000.
         m.cpu.sp = 0x8000;
         m.cpu.f = kFlagZ;
         m.bus->memory[0x1000] = 0xC0;  // RET NZ: not taken with Z set
         m.bus->memory[0x1001] = 0xC8;  // RET Z: taken
       },
       {17, 5, 11}, 3,
       [](const Machine& m) {
         EXPECT_EQ(m.cpu.pc, 3);
         EXPECT_EQ(m.cpu.sp, 0x8000);
       }},
  };
}

TEST(Z80Instructions, TimingRAndResults) {
  for (const InstructionCase& c : instruction_cases()) {
    SCOPED_TRACE(c.name);
    Machine m{};
    for (size_t n = 0; n < c.program.size(); ++n) m.bus->memory[n] = c.program[n];
    if (c.setup) c.setup(m);
    // Taken after setup, so a case that preloads r is measured from its own value.
    const uint8_t r_before = m.cpu.r;
    for (size_t n = 0; n < c.step_t_states.size(); ++n) EXPECT_EQ(m.step(), c.step_t_states[n]) << "step " << n;
    if (c.r_increments >= 0) {
      // Only the low seven bits count, so the difference is masked to survive the wrap: from 0xFE
      // to 0x80 gives 2. Bit 7 is checked separately, as counting must not touch it.
      EXPECT_EQ((m.cpu.r - r_before) & 0x7F, c.r_increments);
      EXPECT_EQ(m.cpu.r & 0x80, r_before & 0x80);
    }
    c.check(m);
  }
}

// ---- WZ, as BIT 7,(HL) shows it ----

// Each case runs its steps from `origin`, checks WZ, then runs BIT 7,(HL) placed wherever pc ended:
// Y and X must come out as bits 5 and 3 of WZ's high byte. The chosen values keep those bits apart.
struct WzCase {
  const char* name;
  // Both the load address and the first pc. Values such as 0x27FE put the result across a page: JR
  // NZ there with displacement 2 lands on 0x2800 + 2 = 0x2802.
  uint16_t origin;
  std::vector<uint8_t> program;
  std::function<void(Machine&)> setup;
  int steps;
  // The whole latch expected after the steps. Its high byte picks the flags: 0x28 gives Y and X,
  // 0x27 gives Y alone, 0x08 gives X alone.
  uint16_t wz;
};

// Operands mostly sit where a wrong formula would change the high byte. For INI, B drops from 0x29
// to 0x28 and 0x2800 + 0xFF + 1 = 0x2900; with the old B it would be 0x2A00. For IND, 0x2800 + 1 -
// 2 borrows down to 0x27FF.
std::vector<WzCase> wz_cases() {
  // Shared setup for instructions that must not touch WZ: 0x28 in the high byte sets both Y and X,
  // so a latch overwritten with a low address shows up in the BIT step as well.
  auto wz_2812 = [](Machine& m) { m.cpu.wz = 0x2812; };
  // For the 0xFF ports the carry out of the low byte is ORed in, not added: 0x2700 OR 0x100 stays
  // 0x2700, since bit 0 of 0x27 is already set. The two-step CPIR at 0x27FD first sets WZ to
  // 0x27FE, its own address + 1, and the ending pass adds 2 to reach 0x2800.
  return {
      {"JR e leaves WZ as it was", 0x0000, {0x18, 0x02}, wz_2812, 1, 0x2812},
      {"a taken JR NZ sets WZ to the target", 0x27FE, {0x20, 0x02},
       [](Machine& m) { m.cpu.wz = 0x0812, m.cpu.f = 0; }, 1, 0x2802},
      {"a JR NZ not taken leaves WZ as it was", 0x0000, {0x20, 0x02},
       [](Machine& m) { m.cpu.wz = 0x2812, m.cpu.f = kFlagZ; }, 1, 0x2812},
      {"a taken DJNZ sets WZ to the target", 0x27FE, {0x10, 0x02},
       [](Machine& m) { m.cpu.wz = 0x0812, m.cpu.b = 2; }, 1, 0x2802},
      {"LD IX,(nn) leaves WZ as it was", 0x0000, {0xDD, 0x2A, 0x00, 0x40}, wz_2812, 1, 0x2812},
      {"LD (nn),IY leaves WZ as it was", 0x0000, {0xFD, 0x22, 0x00, 0x40}, wz_2812, 1, 0x2812},
      {"LD HL,(nn) sets WZ to nn + 1", 0x0000, {0x2A, 0xFF, 0x27}, wz_2812, 1, 0x2800},
      {"JP (IX) sets WZ to the new pc", 0x0000, {0xDD, 0xE9}, [](Machine& m) { m.cpu.ix = 0x2804; }, 1, 0x2804},
      {"JP (HL) leaves WZ as it was", 0x0000, {0xE9},
       [](Machine& m) { m.cpu.wz = 0x0812, m.cpu.h = 0x28, m.cpu.l = 0x04; }, 1, 0x0812},
      {"IN A,(0xFF): A before * 256 OR 0x100", 0x0000, {0xDB, 0xFF}, [](Machine& m) { m.cpu.a = 0x27; }, 1, 0x2700},
      {"IN A,(n): A before * 256 OR n + 1", 0x0000, {0xDB, 0x10},
       [](Machine& m) { m.cpu.a = 0x08, m.bus->port_value = 0x20; }, 1, 0x0811},
      {"OUT (0xFF),A: A * 256 OR 0x100", 0x0000, {0xD3, 0xFF}, [](Machine& m) { m.cpu.a = 0x27; }, 1, 0x2700},
      {"IN A,(C) sets WZ to BC + 1", 0x0000, {0xED, 0x78}, [](Machine& m) { m.cpu.b = 0x27, m.cpu.c = 0xFF; }, 1,
       0x2800},
      {"OUT (C),A sets WZ to BC + 1", 0x0000, {0xED, 0x79}, [](Machine& m) { m.cpu.b = 0x27, m.cpu.c = 0xFF; }, 1,
       0x2800},
      {"IN E,(C) leaves WZ as it was", 0x0000, {0xED, 0x58},
       [](Machine& m) { m.cpu.wz = 0x2812, m.cpu.b = 0x07, m.cpu.c = 0xFF; }, 1, 0x2812},
      {"OUT (C),0 leaves WZ as it was", 0x0000, {0xED, 0x71},
       [](Machine& m) { m.cpu.wz = 0x2812, m.cpu.b = 0x07, m.cpu.c = 0xFF; }, 1, 0x2812},
      {"INI: (B after) * 256 + C + 1", 0x0000, {0xED, 0xA2},
       [](Machine& m) { m.cpu.b = 0x29, m.cpu.c = 0xFF, m.cpu.h = 0x40; }, 1, 0x2900},
      {"OUTI: (B after) * 256 + C + 1", 0x0000, {0xED, 0xA3},
       [](Machine& m) { m.cpu.b = 0x29, m.cpu.c = 0xFF, m.cpu.h = 0x40; }, 1, 0x2900},
      {"IND: (B after) * 256 + C - 2 in 16 bits", 0x0000, {0xED, 0xAA},
       [](Machine& m) { m.cpu.b = 0x29, m.cpu.c = 0x01, m.cpu.h = 0x40; }, 1, 0x27FF},
      {"OUTD: (B after) * 256 + C - 2 in 16 bits", 0x0000, {0xED, 0xAB},
       [](Machine& m) { m.cpu.b = 0x29, m.cpu.c = 0x01, m.cpu.h = 0x40; }, 1, 0x27FF},
      {"INIR repeating: (B after) * 256 + C + 1", 0x0000, {0xED, 0xB2},
       [](Machine& m) { m.cpu.b = 2, m.cpu.c = 0x27, m.cpu.h = 0x40; }, 1, 0x0128},
      {"OTDR: the last step's WZ", 0x0000, {0xED, 0xBB},
       [](Machine& m) { m.cpu.b = 2, m.cpu.c = 0x08, m.cpu.h = 0x40; }, 2, 0x0006},
      {"CPI adds 1 to WZ", 0x0000, {0xED, 0xA1},
       [](Machine& m) { m.cpu.wz = 0x27FF, m.cpu.c = 5, m.cpu.h = 0x40; }, 1, 0x2800},
      {"CPD subtracts 1 from WZ", 0x0000, {0xED, 0xA9},
       [](Machine& m) { m.cpu.wz = 0x2900, m.cpu.c = 5, m.cpu.h = 0x40; }, 1, 0x28FF},
      {"CPIR repeating sets the address + 1, ending adds 2", 0x27FD, {0xED, 0xB1},
       [](Machine& m) { m.cpu.wz = 0x0812, m.cpu.a = 0x55, m.cpu.c = 2, m.cpu.h = 0x40; }, 2, 0x2800},
      {"CPIR ending at once adds 2 to WZ", 0x0000, {0xED, 0xB1},
       [](Machine& m) { m.cpu.wz = 0x27FE, m.cpu.a = 0x55, m.cpu.c = 1, m.cpu.h = 0x40; }, 1, 0x2800},
      {"CPIR ending on a match adds 2 to WZ", 0x0000, {0xED, 0xB1},
       [](Machine& m) { m.cpu.wz = 0x27FE, m.cpu.a = 0x00, m.cpu.c = 5, m.cpu.h = 0x40; }, 1, 0x2800},
      {"CPDR repeating subtracts 1, ending leaves WZ", 0x0000, {0xED, 0xB9},
       [](Machine& m) { m.cpu.wz = 0x2900, m.cpu.a = 0x55, m.cpu.c = 2, m.cpu.h = 0x40; }, 2, 0x28FF},
      {"LDIR repeating sets the address + 1", 0x27FF, {0xED, 0xB0},
       [](Machine& m) { m.cpu.wz = 0x0812, m.cpu.c = 2, m.cpu.h = 0x40, m.cpu.d = 0x50; }, 1, 0x2800},
  };
}

TEST(Z80Wz, LatchAfterEachInstructionAsBitShowsIt) {
  for (const WzCase& c : wz_cases()) {
    SCOPED_TRACE(c.name);
    Machine m{};
    // Set before setup and the steps, so relative jumps and repeating instructions compute WZ from
    // the case's own address.
    m.cpu.pc = c.origin;
    for (size_t n = 0; n < c.program.size(); ++n) m.bus->memory[uint16_t(c.origin + n)] = c.program[n];
    if (c.setup) c.setup(m);
    for (int n = 0; n < c.steps; ++n) m.cpu.step();
    EXPECT_EQ(m.cpu.wz, c.wz) << std::hex << "got " << m.cpu.wz;
    // Placed at run time because pc depends on the instruction. After a pass that repeats, pc is
    // back on the instruction itself, and the probe overwrites it. That does no harm, as the steps
    // under test are over.
    m.bus->load(m.cpu.pc, {0xCB, 0x7E});
    EXPECT_EQ(m.step(), 12u);
    // Y and X are bits 5 and 3 of F, so moving WZ's high byte down by 8 lines the bits up: 0x27FF
    // leaves 0x20, Y alone.
    EXPECT_EQ(m.cpu.f & (kFlagY | kFlagX), (c.wz >> 8) & (kFlagY | kFlagX));
  }
}

// ---- bus access order and the moment the cycle counter moves ----

struct OrderCase {
  const char* name;
  std::vector<uint8_t> program;
  std::function<void(Machine&)> setup;
  std::vector<BusAccess> accesses;  // every access of one step, with the counter at that moment
};

// The counter column records when the core charges its T-states. An unprefixed opcode is fetched
// at 0 and its flat cost is added before the operands are touched, so a bus callback that looks at
// the counter sees these exact values.
std::vector<OrderCase> order_cases() {
  auto sp_8000 = [](Machine& m) { m.cpu.sp = 0x8000; };
  // Conditional forms charge in two parts: CALL NZ reads its operand at 10 and pushes at 17, the
  // pushed word being 0x0003, the address after the instruction. SET 0,(IX+d) is the reverse of
  // the flat rule: its accesses happen at 0 and the cost comes at the end.
  return {
      {"LD HL,(nn): immediate and word read high byte first, counter already +16",
       {0x2A, 0x00, 0x40},
       nullptr,
       {{'R', 0x0000, 0x2A, 0}, {'R', 0x0002, 0x40, 16}, {'R', 0x0001, 0x00, 16}, {'R', 0x4001, 0, 16},
        {'R', 0x4000, 0, 16}}},
      {"LD (nn),HL writes low byte first", {0x22, 0x00, 0x40}, [](Machine& m) { m.cpu.h = 0x12, m.cpu.l = 0x34; },
       {{'R', 0x0000, 0x22, 0}, {'R', 0x0002, 0x40, 16}, {'R', 0x0001, 0x00, 16}, {'W', 0x4000, 0x34, 16},
        {'W', 0x4001, 0x12, 16}}},
      {"PUSH BC lowers sp by 2 then writes low, high", {0xC5},
       [](Machine& m) { m.cpu.sp = 0x8000, m.cpu.b = 0x12, m.cpu.c = 0x34; },
       {{'R', 0x0000, 0xC5, 0}, {'W', 0x7FFE, 0x34, 11}, {'W', 0x7FFF, 0x12, 11}}},
      {"POP DE reads high byte first", {0xD1}, sp_8000,
       {{'R', 0x0000, 0xD1, 0}, {'R', 0x8001, 0, 10}, {'R', 0x8000, 0, 10}}},
      {"EX (SP),HL reads high first, writes low first", {0xE3},
       [](Machine& m) { m.cpu.sp = 0x8000, m.cpu.h = 0x12, m.cpu.l = 0x34; },
       {{'R', 0x0000, 0xE3, 0}, {'R', 0x8001, 0, 19}, {'R', 0x8000, 0, 19}, {'W', 0x8000, 0x34, 19},
        {'W', 0x8001, 0x12, 19}}},
      {"CALL cc taken: +7 before the push", {0xC4, 0x00, 0x10}, [](Machine& m) { m.cpu.sp = 0x8000, m.cpu.f = 0; },
       {{'R', 0x0000, 0xC4, 0}, {'R', 0x0002, 0x10, 10}, {'R', 0x0001, 0x00, 10}, {'W', 0x7FFE, 0x03, 17},
        {'W', 0x7FFF, 0x00, 17}}},
      {"RET cc taken: +6 before the pop", {0xC8}, [](Machine& m) { m.cpu.sp = 0x8000, m.cpu.f = kFlagZ; },
       {{'R', 0x0000, 0xC8, 0}, {'R', 0x8001, 0, 11}, {'R', 0x8000, 0, 11}}},
      {"INC (HL) reads once and writes once", {0x34}, [](Machine& m) { m.cpu.h = 0x40, m.cpu.l = 0x00; },
       {{'R', 0x0000, 0x34, 0}, {'R', 0x4000, 0, 11}, {'W', 0x4000, 1, 11}}},
      {"RLC (HL): read after the flat 8, write after 7 more", {0xCB, 0x06},
       [](Machine& m) { m.cpu.h = 0x40, m.cpu.l = 0x00, m.bus->memory[0x4000] = 0x80; },
       {{'R', 0x0000, 0xCB, 0}, {'R', 0x0001, 0x06, 0}, {'R', 0x4000, 0x80, 8}, {'W', 0x4000, 0x01, 15}}},
      {"LD (IX+d),n: displacement, then immediate, then the write", {0xDD, 0x36, 0x05, 0x99},
       [](Machine& m) { m.cpu.ix = 0x4000; },
       {{'R', 0x0000, 0xDD, 0}, {'R', 0x0001, 0x36, 0}, {'R', 0x0002, 0x05, 19}, {'R', 0x0003, 0x99, 19},
        {'W', 0x4005, 0x99, 19}}},
      {"SET 0,(IX+d): nothing at the CB byte, +23 after the write", {0xDD, 0xCB, 0x01, 0xC6},
       [](Machine& m) { m.cpu.ix = 0x4000; },
       {{'R', 0x0000, 0xDD, 0}, {'R', 0x0001, 0xCB, 0}, {'R', 0x0002, 0x01, 0}, {'R', 0x0003, 0xC6, 0},
        {'R', 0x4001, 0, 0}, {'W', 0x4001, 1, 0}}},
      {"IN A,(n) passes only the immediate byte as the port", {0xDB, 0x42},
       [](Machine& m) { m.cpu.a = 0x77, m.bus->port_value = 0x5A; },
       {{'R', 0x0000, 0xDB, 0}, {'R', 0x0001, 0x42, 11}, {'I', 0x42, 0x5A, 11}}},
      {"OUT (C),B passes only C as the port", {0xED, 0x41}, [](Machine& m) { m.cpu.b = 0x12, m.cpu.c = 0x34; },
       {{'R', 0x0000, 0xED, 0}, {'R', 0x0001, 0x41, 0}, {'O', 0x34, 0x12, 12}}},
  };
}

TEST(Z80BusOrder, AccessesAndCounterPerInstruction) {
  for (const OrderCase& c : order_cases()) {
    SCOPED_TRACE(c.name);
    Machine m{};
    for (size_t n = 0; n < c.program.size(); ++n) m.bus->memory[n] = c.program[n];
    if (c.setup) c.setup(m);
    // Switched on after setup, so the log holds just the accesses of the one step.
    m.bus->logging = true;
    m.cpu.step();
    // The loop below indexes the log by the expected size, so a mismatch has to stop here. Unlike
    // the ASSERT inside a check lambda, this one leaves the test, and later cases don't run.
    ASSERT_EQ(m.bus->log.size(), c.accesses.size());
    for (size_t n = 0; n < c.accesses.size(); ++n) {
      const BusAccess& got = m.bus->log[n];
      const BusAccess& want = c.accesses[n];
      // The value is cast to int so that a byte prints as a number and not as a character.
      EXPECT_EQ(got, want) << "access " << n << ": got " << got.kind << " " << std::hex << got.address << " "
                           << int(got.value) << " at " << std::dec << got.cycles;
    }
  }
}

// A callback that adds wait states: the core keeps counting on top of them.
TEST(Z80BusOrder, CallbackWaitStatesAddToTheCounter) {
  Machine m{0x3A, 0x00, 0x40};  // LD A,(0x4000): 13 T-states
  // Replaces the callback that attach installed; user is still the TestBus.
  m.cpu.read = [](void* user, uint16_t address) -> uint8_t {
    auto* bus = static_cast<TestBus*>(user);
    // Only the data read at 0x4000 is slowed, as the three program bytes lie below it: 13 + 3 =
    // 16. A core that wrote back a total computed before the read would lose the 3.
    if (address >= 0x4000) bus->cpu->cycles += 3;
    return bus->memory[address];
  };
  EXPECT_EQ(m.step(), 16u);
}

// ---- interrupts, HALT and r ----

TEST(Z80Interrupts, ResetState) {
  Machine m{};
  // Dirties a few fields first, so the checks can't pass on starting values alone.
  m.cpu.pc = 0x1234, m.cpu.im = 2, m.cpu.status.iff1 = true, m.cpu.cycles = 99;
  m.cpu.reset();
  EXPECT_EQ(m.cpu.pc, 0);
  EXPECT_EQ(m.cpu.sp, 0xFFFF);
  EXPECT_EQ(m.cpu.a, 0xFF);
  EXPECT_EQ(m.cpu.f, 0xFF);
  // ORing the registers makes one nonzero register enough to fail the check.
  EXPECT_EQ(m.cpu.b | m.cpu.c | m.cpu.d | m.cpu.e | m.cpu.h | m.cpu.l | m.cpu.ix | m.cpu.iy | m.cpu.wz, 0);
  EXPECT_EQ(m.cpu.im, 0);
  EXPECT_EQ(m.cpu.cycles, 0u);
  EXPECT_FALSE(m.cpu.status.iff1 || m.cpu.status.iff2 || m.cpu.status.halted);
  // reset drops the callback as well, so the bus has to be attached again before the cpu can use
  // it.
  EXPECT_EQ(m.cpu.read, nullptr);
}

TEST(Z80Interrupts, AcceptedOneInstructionAfterEi) {
  Machine m{0xFB, 0x00, 0x00};  // EI; NOP; NOP
  m.cpu.im = 1, m.cpu.sp = 0x8000;
  // The request arrives before EI and stays pending. Mode 1 jumps to 0x0038, whatever the data
  // byte.
  m.cpu.irq(0xFF);
  EXPECT_EQ(m.step(), 4u);  // EI: enabled at its end, nothing accepted
  EXPECT_TRUE(m.cpu.status.iff1);
  EXPECT_EQ(m.cpu.pc, 1);
  // Acceptance belongs to the end of the step that ran the NOP, so both costs fall in one step and
  // the pushed address is 2, past that NOP.
  EXPECT_EQ(m.step(), 4u + 13u);  // NOP, then acceptance
  EXPECT_EQ(m.cpu.pc, 0x0038);
  EXPECT_EQ(m.cpu.wz, 0x0038);
  EXPECT_EQ(m.word_at(m.cpu.sp), 0x0002);
  EXPECT_FALSE(m.cpu.status.iff1 || m.cpu.status.iff2 || m.cpu.status.irq_pending);
}

TEST(Z80Interrupts, NmiWaitsForTheEndOfTheEiStep) {
  Machine m{0xFB, 0x00};
  m.cpu.sp = 0x8000;
  // Requested before EI runs: the one-step delay after EI holds back an NMI too, not just an IRQ.
  m.cpu.nmi();
  EXPECT_EQ(m.step(), 4u);
  EXPECT_TRUE(m.cpu.status.nmi_pending);
  EXPECT_EQ(m.step(), 4u + 11u);
  EXPECT_EQ(m.cpu.pc, 0x0066);
  // An NMI clears iff1 but keeps iff2, which EI had set, so that RETN can restore it.
  EXPECT_FALSE(m.cpu.status.iff1);
  EXPECT_TRUE(m.cpu.status.iff2);
}

TEST(Z80Interrupts, RequestWhileDisabledIsTakenAfterALaterEi) {
  Machine m{0x00, 0x00, 0xFB, 0x00, 0x00};
  m.cpu.im = 1, m.cpu.sp = 0x8000;
  m.cpu.irq(0xFF);
  m.step();
  m.step();
  // Two steps with interrupts disabled leave the request latched instead of dropping it.
  EXPECT_TRUE(m.cpu.status.irq_pending);
  m.step();  // EI
  EXPECT_EQ(m.cpu.pc, 3);
  m.step();  // NOP, then acceptance
  EXPECT_EQ(m.cpu.pc, 0x0038);
  // EI is at 2 and the NOP after it at 3, so the return address is 4.
  EXPECT_EQ(m.word_at(m.cpu.sp), 0x0004);
}

TEST(Z80Interrupts, HaltIdlesThenLeavesOnAnInterrupt) {
  Machine m{0x76, 0x00};
  m.cpu.im = 1, m.cpu.sp = 0x8000;
  EXPECT_EQ(m.step(), 4u);
  EXPECT_TRUE(m.cpu.status.halted);
  // While halted, each step costs 4 and counts r once, with pc resting on the byte after HALT.
  for (int n = 0; n < 3; ++n) {
    const uint8_t r = m.cpu.r;
    EXPECT_EQ(m.step(), 4u);
    EXPECT_EQ(m.cpu.r, r + 1);
    EXPECT_EQ(m.cpu.pc, 1);
  }
  m.cpu.irq(0xFF);
  EXPECT_EQ(m.step(), 4u);  // iff1 clear: still halted
  EXPECT_TRUE(m.cpu.status.halted);
  // Set directly, because a halted cpu can't execute an EI.
  m.cpu.status.iff1 = m.cpu.status.iff2 = true;
  EXPECT_EQ(m.step(), 4u + 13u);
  EXPECT_FALSE(m.cpu.status.halted);
  EXPECT_EQ(m.cpu.pc, 0x0038);
  // Returns to the byte after HALT, so the handler's return does not halt again.
  EXPECT_EQ(m.word_at(m.cpu.sp), 0x0001);
}

TEST(Z80Interrupts, NmiBeatsIrqAndRetnLetsTheIrqIn) {
  Machine m{0x00, 0x00};
  m.bus->load(0x0066, {0xED, 0x45});  // RETN
  m.cpu.im = 1, m.cpu.sp = 0x8000;
  // Both flags are set by hand, so no EI delay gets in the way and the first step can accept.
  m.cpu.status.iff1 = m.cpu.status.iff2 = true;
  m.cpu.irq(0xFF);
  m.cpu.nmi();
  EXPECT_EQ(m.step(), 4u + 11u);
  EXPECT_EQ(m.cpu.pc, 0x0066);
  // The step accepts one interrupt only; the IRQ stays latched while the NMI handler runs with
  // iff1 clear.
  EXPECT_TRUE(m.cpu.status.irq_pending);
  EXPECT_FALSE(m.cpu.status.iff1);
  EXPECT_TRUE(m.cpu.status.iff2);
  EXPECT_EQ(m.word_at(m.cpu.sp), 0x0001);
  // There is no delay after RETN as there is after EI. It pops 1, and the IRQ accepted in the same
  // step pushes 1 again, so the return address matches the first one.
  EXPECT_EQ(m.step(), 14u + 13u);  // RETN restores iff1, then the IRQ is accepted
  EXPECT_EQ(m.cpu.pc, 0x0038);
  EXPECT_EQ(m.word_at(m.cpu.sp), 0x0001);
  EXPECT_FALSE(m.cpu.status.irq_pending);
}

TEST(Z80Interrupts, Mode2ReadsTheVectorHighByteFirst) {
  Machine m{0x00};
  m.cpu.im = 2, m.cpu.i = 0x12, m.cpu.sp = 0x8000;
  m.cpu.status.iff1 = m.cpu.status.iff2 = true;
  // The table address is I * 256 + the data byte, 0x12FF, so the vector's high byte lies across
  // the page boundary at 0x1300.
  m.bus->load(0x12FF, {0x78, 0x56});
  m.cpu.irq(0xFF);
  m.bus->logging = true;
  EXPECT_EQ(m.step(), 4u + 19u);
  // The acceptance cost is charged before the vector is read, so the four accesses after the NOP
  // fetch show 4 + 19 = 23.
  const std::vector<BusAccess> expected = {{'R', 0x0000, 0x00, 0},
                                           {'R', 0x1300, 0x56, 23},
                                           {'R', 0x12FF, 0x78, 23},
                                           {'W', 0x7FFE, 0x01, 23},
                                           {'W', 0x7FFF, 0x00, 23}};
  EXPECT_EQ(m.bus->log, expected);
  EXPECT_EQ(m.cpu.pc, 0x5678);
  EXPECT_EQ(m.cpu.wz, 0x5678);
}

TEST(Z80Interrupts, Mode0RunsTheDataByteAsRst38) {
  Machine m{0x00};
  m.cpu.im = 0, m.cpu.sp = 0x8000;
  m.cpu.status.iff1 = m.cpu.status.iff2 = true;
  // In mode 0 the data byte is executed as an opcode, and 0xFF is RST 38h. It is not fetched from
  // memory, so pc does not move for it and the return address checked below is 1.
  m.cpu.irq(0xFF);
  EXPECT_EQ(m.step(), 4u + 22u);
  EXPECT_EQ(m.cpu.r, 3);  // NOP, acceptance, RST 38h
  EXPECT_EQ(m.cpu.pc, 0x0038);
  EXPECT_EQ(m.word_at(m.cpu.sp), 0x0001);
}

TEST(Z80Interrupts, RWrapsInSevenBitsAndKeepsBit7) {
  struct {
    // One NOP adds one: 0xFF goes to 0x80 because the low seven bits wrap to 0 and bit 7 stays.
    uint8_t before, after;
  } cases[] = {{0xFF, 0x80}, {0x7F, 0x00}, {0x00, 0x01}, {0xA5, 0xA6}};
  for (auto c : cases) {
    Machine m{0x00};
    m.cpu.r = c.before;
    m.step();
    EXPECT_EQ(m.cpu.r, c.after) << int(c.before);
  }
}

// ---- the other operations ----

TEST(Z80Operations, RunUntilStopsAtOrPastTheTarget) {
  Machine m{};
  m.bus->load(0x0000, {0x21, 0, 0, 0x00, 0x00, 0x00});  // LD HL,nn (10) then NOPs
  // At 10 the counter is still below 12, so one more whole instruction runs; a step is never cut
  // short.
  m.cpu.run_until(12);
  EXPECT_EQ(m.cpu.cycles, 14u);  // 10 + 4 overshoots 12
  // A counter already equal to the target runs nothing.
  m.cpu.run_until(14);
  EXPECT_EQ(m.cpu.cycles, 14u);
  // A wrapping difference would see 8 as 24 T-states ahead of 0xFFFFFFF0, but the plain compare
  // sees it as behind. A caller can't set a target past the wrap and expect it to be reached.
  m.cpu.cycles = 0xFFFFFFF0u;  // an unsigned compare: a target below the counter runs nothing
  m.cpu.run_until(8);
  EXPECT_EQ(m.cpu.cycles, 0xFFFFFFF0u);
}

TEST(Z80Operations, UnassignedEdPrintsItsMessage) {
  Machine m{0xED, 0x77};
  // Capture has to start before the step, which writes the message while it runs.
  testing::internal::CaptureStderr();
  EXPECT_EQ(m.step(), 8u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "unknown ED opcode: 77\n");
  // The opcode otherwise acts as a two-byte NOP: two fetches counted in r, 8 T-states, and pc
  // moved past it.
  EXPECT_EQ(m.cpu.r, 2);
  EXPECT_EQ(m.cpu.pc, 2);
}

TEST(Z80Operations, DumpStateLine) {
  Machine m{0x3E, 0x12, 0xAB, 0xCD};
  // Distinct values show that each one lands in its own column. The dump prints registers and the
  // four bytes from pc in hex, but the cycle counter in decimal.
  m.cpu.b = 0x01, m.cpu.c = 0x02, m.cpu.ix = 0x1234, m.cpu.r = 0x05, m.cpu.cycles = 123456;
  testing::internal::CaptureStdout();
  m.cpu.dump_state();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "PC: 0000, AF: FFFF, BC: 0102, DE: 0000, HL: 0000, SP: FFFF, IX: 1234, IY: 0000, I: 00, R: 05"
            "\t(3E 12 AB CD), cyc: 123456\n");
}

}  // namespace
