// Instructions per second of Z80Cpu::step over a long mixed instruction stream, on a flat 64 KB
// memory reached through ordinary callbacks (ROM below 0x4000, RAM above).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "cpu/z80.h"

namespace {

struct FlatMachine {
  std::array<uint8_t, 0x10000> memory{};
  uint8_t last_port_value = 0;
};

uint8_t flat_read(void* user, uint16_t address) { return static_cast<FlatMachine*>(user)->memory[address]; }

void flat_write(void* user, uint16_t address, uint8_t value) {
  if (address >= 0x4000) static_cast<FlatMachine*>(user)->memory[address] = value;
}

uint8_t flat_port_in(Z80Cpu* cpu, uint8_t port) { return static_cast<uint8_t>(port ^ cpu->a); }

void flat_port_out(Z80Cpu* cpu, uint8_t, uint8_t value) {
  static_cast<FlatMachine*>(cpu->user)->last_port_value = value;
}

constexpr uint16_t kSubroutine = 0x3F00;  // holds a RET for the CALLs in the stream

// Instruction families of the stream and their weights out of 64: mostly loads, ALU operations
// and jumps, with about one prefixed instruction in eight, roughly the mix of game code.
enum Family {
  kLoad8, kAlu8, kImmediate, kIncDecMisc, kLoad16, kMemory, kPushPop, kJump, kCall,
  kCb, kIndex, kIndexCb, kEd, kPort, kExchangeStack
};
constexpr int kFamilyWeights[] = {14, 8, 9, 6, 4, 4, 2, 6, 2, 3, 2, 1, 1, 1, 1};

unsigned pick_family(std::mt19937& rng) {
  int roll = static_cast<int>(rng() % 64);
  unsigned family = 0;
  while (roll >= kFamilyWeights[family]) roll -= kFamilyWeights[family++];
  return family;
}

// Appends one randomly chosen instruction that falls through to the next one and keeps the
// stack balanced; memory writes below 0x4000 are ignored by the bus, so the code stays intact.
void append_instruction(std::vector<uint8_t>& code, std::mt19937& rng) {
  auto byte = [&rng]() { return static_cast<uint8_t>(rng() & 0xFF); };
  auto pick = [&rng](std::initializer_list<uint8_t> options) {
    return *(options.begin() + rng() % options.size());
  };
  switch (pick_family(rng)) {
    case kLoad8: {  // LD r,r' and LD r,(HL) / LD (HL),r
      uint8_t op;
      do op = static_cast<uint8_t>(0x40 + rng() % 64); while (op == 0x76);
      code.push_back(op);
      break;
    }
    case kAlu8:  // 8-bit ALU on registers and (HL)
      code.push_back(static_cast<uint8_t>(0x80 + rng() % 64));
      break;
    case kImmediate:  // LD r,n and ALU n
      code.push_back(pick({0x06, 0x0E, 0x16, 0x1E, 0x26, 0x2E, 0x3E, 0xC6, 0xCE, 0xD6, 0xDE, 0xE6, 0xEE, 0xF6, 0xFE}));
      code.push_back(byte());
      break;
    case kIncDecMisc:  // INC/DEC of registers, pairs and (HL); rotates, DAA, CPL, SCF, CCF, EX, EXX
      code.push_back(pick({0x04, 0x05, 0x0C, 0x0D, 0x14, 0x15, 0x1C, 0x1D, 0x24, 0x25, 0x2C, 0x2D, 0x3C, 0x3D,
                           0x34, 0x35, 0x03, 0x0B, 0x13, 0x1B, 0x23, 0x2B, 0x07, 0x0F, 0x17, 0x1F, 0x27, 0x2F,
                           0x37, 0x3F, 0x08, 0xD9, 0xEB, 0x00}));
      break;
    case kLoad16:  // 16-bit loads and ADD HL,rr
      if (rng() % 2) {
        code.push_back(pick({0x01, 0x11, 0x21}));
        code.push_back(byte());
        code.push_back(static_cast<uint8_t>(0x40 | (rng() & 0xBF)));
      } else {
        code.push_back(pick({0x09, 0x19, 0x29, 0x39}));
      }
      break;
    case kMemory: {  // LD A,(nn), LD (nn),A, LD HL,(nn), LD (nn),HL
      code.push_back(pick({0x3A, 0x32, 0x2A, 0x22, 0x0A, 0x1A, 0x02, 0x12}));
      if (code.back() >= 0x20) {
        code.push_back(byte());
        code.push_back(byte());
      }
      break;
    }
    case kPushPop: {  // PUSH rr then POP rr
      code.push_back(pick({0xC5, 0xD5, 0xE5, 0xF5}));
      code.push_back(pick({0xC1, 0xD1, 0xE1, 0xF1}));
      break;
    }
    case kJump: {  // JR / DJNZ / JP to the next instruction; one in four is conditional on random flags
      const uint8_t op = rng() % 4 ? pick({0x18, 0x10, 0xC3}) : pick({0x20, 0x28, 0x30, 0x38, 0xC2, 0xCA, 0xD2, 0xDA});
      code.push_back(op);
      if (op < 0x40) {
        code.push_back(0x00);
      } else {
        const auto next = static_cast<uint16_t>(code.size() + 2);
        code.push_back(static_cast<uint8_t>(next));
        code.push_back(static_cast<uint8_t>(next >> 8));
      }
      break;
    }
    case kCall:  // CALL (one in four conditional) to a RET
      code.push_back(rng() % 4 ? uint8_t{0xCD} : pick({0xC4, 0xCC, 0xD4, 0xDC}));
      code.push_back(static_cast<uint8_t>(kSubroutine));
      code.push_back(static_cast<uint8_t>(kSubroutine >> 8));
      break;
    case kCb:  // CB rotates, shifts, BIT, RES, SET
      code.push_back(0xCB);
      code.push_back(byte());
      break;
    case kIndex: {  // IX/IY: loads, ALU, INC/DEC on (IX+d), halves
      code.push_back(pick({0xDD, 0xFD}));
      const uint8_t op = pick({0x21, 0x7E, 0x77, 0x86, 0x96, 0xBE, 0x34, 0x35, 0x7C, 0x85, 0x23, 0x09, 0x2C});
      code.push_back(op);
      if (op == 0x21) {
        code.push_back(byte());
        code.push_back(static_cast<uint8_t>(0x40 | (rng() & 0xBF)));
      } else if (op != 0x7C && op != 0x85 && op != 0x23 && op != 0x09 && op != 0x2C) {
        code.push_back(byte());
      }
      break;
    }
    case kIndexCb:  // DDCB/FDCB
      code.push_back(pick({0xDD, 0xFD}));
      code.push_back(0xCB);
      code.push_back(byte());
      code.push_back(byte());
      break;
    case kEd:  // ED: 16-bit arithmetic, NEG, LDI/LDD/CPI/CPD, RLD/RRD, LD A,I
      code.push_back(0xED);
      code.push_back(pick({0x42, 0x4A, 0x52, 0x5A, 0x62, 0x6A, 0x44, 0xA0, 0xA8, 0xA1, 0xA9, 0x67, 0x6F, 0x57}));
      break;
    case kPort:  // port I/O
      if (rng() % 2) {
        code.push_back(pick({0xD3, 0xDB}));
        code.push_back(byte());
      } else {
        code.push_back(0xED);
        code.push_back(pick({0x40, 0x48, 0x78, 0x41, 0x79}));
      }
      break;
    default:  // EX (SP),HL twice keeps the stack as it was
      code.push_back(0xE3);
      code.push_back(0xE3);
      break;
  }
}

void BM_Z80Step(benchmark::State& state) {
  auto machine = std::make_unique<FlatMachine>();
  std::mt19937 rng(12345);
  std::vector<uint8_t> code = {0x31, 0x00, 0xF0};  // LD SP,0xF000
  while (code.size() < static_cast<size_t>(state.range(0))) append_instruction(code, rng);
  code.push_back(0xC3);  // JP 0x0003: the stream repeats without reloading SP
  code.push_back(0x03);
  code.push_back(0x00);
  for (size_t n = 0; n < code.size(); ++n) machine->memory[n] = code[n];
  machine->memory[kSubroutine] = 0xC9;

  Z80Cpu cpu{};
  cpu.reset();
  cpu.read = flat_read;
  cpu.write = flat_write;
  cpu.port_in = flat_port_in;
  cpu.port_out = flat_port_out;
  cpu.user = machine.get();

  constexpr int kStepsPerIteration = 10000;
  int64_t steps = 0;
  uint64_t t_states = 0;
  for (auto _ : state) {
    for (int n = 0; n < kStepsPerIteration; ++n) cpu.step();
    steps += kStepsPerIteration;
    t_states += cpu.cycles;
    cpu.cycles = 0;
  }
  benchmark::DoNotOptimize(machine->last_port_value);
  state.counters["instructions/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
  state.counters["T-states/instruction"] =
      benchmark::Counter(static_cast<double>(t_states) / static_cast<double>(steps));
}

}  // namespace

// The argument is the size of the program the stream loops over: 1 KB (about 400 instructions)
// is a typical inner loop of game code; 12 KB defeats the host's branch predictor.
BENCHMARK(BM_Z80Step)->ArgName("program_bytes")->Arg(0x400)->Arg(0x3000);
