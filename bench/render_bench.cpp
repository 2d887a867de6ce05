// Rendering speed: whole 224-line frames of a busy scene (both tile layers with scrolling,
// 32 sprites 16 pixels wide on every line). Reports frames per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "board/board_internal.h"

namespace {

// Deterministic pseudo-random bytes for the scene.
struct SceneRandom {
  uint32_t state = 0x12345678u;
  uint8_t next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<uint8_t>(state >> 24);
  }
};

constexpr int kSpriteRowBytes = 9;  // 8 bytes = 16 pixels, then a byte whose high nibble ends the line

std::unique_ptr<Board> make_busy_scene() {
  auto board = std::make_unique<Board>();
  board->power_on();
  SceneRandom rnd;
  for (uint8_t& b : board->tile_rom) b = rnd.next();
  // Tile maps drawn from 512 different tile words, about what one screen of a game uses.
  uint16_t tile_words[512];
  // Low byte first, one draw per statement (the operands of | may be evaluated in either order).
  for (uint16_t& w : tile_words) {
    const unsigned low = rnd.next();
    w = static_cast<uint16_t>(low | rnd.next() << 8);
  }
  for (int offset = 0; offset < 0x4000; offset += 2) {
    const unsigned low = rnd.next();
    const uint16_t w = tile_words[(low | rnd.next() << 8) % 512];
    board->video_ram[offset] = static_cast<uint8_t>(w & 0xFF);
    board->video_ram[offset + 1] = static_cast<uint8_t>(w >> 8);
  }
  for (uint8_t& b : board->palette_ram) b = rnd.next();
  for (int v = 0; v < 256; ++v) {
    board->red_prom[v] = rnd.next();
    board->green_prom[v] = rnd.next();
    board->blue_prom[v] = rnd.next();
  }
  // Priority: an opaque sprite in front, then the foreground, then the background; a sprite
  // over an opaque background reports a collision in the background's priority group.
  for (int index = 0; index < 128; ++index) {
    const bool sprite_clear = index & 1;
    const bool fg_clear = index & 2;
    const bool bg_clear = index & 16;
    int p = 4;
    if (!sprite_clear) {
      p |= 0;
    } else if (!fg_clear) {
      p |= 1;
    } else {
      p |= 2;
    }
    if (!sprite_clear && !bg_clear) {
      p = (p & ~4) | ((index >> 5) & 1) << 3;
    }
    board->priority_prom[index] = static_cast<uint8_t>(p);
  }
  build_color_lut(*board);

  // Page selects for the four background quadrants.
  for (int q = 0; q < 4; ++q) board->video_ram[0x740 + 2 * q] = static_cast<uint8_t>(q + 1);

  // Sprite graphics: 256 rows of 16 pixels (colours 1-14, a few transparent) per sprite image.
  for (int row = 0; row < 256; ++row) {
    for (int k = 0; k < kSpriteRowBytes; ++k) {
      for (int bank = 0; bank < 4; ++bank) {
        uint8_t byte = 0xFF;
        if (k < 8) {
          const int hi = 1 + rnd.next() % 14;
          const int lo = (rnd.next() & 7) == 0 ? 0 : 1 + rnd.next() % 14;
          byte = static_cast<uint8_t>(hi << 4 | lo);
        }
        board->sprite_rom[bank * 0x8000 + row * kSpriteRowBytes + k] = byte;
      }
    }
  }
  for (int i = 0; i < 32; ++i) {
    uint8_t* e = board->sprite_ram + 16 * i;
    const int x = (i * 15) % 480;
    e[0] = 0;
    e[1] = 255;
    e[2] = static_cast<uint8_t>(x & 0xFF);
    e[3] = static_cast<uint8_t>((x >> 8) | ((i & 3) << 6));
    e[4] = kSpriteRowBytes;
    e[5] = 0;
    e[6] = 0;
    e[7] = 0;
  }
  return board;
}

void BM_RenderBusyFrame(benchmark::State& state) {
  auto board = make_busy_scene();
  int scroll = 0;
  for (auto _ : state) {
    ++scroll;
    board->video_ram[0x7C0] = static_cast<uint8_t>(scroll & 0xFF);
    board->video_ram[0x7C1] = static_cast<uint8_t>((scroll >> 8) & 1);
    board->video_ram[0x7BA] = static_cast<uint8_t>(scroll / 3);
    board->last_rendered_line = -1;
    board->current_line = kScreenLines - 1;
    render_to_current_line(*board);
    benchmark::DoNotOptimize(board->frame_buffer[(scroll % kScreenLines) * kLineWidth]);
  }
  state.counters["frames_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderBusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
