// Temporary empty definitions for units still being written, so that the program and the
// tests link meanwhile. Each definition is deleted here when its real unit lands; this file
// is removed once it is empty.
#include "board/board.h"
#include "board/psg.h"
#include "cpu/z80.h"

void Board::run_frame() {}
bool Board::poke_work_ram(uint16_t, uint8_t, uint8_t) { return false; }
void vram_access_delay(Board&) {}
void advance_sound(Board&, uint32_t) {}
void Psg::write(uint8_t) {}
float Psg::sample(double) { return 0.0f; }

void render_line(Board&, int) {}
void render_to_current_line(Board&) {}
uint8_t collision_read(Board&, uint16_t) { return 0xFF; }
void collision_write(Board&, uint16_t) {}
