// Headless frame loop and its report lines.
#include "app/headless.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "board/board.h"
#include "board/input_log.h"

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

int run_headless_replay(Board& board, const Recording& recording, const RomSetIdentity& rom_set, int32_t frames,
                        std::ostream& out, std::ostream& err) {
  ReplayCursor cursor;
  std::string error;
  if (!cursor.start(board, recording, rom_set, error)) {
    err << "Replay refused: " << error << "\n";
    return 1;
  }
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(frames, recording.log.frames));
  for (int32_t i = 1; i <= last; ++i) {
    if (!cursor.step_frame(board, recording, error)) {
      out.flush();
      err << "Replay stopped: " << (error.empty() ? "the recording ended early" : error) << "\n";
      return 1;
    }
    if (i == 1 || i == last || i % 60 == 0) write_report_line(out, i, board);
  }
  out << "  replay: " << last << " of " << recording.log.frames << " recorded frames, " << cursor.checks_passed
      << " checks matched\n";
  out.flush();
  return 0;
}
