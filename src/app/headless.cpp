// Headless frame loop and its report lines.
#include "app/headless.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

#include "board/board.h"
#include "session/session.h"

// The byte-wide latches are cast to unsigned because a stream would print a uint8_t as a
// character.
void write_report_line(std::ostream& out, int32_t frame, const Board& board) {
  out << "  frame " << std::dec << frame << "  main_pc=$" << std::hex << board.main_cpu.pc
      << " sound_pc=$" << board.sound_cpu.pc << " bank=" << static_cast<unsigned>(board.rom_bank)
      << " video=$" << static_cast<unsigned>(board.video_mode) << " vram=$"
      << static_cast<unsigned>(board.vram_select) << std::dec << " audio=" << board.samples.size() << "\n";
}

// Takes one CRC-32 over the 256 x 224 picture and one over the samples, feeding bytes low first so
// the values do not depend on the host's byte order.
void write_hash_line(std::ostream& out, int32_t frame, const Board& board) {
  uLong picture = crc32_z(0, nullptr, 0);
  std::array<uint8_t, 4 * 256> row{};
  for (int y = 0; y < kScreenLines; ++y) {
    const uint32_t* line = board.frame_buffer + y * kLineWidth;
    for (std::size_t x = 0; x < 256; ++x) {
      // Only even columns belong to the picture: x = 255 reads column 510. A pixel of 0x00112233
      // goes into row as 33 22 11 00.
      const uint32_t pixel = line[2 * x];
      for (std::size_t b = 0; b < 4; ++b) row[4 * x + b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
    picture = crc32_z(picture, row.data(), row.size());
  }
  uLong sound = crc32_z(0, nullptr, 0);
  for (const int16_t sample : board.samples) {
    // Going through uint16_t keeps the bit pattern: -2 becomes 0xFFFE and is hashed as FE FF.
    const auto value = static_cast<uint16_t>(sample);
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    sound = crc32_z(sound, bytes, 2);
  }
  char text[80];
  std::snprintf(text, sizeof text, "  hash %d picture=%08lx sound=%08lx samples=%zu\n", static_cast<int>(frame),
                static_cast<unsigned long>(picture), static_cast<unsigned long>(sound), board.samples.size());
  out << text;
}

int run_headless(Session& session, int32_t frames, std::ostream& out, bool hashes) {
  for (int32_t i = 1; i <= frames; ++i) {
    session.step(FrameInput{}, FrameMode::normal);
    if (hashes) write_hash_line(out, i, session.board());
    // With 130 frames this reports after frames 1, 60, 120 and 130; a single-frame run reports
    // once.
    if (i == 1 || i == frames || i % 60 == 0) write_report_line(out, i, session.board());
  }
  out.flush();
  return 0;
}

int run_headless_replay(Session& session, Recording recording, int32_t frames, std::ostream& out,
                        std::ostream& err, bool hashes) {
  std::string error;
  // Read now, because the recording is moved away in the next call.
  const uint32_t recorded_frames = recording.log.frames;
  if (!session.start_replay(std::move(recording), error)) {
    err << "Replay refused: " << error << "\n";
    return 1;
  }
  // Compared in 64 bits, which hold both types in full; the result never exceeds frames, so it
  // fits int32_t again. Asking for 600 frames of a 250-frame recording runs 250.
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(frames, recorded_frames));
  for (int32_t i = 1; i <= last; ++i) {
    const FrameOutput step = session.step(FrameInput{}, FrameMode::normal);
    if (step.result != StepResult::ran) {
      // Flushing first puts the report lines already written ahead of the error.
      out.flush();
      err << "Replay stopped: " << (step.error.empty() ? "the recording ended early" : step.error) << "\n";
      return 1;
    }
    if (hashes) write_hash_line(out, i, session.board());
    if (i == 1 || i == last || i % 60 == 0) write_report_line(out, i, session.board());
  }
  out << "  replay: " << last << " of " << recorded_frames << " recorded frames, "
      << session.replay_cursor().checks_passed << " checks matched\n";
  out.flush();
  return 0;
}
