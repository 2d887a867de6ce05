// Compositing through the priority PROM (index, layer choice, sprite-background collisions)
// on both renderers, and the catch-up with its display-off lines and never-twice rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "board/board_internal.h"
#include "board/video.h"
#include "reference_renderer.h"
#include "video_fixture.h"

namespace {

using video_fixture::fill_tile;
using video_fixture::LineRenderer;
using video_fixture::make_video_board;
using video_fixture::palette_byte_at;
using video_fixture::put_sprite;
using video_fixture::put_word;
using video_fixture::SpriteEntry;

constexpr int kLine = 100;

// One pixel configuration: foreground and background attribute and pixel value everywhere,
// and an optional sprite 5 of colour 3 over pixels 114-129 of line kLine.
struct Scene {
  int fg_attribute;
  int fg_pixel;
  int bg_attribute;
  int bg_pixel;
  bool sprite;
};

// Palette bytes of the three candidates.
constexpr uint8_t kSpriteByte = 0x5E;
constexpr uint8_t kForegroundByte = 0xF0;
constexpr uint8_t kBackgroundByte = 0xB0;

// Tile word with the given attribute (bits 5-12) whose code is (attribute AND 0x3F) x 32 + low.
uint16_t word_with_attribute(int attribute, int low) { return static_cast<uint16_t>(attribute << 5 | low); }

void build_scene(Board& board, const Scene& scene) {
  const uint16_t fg_word = word_with_attribute(scene.fg_attribute, 1);
  const uint16_t bg_word = word_with_attribute(scene.bg_attribute, 2);
  fill_tile(board, fg_word & 0x7FF, scene.fg_pixel);
  fill_tile(board, bg_word & 0x7FF, scene.bg_pixel);
  for (int cell = 0; cell < 32 * 28; ++cell) {
    put_word(board, 2 * cell, fg_word);
  }
  for (int cell = 0; cell < 1024; ++cell) {
    put_word(board, 0x800 + 2 * cell, bg_word);
  }
  for (int q = 0; q < 4; ++q) {
    board.video_ram[0x740 + 2 * q] = 1;
  }
  std::memset(board.palette_ram, 0, sizeof board.palette_ram);
  board.palette_ram[0x200 + ((scene.fg_attribute * 8 + scene.fg_pixel) & 0x1FF)] = kForegroundByte;
  board.palette_ram[0x400 + ((scene.bg_attribute * 8 + scene.bg_pixel) & 0x1FF)] = kBackgroundByte;
  board.palette_ram[5 * 16 + 3] = kSpriteByte;
  board.sprite_rom[0] = 0x33;
  board.sprite_rom[8] = 0xFF;
  std::memset(board.sprite_rom + 1, 0x33, 7);
  std::memset(board.sprite_ram, 0xFE, 5 * 16);  // entries 0-4 never visible
  put_sprite(board, 5, SpriteEntry{0, 200, 100, 0, 0, 0});
  board.sprite_ram[6 * 16] = 0xFF;
  if (!scene.sprite) {
    board.sprite_ram[0] = 0xFF;
  }
}

class Compose : public ::testing::TestWithParam<LineRenderer> {
 protected:
  void render(Board& board, int line) { GetParam().render(board, line); }
};

TEST_P(Compose, PriorityIndexComesFromTheThreeLayers) {
  const struct {
    Scene scene;
    int index;
  } cases[] = {
      // index = (S clear) + 2 (F pixel 0) + 4 (F >> 9) + 16 (G pixel 0) + 32 (G >> 9)
      {{0x00, 1, 0x00, 1, true}, 0},    {{0x00, 1, 0x00, 1, false}, 1},
      {{0x00, 0, 0x00, 1, true}, 2},    {{0x40, 1, 0x00, 1, true}, 4},
      {{0xC5, 7, 0x00, 1, true}, 12},   {{0x00, 1, 0x00, 0, true}, 16},
      {{0x00, 1, 0x80, 1, true}, 64},   {{0xFF, 0, 0xFF, 0, false}, 127},
      {{0x93, 4, 0x6A, 0, false}, 1 + 8 + 16 + 32},
  };
  for (const auto& c : cases) {
    auto board = make_video_board();
    build_scene(*board, c.scene);
    std::memset(board->priority_prom, 0x06, sizeof board->priority_prom);  // background, no collision
    board->priority_prom[c.index] = 0x05;                                 // foreground
    render(*board, kLine);
    EXPECT_EQ(palette_byte_at(*board, kLine, 120), kForegroundByte) << "index " << c.index;
    EXPECT_EQ(board->background_collision_flag, 0);
  }
}

TEST_P(Compose, LowTwoPromBitsChooseTheLayer) {
  const Scene scene{0xFF, 7, 0xFF, 7, true};  // F = G = 0x7FF: entries 0x3FF and 0x5FF
  const struct {
    uint8_t prom;
    uint8_t expected;
  } cases[] = {{0x04, kSpriteByte}, {0x05, kForegroundByte}, {0x06, kBackgroundByte}, {0x07, kBackgroundByte},
               {0xF4, kSpriteByte}, {0xFD, kForegroundByte}};
  for (const auto& c : cases) {
    auto board = make_video_board();
    build_scene(*board, scene);
    std::memset(board->priority_prom, c.prom, sizeof board->priority_prom);
    render(*board, kLine);
    EXPECT_EQ(palette_byte_at(*board, kLine, 120), c.expected) << "PROM " << int{c.prom};
    EXPECT_EQ(board->palette_ram[0x3FF], kForegroundByte);
    EXPECT_EQ(board->palette_ram[0x5FF], kBackgroundByte);
  }
}

// Bit 2 clear reports a collision in group P bit 3, for the sprite index taken from S even
// where S is transparent (S = 0: sprite 0).
TEST_P(Compose, SpriteBackgroundCollisionsFollowTheProm) {
  const Scene scene{0x00, 1, 0x00, 1, true};
  const struct {
    uint8_t prom_opaque;       // PROM output where the sprite pixel is opaque (index 0)
    uint8_t prom_transparent;  // where it is transparent (index 1)
    int set[2];                // entries expected set (-1 = none)
  } cases[] = {
      {0x04, 0x06, {-1, -1}},      // no collision anywhere
      {0x00, 0x06, {5, -1}},       // sprite 5, group 0
      {0x08, 0x06, {32 + 5, -1}},  // sprite 5, group 1
      {0x04, 0x0A, {32, -1}},      // transparent pixels: sprite 0, group 1
      {0x08, 0x02, {32 + 5, 0}},
  };
  for (const auto& c : cases) {
    auto board = make_video_board();
    build_scene(*board, scene);
    board->priority_prom[0] = c.prom_opaque;
    board->priority_prom[1] = c.prom_transparent;
    render(*board, kLine);
    int expected_count = 0;
    for (const int e : c.set) {
      if (e >= 0) {
        EXPECT_EQ(board->background_collision[e], 1) << "entry " << e;
        ++expected_count;
      }
    }
    int count = 0;
    for (const uint8_t e : board->background_collision) {
      count += e;
    }
    EXPECT_EQ(count, expected_count);
    EXPECT_EQ(board->background_collision_flag, expected_count > 0 ? 1 : 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Renderers, Compose,
                         ::testing::Values(LineRenderer{"real", &::render_line},
                                           LineRenderer{"reference", &reference::render_line}),
                         [](const ::testing::TestParamInfo<LineRenderer>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The catch-up on the real renderer.
TEST(CatchUp, DisplayOffLinesAreFlatAndDrawNoSprites) {
  auto board = make_video_board();
  build_scene(*board, Scene{0x00, 1, 0x00, 1, true});
  std::memset(board->sprite_ram, 0xFE, 16);
  put_sprite(*board, 0, SpriteEntry{0, 200, 104, 0, 0, 0});  // overlaps sprite 5
  board->sprite_ram[0] = 0;
  std::memset(board->priority_prom, 0x00, sizeof board->priority_prom);  // everything collides
  board->palette_ram[0] = 0x42;
  board->video_mode = kVideoModeDisplayOff;
  board->current_line = 150;
  render_to_current_line(*board);
  EXPECT_EQ(board->last_rendered_line, 150);
  for (const int line : {0, 75, 150}) {
    for (int x = 0; x < kLineWidth; ++x) {
      ASSERT_EQ(board->frame_buffer[line * kLineWidth + x], board->color_lut[0x42]) << line << " " << x;
    }
  }
  EXPECT_EQ(board->frame_buffer[151 * kLineWidth], 0u);  // reset left the frame buffer at colour 0
  EXPECT_EQ(board->sprite_collision_flag, 0);
  EXPECT_EQ(board->background_collision_flag, 0);
  // Display on again: later lines are drawn normally.
  board->video_mode = 0;
  board->current_line = 151;
  render_to_current_line(*board);
  EXPECT_EQ(palette_byte_at(*board, 151, 120), kSpriteByte);
  EXPECT_EQ(board->sprite_collision_flag, 1);
  EXPECT_EQ(board->background_collision_flag, 1);
}

TEST(CatchUp, RendersEachLineOnceUpToTheClampedCurrentLine) {
  auto board = make_video_board();
  board->palette_ram[0x400] = 0x11;  // blank layers: every pixel shows background entry 0x400
  const struct {
    int current_line;
    uint8_t colour_byte;  // palette byte set before this call
    int last_after;
  } steps[] = {
      {10, 0x11, 10},   // lines 0-10
      {10, 0x22, 10},   // nothing new
      {5, 0x33, 10},    // behind: nothing
      {40, 0x44, 40},   // lines 11-40
      {259, 0x55, 223}, // vertical blanking: up to 223
      {259, 0x66, 223},
  };
  for (const auto& s : steps) {
    board->palette_ram[0x400] = s.colour_byte;
    board->current_line = s.current_line;
    render_to_current_line(*board);
    EXPECT_EQ(board->last_rendered_line, s.last_after) << s.current_line;
  }
  EXPECT_EQ(palette_byte_at(*board, 0, 0), 0x11);
  EXPECT_EQ(palette_byte_at(*board, 10, 511), 0x11);
  EXPECT_EQ(palette_byte_at(*board, 11, 0), 0x44);
  EXPECT_EQ(palette_byte_at(*board, 40, 0), 0x44);
  EXPECT_EQ(palette_byte_at(*board, 41, 0), 0x55);
  EXPECT_EQ(palette_byte_at(*board, 223, 511), 0x55);
  // A new frame starts over.
  board->last_rendered_line = -1;
  board->current_line = 0;
  render_to_current_line(*board);
  EXPECT_EQ(palette_byte_at(*board, 0, 0), 0x66);
  EXPECT_EQ(palette_byte_at(*board, 1, 0), 0x11);
}

TEST(CatchUp, ColorOfMasksTheIndex) {
  auto board = make_video_board();
  board->palette_ram[0x123] = 0x77;
  EXPECT_EQ(color_of(*board, 0x123), board->color_lut[0x77]);
  EXPECT_EQ(color_of(*board, 0x923), board->color_lut[0x77]);
}

}  // namespace
