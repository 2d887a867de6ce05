// Z80 processor core: a cycle-counting interpreter reached through four bus callbacks.
#pragma once

#include <cstdint>

struct Z80Cpu;

// Memory read: (user, address) -> byte. Only the low 8 bits of the result are used.
using Z80ReadFn = uint8_t (*)(void* user, uint16_t address);
// Memory write: (user, address, byte).
using Z80WriteFn = void (*)(void* user, uint16_t address, uint8_t value);
// Port read: (calling core, low 8 bits of the port) -> byte; the handler finds its context in cpu->user.
using Z80PortInFn = uint8_t (*)(Z80Cpu* cpu, uint8_t port);
// Port write: (calling core, low 8 bits of the port, byte).
using Z80PortOutFn = void (*)(Z80Cpu* cpu, uint8_t port, uint8_t value);

// Flag bits of the packed F byte: S Z Y H X P/V N C from bit 7 down to bit 0. Y and X copy bits 5
// and 3 of a result.
constexpr uint8_t kFlagS = 0x80;
constexpr uint8_t kFlagZ = 0x40;
constexpr uint8_t kFlagY = 0x20;
constexpr uint8_t kFlagH = 0x10;
constexpr uint8_t kFlagX = 0x08;
constexpr uint8_t kFlagP = 0x04;
constexpr uint8_t kFlagN = 0x02;
constexpr uint8_t kFlagC = 0x01;

struct Z80Status {
  bool iff1;
  bool iff2;
  bool halted;
  bool irq_pending;
  bool nmi_pending;
};

struct Z80Cpu {
  Z80ReadFn read;
  Z80WriteFn write;
  Z80PortInFn port_in;
  Z80PortOutFn port_out;
  void* user;
  uint32_t cycles;
  uint16_t pc;
  uint16_t sp;
  uint16_t ix;
  uint16_t iy;
  uint16_t wz;
  uint8_t a, b, c, d, e, h, l;
  uint8_t a_alt, b_alt, c_alt, d_alt, e_alt, h_alt, l_alt;
  uint8_t f_alt;
  uint8_t i;
  uint8_t r;
  uint8_t f;  // the eight flags, kept packed as the F byte
  uint8_t ei_delay;
  uint8_t im;
  uint8_t irq_data;
  Z80Status status;

  // Puts the core into its reset state; clears the callbacks and user pointer too.
  void reset();
  // Executes one instruction (or one idle NOP while halted), then accepts a pending interrupt.
  void step();
  // Requests a maskable interrupt; the data byte is what the device puts on the bus.
  void irq(uint8_t data);
  // Requests a non-maskable interrupt.
  void nmi();
  // Steps while cycles is below target (unsigned compare); may overshoot by one instruction.
  void run_until(uint32_t target);
  // Prints one line with the registers and the four bytes at pc to standard output.
  void dump_state();
  // Runs one already-fetched unprefixed opcode.
  void execute(uint8_t opcode);
};
