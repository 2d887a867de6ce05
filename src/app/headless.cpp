// Headless frame loop and its report lines.
#include "app/headless.h"

#include <ostream>

#include "board/board.h"

void write_report_line(std::ostream& out, int32_t frame, const Board& board) {
  out << "  frame " << std::dec << frame << "  main_pc=$" << std::hex << board.main_cpu.pc
      << " sound_pc=$" << board.sound_cpu.pc << " bank=" << static_cast<unsigned>(board.rom_bank)
      << " video=$" << static_cast<unsigned>(board.video_mode) << " vram=$"
      << static_cast<unsigned>(board.vram_select) << std::dec << " audio=" << board.samples.size() << "\n";
}

int run_headless(Board& board, int32_t frames, std::ostream& out) {
  for (int32_t i = 1; i <= frames; ++i) {
    board.run_frame();
    if (i == 1 || i == frames || i % 60 == 0) write_report_line(out, i, board);
  }
  out.flush();
  return 0;
}
