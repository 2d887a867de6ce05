// Software scaler speed: one presented frame (picture taken from the frame buffer, scaled,
// scanlines, packed into a 32-bit XRGB surface) per iteration, for the sizes and filters a
// player picks. Measure a Release build.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/presentation/picture.h"

namespace {

struct Scene {
  std::vector<uint32_t> frame_buffer = std::vector<uint32_t>(224 * 512);
  std::unique_ptr<Picture> picture = std::make_unique<Picture>();
  ScaleTables tables;
  std::vector<uint8_t> surface;
  int pitch = 0;

  Scene(int width, int height) {
    uint32_t state = 0x2468ACE1u;
    for (uint32_t& p : frame_buffer) {
      state = state * 1664525u + 1013904223u;
      p = state >> 8;
    }
    pitch = width * 4;
    surface.assign(static_cast<size_t>(pitch) * height, 0);
  }
};

// Arguments: scale, filter (0 nearest, 1 bilinear), scanline (0, 25, 50).
void BM_ScaleFrame(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const Filter filter = state.range(1) == 1 ? Filter::Bilinear : Filter::Nearest;
  const int scanline = static_cast<int>(state.range(2));
  const PictureRect rect{0, 0, kPictureWidth * scale, kPictureHeight * scale};
  Scene scene(rect.w, rect.h);
  const PixelLayout xrgb{4, 0, 0, 0, 16, 8, 0};
  for (auto _ : state) {
    extract_picture(scene.frame_buffer.data(), *scene.picture);
    draw_scaled_picture(*scene.picture, scene.tables, filter, scanline, rect, xrgb, scene.surface.data(),
                        scene.pitch);
    benchmark::DoNotOptimize(scene.surface.data());
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ScaleFrame)
    ->ArgNames({"scale", "filter", "scanline"})
    ->Args({2, 0, 0})
    ->Args({2, 1, 25})
    ->Args({3, 1, 50})
    ->Args({4, 0, 0})
    ->Args({4, 1, 50})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
