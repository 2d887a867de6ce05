// Trace lines and the folding of loops: once the last 2p instructions are the same p twice over,
// further rounds of them are counted instead of written, until an instruction leaves the loop.
#include "debug/trace.h"

#include <cstdio>

#include "board/board.h"
#include "debug/disassembler.h"
#include "debug/symbols.h"

// Writes a line per instruction and folds repeating loops, with a separate Fold per CPU so that
// interleaved CPUs do not break each other's pattern. While a period is set, instruction only
// counts program counters that match; a mismatch goes through end_fold, which prints the count
// ahead of the line for the instruction that left. flush has to run at the end, or the count of a
// loop still folding is not written. A failed write leaves ok_ false for good.
void TraceSink::write(const std::string& text) {
  *out_ << text;
  if (!*out_) ok_ = false;
}

void TraceSink::end_fold(CpuId cpu) {
  Fold& fold = folds_[static_cast<size_t>(cpu)];
  if (fold.period == 0) return;
  if (fold.folded > 0) {
    char text[96];
    // The division drops an unfinished round: 7 folded instructions of a 3-instruction loop report
    // 2 rounds.
    std::snprintf(text, sizeof text, "%-5s      ... loop of %d instructions: %llu more instructions (%llu rounds)\n",
                  cpu_name(cpu), fold.period, static_cast<unsigned long long>(fold.folded),
                  static_cast<unsigned long long>(fold.folded / static_cast<uint64_t>(fold.period)));
    write(text);
  }
  // recent and count stay, so a loop that goes on after a flush is found again after one written
  // line.
  fold.period = 0;
  fold.folded = 0;
}

void TraceSink::flush() {
  end_fold(CpuId::main);
  end_fold(CpuId::sound);
  out_->flush();
  if (!*out_) ok_ = false;
}

void TraceSink::instruction(const Board& board, const SymbolTable& symbols, CpuId cpu, const uint8_t* bytes) {
  const Z80Cpu& z = cpu == CpuId::main ? board.main_cpu : board.sound_cpu;
  Fold& fold = folds_[static_cast<size_t>(cpu)];
  const size_t size = fold.recent.size();
  if (fold.period > 0) {
    // The program counter one period back predicts this one. A period is set only once count
    // reaches twice its length, so the subtraction cannot wrap.
    const uint16_t expected = fold.recent[(fold.count - static_cast<size_t>(fold.period)) % size];
    if (z.pc == expected) {
      fold.recent[fold.count % size] = z.pc;
      ++fold.count;
      ++fold.folded;
      return;
    }
    end_fold(cpu);
  }
  fold.recent[fold.count % size] = z.pc;
  ++fold.count;

  const Instruction in = disassemble(bytes, z.pc);
  char hex[16] = {};
  int used = 0;
  for (unsigned i = 0; i < in.length && i < 4; ++i) used += std::snprintf(hex + used, sizeof hex - used, "%02X ", bytes[i]);
  const std::string label = describe_address(symbols, cpu, z.pc, bank_of(board, cpu, z.pc));
  char text[256];
  std::snprintf(text, sizeof text,
                "%-5s %04X  %-12s%-22s AF=%02X%02X BC=%02X%02X DE=%02X%02X HL=%02X%02X IX=%04X IY=%04X SP=%04X "
                "cycle %u line %d%s%s\n",
                cpu_name(cpu), z.pc, hex, in.text, z.a, z.f, z.b, z.c, z.d, z.e, z.h, z.l, z.ix, z.iy, z.sp,
                static_cast<unsigned>(z.cycles), static_cast<int>(board.current_line), label.empty() ? "" : "  ; ",
                label.c_str());
  write(text);

  // A loop of p instructions shows as the same p program counters twice in a row.
  if (fold.count < 2) return;
  // Shortest period first, so a one-instruction loop is not taken for a longer one. Program
  // counters 100, 102, 100, 102 set period 2, with both rounds already written, and a following
  // 100 is the first one folded.
  for (int p = 1; p <= kLongestLoop && static_cast<size_t>(2 * p) <= fold.count; ++p) {
    bool same = true;
    for (int k = 0; k < p && same; ++k) {
      const size_t last = fold.count - 1 - static_cast<size_t>(k);
      same = fold.recent[last % size] == fold.recent[(last - static_cast<size_t>(p)) % size];
    }
    if (same) {
      fold.period = p;
      fold.folded = 0;
      return;
    }
  }
}
