// CPU memory and I/O maps of the board (memory map work pending: everything unmapped for now).
#include "board/board.h"

uint8_t board_memory_read(void*, uint16_t) { return 0xFF; }
void board_memory_write(void*, uint16_t, uint8_t) {}
uint8_t board_port_read(Z80Cpu*, uint8_t) { return 0xFF; }
void board_port_write(Z80Cpu*, uint8_t, uint8_t) {}
