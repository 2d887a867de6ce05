// libFuzzer target: loads arbitrary bytes as a save state (raw, or the compressed file form when
// they carry its magic) into a powered-on board, then runs a frame from whatever was accepted.
// Bytes with the input recording magic go to the recording reader and a short replay instead.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "board/board.h"
#include "board/save_state.h"
#include "session/session.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Board> board = [] {
    auto b = std::make_unique<Board>();
    b->power_on();
    return b;
  }();
  std::span<const uint8_t> bytes(data, size);
  if (size >= 8 && std::memcmp(data, "VTRNRPLY", 8) == 0) {
    Recording recording;
    std::string replay_error;
    if (!parse_recording(bytes, recording, replay_error)) return 0;
    Session session(*board, recording.rom_set);
    if (!session.start_replay(std::move(recording), replay_error)) return 0;
    for (int i = 0; i < 20 && session.step(FrameInput{}, FrameMode::normal).result == StepResult::ran; ++i) {
    }
    return 0;
  }
  std::vector<uint8_t> unpacked;
  std::string error;
  if (size >= 8 && std::memcmp(data, "VTRNSAVZ", 8) == 0) {
    if (!decompress_state(bytes, unpacked, error)) return 0;
    bytes = unpacked;
  }
  // The ROM set check is tested elsewhere; take the state's own identity so fuzzing reaches the fields.
  StateHeader header;
  if (!read_state_header(bytes, header, error)) return 0;
  if (!load_state(*board, header.rom_set, bytes, error)) return 0;
  board->run_frame();
  return 0;
}
