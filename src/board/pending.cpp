// Temporary empty definitions for units still being written, so that the program and the
// tests link meanwhile. Each definition is deleted here when its real unit lands; this file
// is removed once it is empty.
#include "board/board.h"
#include "board/psg.h"
#include "cpu/z80.h"

void Z80Cpu::step() {}
void Z80Cpu::execute(uint8_t) {}
void Z80Cpu::run_until(uint32_t) {}

void Board::run_frame() {}
bool Board::poke_work_ram(uint16_t, uint8_t, uint8_t) { return false; }
void vram_access_delay(Board&) {}
void advance_sound(Board&, uint32_t) {}
void Psg::write(uint8_t) {}
float Psg::sample(double) { return 0.0f; }
