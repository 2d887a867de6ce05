// The memory both CPUs see, read and written without the side effects of a CPU access (no wait
// cycles, no command acknowledge, no catching up of the picture): for viewers and expressions.
#pragma once

#include <cstdint>

struct Board;

// Which CPU a debugger command means.
enum class CpuId : uint8_t { main, sound };

// Names the CPU as commands and reports do: "main" or "sound".
const char* cpu_name(CpuId cpu);

// The byte the CPU would read at address, with no side effect.
uint8_t peek(const Board& board, CpuId cpu, uint16_t address);
// Stores a byte where the CPU would write it, RAM only (ROM and registers are left alone);
// false when the address holds no RAM.
bool poke(Board& board, CpuId cpu, uint16_t address, uint8_t value);
// The name of the region an address falls in ("ROM", "ROM bank 2", "work RAM", "video RAM page 1", ...).
const char* region_name(const Board& board, CpuId cpu, uint16_t address);
// The bank (main CPU 0x8000-0xBFFF) or video RAM page (0xE000-0xEFFF) an address reaches now; -1 elsewhere.
int bank_of(const Board& board, CpuId cpu, uint16_t address);
