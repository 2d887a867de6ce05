// Main CPU timing helpers used by the frame scheduler, and the frame's steps for a caller that
// steps the CPUs itself (a debugger stopping inside a frame); run_frame is these steps in order.
#pragma once

#include <cstdint>

struct Board;

// Charges the main CPU the fetch wait cycles of the step that moved r from r_before to its value now.
void apply_fetch_wait_states(Board& board, uint8_t r_before);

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
