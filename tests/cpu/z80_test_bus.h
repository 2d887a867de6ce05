// A flat 64 KB test machine for one Z80Cpu: memory, ports and a log of every bus access.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "cpu/z80.h"

struct BusAccess {
  char kind;  // 'R' memory read, 'W' memory write, 'I' port read, 'O' port write
  uint16_t address;
  uint8_t value;
  uint32_t cycles;  // the core's counter when the access happened

  bool operator==(const BusAccess&) const = default;
};

struct TestBus {
  std::array<uint8_t, 0x10000> memory{};
  std::vector<BusAccess> log;
  bool logging = false;
  // Port reads return this value unless vector_ports is set, in which case they return the high
  // byte of the 16-bit port address (A for IN A,(n), B for the (C) forms) as the public vectors expect.
  uint8_t port_value = 0xFF;
  bool vector_ports = false;
  uint16_t instruction_start = 0;
  Z80Cpu* cpu = nullptr;  // the attached core, for the cycle count in the log

  // Resets the core and binds it to this bus.
  void attach(Z80Cpu& core) {
    core.reset();
    core.read = &TestBus::read;
    core.write = &TestBus::write;
    core.port_in = &TestBus::port_in;
    core.port_out = &TestBus::port_out;
    core.user = this;
    cpu = &core;
  }

  // Copies bytes into memory at an address.
  void load(uint16_t address, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) memory[address++] = b;
  }

  static uint8_t read(void* user, uint16_t address);
  static void write(void* user, uint16_t address, uint8_t value);
  static uint8_t port_in(Z80Cpu* cpu, uint8_t port);
  static void port_out(Z80Cpu* cpu, uint8_t port, uint8_t value);
};

inline uint8_t TestBus::read(void* user, uint16_t address) {
  auto* bus = static_cast<TestBus*>(user);
  const uint8_t value = bus->memory[address];
  if (bus->logging) bus->log.push_back({'R', address, value, bus->cpu->cycles});
  return value;
}

inline void TestBus::write(void* user, uint16_t address, uint8_t value) {
  auto* bus = static_cast<TestBus*>(user);
  bus->memory[address] = value;
  if (bus->logging) bus->log.push_back({'W', address, value, bus->cpu->cycles});
}

inline uint8_t TestBus::port_in(Z80Cpu* cpu, uint8_t port) {
  auto* bus = static_cast<TestBus*>(cpu->user);
  uint8_t value = bus->port_value;
  if (bus->vector_ports) value = bus->memory[bus->instruction_start] == 0xDB ? cpu->a : cpu->b;
  if (bus->logging) bus->log.push_back({'I', port, value, cpu->cycles});
  return value;
}

inline void TestBus::port_out(Z80Cpu* cpu, uint8_t port, uint8_t value) {
  auto* bus = static_cast<TestBus*>(cpu->user);
  if (bus->logging) bus->log.push_back({'O', port, value, cpu->cycles});
}
