// Expressions of breakpoint conditions and the print command: numbers (0x1A2B or decimal),
// registers, b@ADDR and w@ADDR (a byte, a little-endian word), symbols, C-like operators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "debug/memory_view.h"

struct Board;
class SymbolTable;

// What names in an expression refer to.
struct ExpressionContext {
  const Board* board = nullptr;
  CpuId cpu = CpuId::main;
  const SymbolTable* symbols = nullptr;
};

// Evaluates text; false with a one-line message (an unknown name, a syntax error).
bool evaluate(std::string_view text, const ExpressionContext& context, int64_t& value, std::string& error);

// Reads a number written as 0x1A2B or in decimal; false when text is not one.
bool parse_number(std::string_view text, int64_t& value);
// The words of a line, split at white space (views into line).
std::vector<std::string_view> split_words(std::string_view line);
