// Headless frame loop and its report lines.
#include "hosts/cli/headless.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/playback/recording_file.h"
#include "board/board.h"
#include "debug/debugger.h"
#include "platform/utf8_path.h"
#include "session/session.h"
#include "ui/playback/state_files.h"

// Steps a Session frame by frame, with default input or from a recording, and prints text lines
// about the board. Both run loops step first, then print from session.board(), then give the
// recording a chance to be written, so a line shows the board as that frame left it. Recording
// starts before the first step, in a replay after start_replay has succeeded, and is stopped
// before the final save, whose result goes into the exit code. Report and hash lines go to out;
// messages go to the error stream, which in a plain run falls back to out.
void write_report_values(std::ostream& out, int32_t frame, uint16_t main_pc, uint16_t sound_pc, uint8_t bank,
                         uint8_t video, uint8_t vram, std::size_t samples) {
  // std::hex stays in force until changed, so the frame number sets std::dec itself and the sample
  // count switches back to it. The casts keep the uint8_t values from being printed as characters.
  // The bank is hexadecimal too, though it has no "$": bank 10 prints as "bank=a".
  out << "  frame " << std::dec << frame << "  main_pc=$" << std::hex << main_pc << " sound_pc=$" << sound_pc
      << " bank=" << static_cast<unsigned>(bank) << " video=$" << static_cast<unsigned>(video) << " vram=$"
      << static_cast<unsigned>(vram) << std::dec << " audio=" << samples << "\n";
}

void write_report_line(std::ostream& out, int32_t frame, const Board& board) {
  write_report_values(out, frame, board.main_cpu.pc, board.sound_cpu.pc, board.rom_bank, board.video_mode,
                      board.vram_select, board.samples.size());
}

