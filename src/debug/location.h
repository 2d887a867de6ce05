// Where a command points: "sound:" for the sound CPU, then a number (0x1A2B or decimal), a
// symbol or file.c:line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "debug/memory_view.h"

class SymbolTable;

struct Location {
  CpuId cpu = CpuId::main;
  uint16_t address = 0;
  int bank = -1;          // the ROM bank its code is in, -1 any
  bool symbolic = false;  // named by a symbol or a C line (found again after a reload)
};

// Reads a location; false with a one-line message (an unknown symbol, a line with no code).
bool resolve_location(const SymbolTable& symbols, std::string_view text, Location& where, std::string& error);
