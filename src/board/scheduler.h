// Main CPU timing helpers used by the frame scheduler.
#pragma once

#include <cstdint>

struct Board;

// Charges the main CPU the fetch wait cycles of the step that moved r from r_before to its value now.
void apply_fetch_wait_states(Board& board, uint8_t r_before);