void write_hash_line(std::ostream& out, int32_t frame, const Board& board) {
  // A null buffer makes zlib return the starting value of a CRC, which the rows are then chained
  // onto.
  uLong picture = crc32_z(0, nullptr, 0);
  std::array<uint8_t, 4 * kPictureWidth> row{};
  for (int y = 0; y < kPictureHeight; ++y) {
    const uint32_t* line = board.frame_buffer + y * kLineWidth;
    for (std::size_t x = 0; x < kPictureWidth; ++x) {
      // Only every second pixel of a buffer line is hashed: x = 0, 1, 2 read entries 0, 2, 4.
      const uint32_t pixel = line[2 * x];
      // The bytes are taken out by shifting, lowest first, so the hash does not depend on the
      // host's byte order: 0x00112233 is hashed as 33 22 11 00.
      for (std::size_t b = 0; b < 4; ++b) row[4 * x + b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
    picture = crc32_z(picture, row.data(), row.size());
  }
  uLong sound = crc32_z(0, nullptr, 0);
  for (const int16_t sample : board.samples) {
    // Made unsigned before the shift, so a negative sample splits into its two's complement bytes:
    // -2 becomes 0xFFFE, hashed as FE FF.
    const auto value = static_cast<uint16_t>(sample);
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    sound = crc32_z(sound, bytes, 2);
  }
  char text[80];
  std::snprintf(text, sizeof text, "  hash %d picture=%08lx sound=%08lx samples=%zu\n", static_cast<int>(frame),
                static_cast<unsigned long>(picture), static_cast<unsigned long>(sound), board.samples.size());
  out << text;
}

namespace {

// Writes the recording when a write is due (or at the end); false once a write failed.
bool save_recording(Session& session, RecordingFile* record, bool at_end, std::ostream& err) {
  // Having no recording to write counts as success, so it cannot turn the exit code into 1.
  if (record == nullptr || !record->is_open()) return true;
  std::string message;
  const RecordingSaveResult result =
      at_end ? record->save_now(session.recorded(), message) : record->save_if_due(session.recorded(), message);
  const bool failed = result == RecordingSaveResult::failed || result == RecordingSaveResult::still_failing;
  // During the run only the first result of a failing series (failed) is reported; still_failing
  // stays quiet, or the same message could come after every frame. At the end either one is
  // reported.
  if (result == RecordingSaveResult::failed || (at_end && failed)) err << "Recording not saved: " << message << "\n";
  if (result == RecordingSaveResult::saved_again) err << "Recording saved again: " << message << "\n";
  if (at_end && !failed) {
    err << "Recording saved: " << utf8_of(record->path()) << " (" << record->frames_saved() << " frames)\n";
  }
  err.flush();
  return !failed;
}

}  // namespace

int run_headless(Session& session, int32_t frames, std::ostream& out, RecordingFile* record, std::ostream* err,
                 bool hashes, Debugger* debugger) {
  std::ostream& errors = err != nullptr ? *err : out;
  if (record != nullptr) session.start_recording();
  bool saved = true;
  for (int32_t i = 1; i <= frames; ++i) {
    session.step(FrameInput{}, FrameMode::normal);
    if (debugger != nullptr) {
      const std::string printed = debugger->take_printed();
      if (!printed.empty()) errors << printed << std::flush;
    }
    if (hashes) write_hash_line(out, i, session.board());
    // A run of 130 frames reports frames 1, 60, 120 and 130. The conditions are joined in one
    // test, so a last frame that is also a multiple of 60 gets one line.
    if (i == 1 || i == frames || i % 60 == 0) write_report_line(out, i, session.board());
    // The result is dropped on purpose: a failed write may succeed later, and the save after the
    // loop decides the exit code.
    save_recording(session, record, false, errors);
  }
  out.flush();
  if (record != nullptr) {
    session.stop_recording();
    saved = save_recording(session, record, true, errors);
  }
  return saved ? 0 : 1;
}

int run_headless_replay(Session& session, Recording recording, int32_t frames, std::ostream& out,
                        std::ostream& err, RecordingFile* record, bool hashes) {
  std::string error;
  // Read before the recording is moved into the session; afterwards the local object can no longer
  // be relied on.
  const uint32_t recorded_frames = recording.log.frames;
  if (!session.start_replay(std::move(recording), error)) {
    err << "Replay refused: " << error << "\n";
    return 1;
  }
  // Recorded from where the replay starts (its start state, or power-on).
  if (record != nullptr) session.start_recording();
  // Compared as 64-bit values, so a recorded length above the int32_t range does not turn
  // negative. The result is at most frames and fits again: 600 asked of 450 recorded gives 450.
  const int32_t last = static_cast<int32_t>(std::min<int64_t>(frames, recorded_frames));
  for (int32_t i = 1; i <= last; ++i) {
    const FrameOutput step = session.step(FrameInput{}, FrameMode::normal);
    if (step.result != StepResult::ran) {
      out.flush();
      err << "Replay stopped: " << (step.error.empty() ? "the recording ended early" : step.error) << "\n";
      // The frames replayed so far are still saved, but the exit code is 1 however that save turns
      // out.
      if (record != nullptr) {
        session.stop_recording();
        save_recording(session, record, true, err);
      }
      return 1;
    }
    if (hashes) write_hash_line(out, i, session.board());
    if (i == 1 || i == last || i % 60 == 0) write_report_line(out, i, session.board());
    save_recording(session, record, false, err);
  }
  out << "  replay: " << last << " of " << recorded_frames << " recorded frames, "
      << session.replay_cursor().checks_passed << " checks matched\n";
  out.flush();
  if (record == nullptr) return 0;
  session.stop_recording();
  return save_recording(session, record, true, err) ? 0 : 1;
}

bool write_final_state(const Session& session, const std::filesystem::path& path, std::ostream& out,
                       std::ostream& err) {
  std::vector<uint8_t> state;
  session.save_state(false, state);
  std::string error;
  if (!write_state_file(path, state, error)) {
    err << "State not saved: " << error << "\n";
    return false;
  }
  char text[80];
  // The size and CRC are those of the same bytes that were handed to write_state_file, not of the
  // file read back.
  std::snprintf(text, sizeof text, "  state: %zu bytes, crc %08x\n", state.size(),
                static_cast<unsigned>(crc32_of(state.data(), state.size())));
  out << text;
  out.flush();
  return true;
}
