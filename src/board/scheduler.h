// The frame's steps and the CPUs' bus handlers, for a caller that steps the CPUs itself (a
// debugger stopping inside a frame, putting its own bus handlers in front of the board's);
// run_frame is these steps in order.
#pragma once

#include <cstdint>

#include "cpu/z80.h"

struct Board;

// Starts a frame: clears the samples and the lines drawn.
void begin_frame(Board& board);
// Starts a scanline: makes it current and raises the interrupts due on it.
void begin_line(Board& board, int line);
// The cycle count both CPUs run to on a scanline.
uint32_t line_end_cycle(int line);
// One main CPU instruction with its fetch wait cycles.
void step_main_cpu(Board& board);
// Ends a scanline once both CPUs reached its end: its samples and (visible lines) its picture.
void end_line(Board& board, int line);
// Ends a frame: draws what is left and rebases the counters for the next frame.
void end_frame(Board& board);

// Bus handlers shared by both CPUs (the BusContext in the CPU's user pointer tells which CPU asks).
uint8_t board_memory_read(void* user, uint16_t address);
void board_memory_write(void* user, uint16_t address, uint8_t value);
uint8_t board_port_read(Z80Cpu* cpu, uint8_t port);
void board_port_write(Z80Cpu* cpu, uint8_t port, uint8_t value);
