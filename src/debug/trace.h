// The instruction trace: a line per instruction (CPU, PC, bytes, disassembly, registers, cycle,
// scanline), with a loop that keeps repeating the same instructions written once and counted.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "debug/memory_view.h"

struct Board;
class SymbolTable;

// Where trace lines go and how repeats are folded.
class TraceSink {
 public:
  // Writes to out (the caller keeps it open until set_trace(nullptr)).
  explicit TraceSink(std::ostream& out) : out_(&out) {}
  // The instruction about to run on cpu, with the registers before it.
  void instruction(const Board& board, const SymbolTable& symbols, CpuId cpu, const uint8_t* bytes);
  // Writes the count of a loop still being folded.
  void flush();
  // False once a write failed.
  bool ok() const { return ok_; }

 private:
  static constexpr int kLongestLoop = 32;
  struct Fold {
    std::array<uint16_t, 2 * kLongestLoop> recent{};
    size_t count = 0;
    int period = 0;
    uint64_t folded = 0;
  };
  void write(const std::string& text);
  void end_fold(CpuId cpu);

  std::ostream* out_;
  std::array<Fold, 2> folds_{};
  bool ok_ = true;
};
