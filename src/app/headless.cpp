// Headless frame loop and its report lines.
#include "app/headless.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

#include "board/board.h"
#include "session/session.h"

void write_report_line(std::ostream& out, int32_t frame, const Board& board) {
  out << "  frame " << std::dec << frame << "  main_pc=$" << std::hex << board.main_cpu.pc
      << " sound_pc=$" << board.sound_cpu.pc << " bank=" << static_cast<unsigned>(board.rom_bank)
      << " video=$" << static_cast<unsigned>(board.video_mode) << " vram=$"
      << static_cast<unsigned>(board.vram_select) << std::dec << " audio=" << board.samples.size() << "\n";
}

int run_headless(Session& session, int32_t frames, std::ostream& out) {
  for (int32_t i = 1; i <= frames; ++i) {
    session.step(FrameInput{}, FrameMode::normal);
    if (i == 1 || i == frames || i % 60 == 0) write_report_line(out, i, session.board());
  }
  out.flush();
  return 0;
}

int run_headless_replay(Session& session, Recording recording, int32_t frames, std::ostream& out,
                        std::ostream& err) {
  std::string error;
  const uint32_t recorded_frames = recording.log.frames;
  if (!session.start_replay(std::move(recording), error)) {
    err << "Replay refused: " << error << "\n";
    return 1;
  }
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(frames, recorded_frames));
  for (int32_t i = 1; i <= last; ++i) {
    const FrameOutput step = session.step(FrameInput{}, FrameMode::normal);
    if (step.result != StepResult::ran) {
      out.flush();
      err << "Replay stopped: " << (step.error.empty() ? "the recording ended early" : step.error) << "\n";
      return 1;
    }
    if (i == 1 || i == last || i % 60 == 0) write_report_line(out, i, session.board());
  }
  out << "  replay: " << last << " of " << recorded_frames << " recorded frames, "
      << session.replay_cursor().checks_passed << " checks matched\n";
  out.flush();
  return 0;
}
