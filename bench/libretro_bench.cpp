// The libretro core against the headless run on our demo game: frames through retro_run (pads
// read, picture and sound handed over) against the same frames of the session as the headless run
// steps it, and the core's serialize and unserialize. Both frame benchmarks replay the same stretch
// of the attract mode from the same state (a frame's cost depends on what is on the screen); the
// "frame" counter is the time of one frame.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "hosts/libretro/libretro_api.h"
#include "romset/rom_set.h"
#include "session/session.h"

namespace {

const std::string kBuild = VTRN_BINARY_DIR;
constexpr int kWarmUpFrames = 300;  // into the demo game's attract mode
constexpr int kFramesPerRound = 60;  // each round: the state of frame 300 loaded, then these frames

// Time per frame from a round's time.
benchmark::Counter per_frame() {
  return benchmark::Counter(kFramesPerRound, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

bool environment(unsigned command, void* data) {
  if (command == retro::kEnvSetPixelFormat) return true;
  if (command == retro::kEnvGetVariableUpdate) {
    *static_cast<bool*>(data) = false;
    return true;
  }
  return false;
}
void video(const void* data, unsigned, unsigned, size_t) { benchmark::DoNotOptimize(data); }
size_t audio(const int16_t*, size_t frames) { return frames; }
void poll() {}
int16_t input(unsigned, unsigned, unsigned, unsigned) { return 0; }

// The core loaded with the demo game, past its start-up.
struct LoadedCore {
  void* library = nullptr;
  void (*run)() = nullptr;
  size_t (*serialize_size)() = nullptr;
  bool (*serialize)(void*, size_t) = nullptr;
  bool (*unserialize)(const void*, size_t) = nullptr;

  template <typename F>
  void find(const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(library, name));
  }

  bool open() {
    library = dlopen((kBuild + "/libretro/vtrn_libretro.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    void (*set_environment)(retro_environment_t) = nullptr;
    void (*set_video)(retro_video_refresh_t) = nullptr;
    void (*set_audio)(retro_audio_sample_batch_t) = nullptr;
    void (*set_poll)(retro_input_poll_t) = nullptr;
    void (*set_input)(retro_input_state_t) = nullptr;
    bool (*load_game)(const retro_game_info*) = nullptr;
    find("retro_set_environment", set_environment);
    find("retro_set_video_refresh", set_video);
    find("retro_set_audio_sample_batch", set_audio);
    find("retro_set_input_poll", set_poll);
    find("retro_set_input_state", set_input);
    find("retro_load_game", load_game);
    find("retro_run", run);
    find("retro_serialize_size", serialize_size);
    find("retro_serialize", serialize);
    find("retro_unserialize", unserialize);
    if (!set_environment || !set_video || !set_audio || !set_poll || !set_input || !load_game || !run ||
        !serialize_size || !serialize || !unserialize) {
      return false;
    }
    set_environment(environment);
    set_video(video);
    set_audio(audio);
    set_poll(poll);
    set_input(input);
    const std::string archive = kBuild + "/roms/vtrndk.zip";
    const retro_game_info game{archive.c_str(), nullptr, 0, nullptr};
    if (!load_game(&game)) return false;
    for (int i = 0; i < kWarmUpFrames; ++i) run();
    return true;
  }
};

LoadedCore& core(benchmark::State& state) {
  static LoadedCore loaded;
  static const bool ok = loaded.open();
  if (!ok) state.SkipWithError("the core or the demo ROM set is missing from the build tree");
  return loaded;
}

void BM_HeadlessFrame(benchmark::State& state) {
  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  if (!load_rom_set(*board, kBuild + "/roms/vtrndk.zip", Release::New, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  Session session(*board, rom_set_identity(*board, Release::New));
  for (int i = 0; i < kWarmUpFrames; ++i) session.step(FrameInput{}, FrameMode::normal);
  std::vector<uint8_t> start;
  session.save_state(false, start);
  for (auto _ : state) {
    if (!session.load_state(start, error)) state.SkipWithError(error.c_str());
    for (int i = 0; i < kFramesPerRound; ++i) session.step(FrameInput{}, FrameMode::normal);
    benchmark::DoNotOptimize(board->frame_buffer[0]);
  }
  state.counters["frame"] = per_frame();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_RetroRun(benchmark::State& state) {
  LoadedCore& loaded = core(state);
  if (loaded.run == nullptr) return;
  std::vector<uint8_t> start(loaded.serialize_size());
  loaded.serialize(start.data(), start.size());
  for (auto _ : state) {
    if (!loaded.unserialize(start.data(), start.size())) state.SkipWithError("unserialize failed");
    for (int i = 0; i < kFramesPerRound; ++i) loaded.run();
  }
  loaded.unserialize(start.data(), start.size());  // the state benchmarks start from frame 300 too
  state.counters["frame"] = per_frame();
}
BENCHMARK(BM_RetroRun)->Unit(benchmark::kMicrosecond);

void BM_RetroSerialize(benchmark::State& state) {
  LoadedCore& loaded = core(state);
  if (loaded.serialize == nullptr) return;
  std::vector<uint8_t> buffer(loaded.serialize_size());
  for (auto _ : state) {
    if (!loaded.serialize(buffer.data(), buffer.size())) state.SkipWithError("serialize failed");
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["bytes"] = static_cast<double>(buffer.size());
}
BENCHMARK(BM_RetroSerialize)->Unit(benchmark::kMicrosecond);

void BM_RetroUnserialize(benchmark::State& state) {
  LoadedCore& loaded = core(state);
  if (loaded.unserialize == nullptr) return;
  std::vector<uint8_t> buffer(loaded.serialize_size());
  loaded.serialize(buffer.data(), buffer.size());
  for (auto _ : state) {
    if (!loaded.unserialize(buffer.data(), buffer.size())) state.SkipWithError("unserialize failed");
  }
}
BENCHMARK(BM_RetroUnserialize)->Unit(benchmark::kMicrosecond);

}  // namespace
