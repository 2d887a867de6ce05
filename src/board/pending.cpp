// Temporary empty definitions for units still being written, so that the program and the
// tests link meanwhile. Each definition is deleted here when its real unit lands; this file
// is removed once it is empty.
#include "board/board.h"
#include "board/psg.h"
#include "cpu/z80.h"

void render_line(Board&, int) {}
void render_to_current_line(Board&) {}
uint8_t collision_read(Board&, uint16_t) { return 0xFF; }
void collision_write(Board&, uint16_t) {}
