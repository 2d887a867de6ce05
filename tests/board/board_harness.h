// Small helpers for board tests: a powered-on board and shorthand for the four bus handlers.
#pragma once

#include <cstdint>
#include <memory>

#include "board/board_internal.h"

namespace board_test {

// A powered-on board with both CPUs bound to the bus handlers (the Board record is too big for the stack).
inline std::unique_ptr<Board> make_board() {
  auto board = std::make_unique<Board>();
  board->power_on();
  return board;
}

inline uint8_t main_read(Board& b, uint16_t address) { return board_memory_read(&b.main_bus, address); }
inline void main_write(Board& b, uint16_t address, uint8_t value) { board_memory_write(&b.main_bus, address, value); }
inline uint8_t sound_read(Board& b, uint16_t address) { return board_memory_read(&b.sound_bus, address); }
inline void sound_write(Board& b, uint16_t address, uint8_t value) { board_memory_write(&b.sound_bus, address, value); }
inline uint8_t main_in(Board& b, uint8_t port) { return board_port_read(&b.main_cpu, port); }
inline void main_out(Board& b, uint8_t port, uint8_t value) { board_port_write(&b.main_cpu, port, value); }

}  // namespace board_test
