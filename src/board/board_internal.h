// The board's internals, shared by its own units (src/board) and by the tests and benchmarks that
// drive them one by one: the main CPU's wait states, the sound stream, the renderer's line entry
// points and the collision window. Nothing above the core includes this; the board's public
// operations are in board/board.h, the frame's steps and the bus handlers in board/scheduler.h.
#pragma once

#include <cstdint>

#include "board/board.h"
#include "board/scheduler.h"

// Adds the video RAM wait cycles for an access at the main CPU's current cycle count.
void vram_access_delay(Board& board);
// Charges the main CPU the fetch wait cycles of the step that moved r from r_before to its value now.
void apply_fetch_wait_states(Board& board, uint8_t r_before);

// Produces every sample due up to the given sound CPU cycle count.
void advance_sound(Board& board, uint32_t cycle);

// Renders one visible line (0 to kScreenLines - 1) into the frame buffer, with sprites, layers and
// collisions.
void render_line(Board& board, int line);
// Renders every line not yet rendered up to current_line (clamped to the visible lines).
void render_to_current_line(Board& board);
// The colour of palette entry index (masked to 0-0x7FF).
uint32_t color_of(const Board& board, int index);

// Collision window accesses of the main CPU (each catches the picture up first where required).
uint8_t collision_read(Board& board, uint16_t address);
void collision_write(Board& board, uint16_t address);
