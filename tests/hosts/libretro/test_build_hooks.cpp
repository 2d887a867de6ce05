// The core's test build (vtrn_test_libretro) for the netplay check of tests/hosts/libretro/retroarch_test.sh:
// the core itself plus two steps after each frame, switched on by its environment.
//  - VTRN_TEST_STATE_LOG=FILE: every 30th frame, a line "FRAME CRC" (the board's frame count and the
//    CRC-32 of the state retro_serialize gives) appended to FILE. A frame run again after a
//    rollback adds another line; its last line is the one that counts.
//  - VTRN_TEST_DESYNC_FRAME=N: right after frame N, a work RAM byte the demo game never uses (C300)
//    is flipped, so this side's states no longer match its netplay peer's. A rollback to before
//    frame N and the frame run again flips it again from the unflipped state: still one flip.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "hosts/libretro/core.h"

namespace {

constexpr uint64_t kLogEvery = 30;
constexpr std::size_t kUnusedWorkRamByte = 0x300;  // C300

// The variable's text, or null when it is unset or empty.
const char* variable(const char* name) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? text : nullptr;
}

void log_state(Core& core, const char* path) {
  std::vector<uint8_t> state(core.serialize_size());
  if (state.empty() || !core.serialize(state.data(), state.size())) return;
  const uLong crc = crc32_z(crc32_z(0, nullptr, 0), state.data(), state.size());
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fprintf(file, "%llu %08lx\n", static_cast<unsigned long long>(core.frames_run()),
                 static_cast<unsigned long>(crc));
    std::fclose(file);
  }
}

void flip_if_due(Core& core, const char* frame_text) {
  char* end = nullptr;
  const unsigned long long frame = std::strtoull(frame_text, &end, 10);
  if (*end != '\0' || core.frames_run() != frame) return;
  auto* work_ram = static_cast<uint8_t*>(core.memory_data(retro::kMemorySystemRam));
  if (work_ram != nullptr) work_ram[kUnusedWorkRamByte] ^= 0xFF;
}

}  // namespace

void after_frame_in_test_build(Core& core) {
  if (!core.loaded()) return;
  if (const char* frame = variable("VTRN_TEST_DESYNC_FRAME")) flip_if_due(core, frame);
  if (core.frames_run() % kLogEvery != 0) return;
  if (const char* path = variable("VTRN_TEST_STATE_LOG")) log_state(core, path);
}
