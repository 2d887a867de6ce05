// Randomized comparison of the line renderer against the pixel-by-pixel reference renderer:
// random ROMs, PROMs, tile maps, registers, sprite lists and video modes; every pixel of every
// rendered line and every collision entry and flag must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "board/board_internal.h"
#include "reference_renderer.h"

namespace {

using Rng = std::mt19937_64;

int pick(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
bool chance(Rng& rng, int one_in) { return pick(rng, 1, one_in) == 1; }

void fill_random(Rng& rng, uint8_t* data, size_t size) {
  for (size_t i = 0; i < size; i += 8) {
    const uint64_t r = rng();
    std::memcpy(data + i, &r, size - i < 8 ? size - i : 8);
  }
}

// Sprite graphics with nibble 15 (line end) and 0 (transparent) at chosen rates, so that
// sprite lines are sometimes short, sometimes run off the line's edge.
void randomize_sprite_rom(Rng& rng, Board& board, int end_one_in, int clear_one_in) {
  for (uint8_t& byte : board.sprite_rom) {
    int nibbles[2];
    for (int& n : nibbles) {
      if (chance(rng, end_one_in)) {
        n = 15;
      } else if (chance(rng, clear_one_in)) {
        n = 0;
      } else {
        n = pick(rng, 1, 14);
      }
    }
    byte = static_cast<uint8_t>(nibbles[0] << 4 | nibbles[1]);
  }
}

void randomize_roms(Rng& rng, Board& board) {
  fill_random(rng, board.tile_rom, sizeof board.tile_rom);
  if (chance(rng, 2)) {  // sparse graphics: many transparent pixels
    for (uint8_t& byte : board.tile_rom) {
      byte = static_cast<uint8_t>(byte & rng());
    }
  }
  static constexpr int kEndRates[] = {4, 16, 64, 400};
  // One draw per statement: the order of a call's arguments is the compiler's choice, and the same
  // seed must give the same scenes under every compiler.
  const int end_one_in = kEndRates[pick(rng, 0, 3)];
  const int clear_one_in = pick(rng, 2, 8);
  randomize_sprite_rom(rng, board, end_one_in, clear_one_in);
}

// Priority PROM with a chosen rate of collision outputs (bit 2 clear).
void randomize_proms(Rng& rng, Board& board) {
  fill_random(rng, board.red_prom, 256);
  fill_random(rng, board.green_prom, 256);
  fill_random(rng, board.blue_prom, 256);
  fill_random(rng, board.priority_prom, 256);
  const int collide_one_in = pick(rng, 1, 40);
  for (uint8_t& p : board.priority_prom) {
    p = static_cast<uint8_t>(chance(rng, collide_one_in) ? p & ~4 : p | 4);
  }
  build_color_lut(board);
}

void put_word(Board& board, int offset, int value) {
  board.video_ram[offset] = static_cast<uint8_t>(value & 0xFF);
  board.video_ram[offset + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void randomize_video_ram(Rng& rng, Board& board) {
  fill_random(rng, board.video_ram, sizeof board.video_ram);
  // Horizontal scrolls often near the values where the first column is split.
  if (chance(rng, 3)) {
    const int high = static_cast<int>(rng()) & 0xFE00;
    put_word(board, 0x7C0, high | pick(rng, 498, 511));
  }
  if (chance(rng, 3)) {
    const int high = static_cast<int>(rng()) & 0xFE00;
    put_word(board, 0x7F6, high | (chance(rng, 2) ? pick(rng, 0, 8) : pick(rng, 500, 511)));
  }
}

void randomize_sprite_list(Rng& rng, Board& board) {
  fill_random(rng, board.sprite_ram, sizeof board.sprite_ram);
  const int list_end = chance(rng, 4) ? pick(rng, 0, 31) : 32;
  for (int i = 0; i < 32; ++i) {
    uint8_t* e = board.sprite_ram + 16 * i;
    if (i == list_end) {
      e[0] = 0xFF;
      continue;
    }
    if (!chance(rng, 6)) {  // mostly sprites of sensible height somewhere on the screen
      const int top = pick(rng, 0, 254);
      e[0] = static_cast<uint8_t>(top);
      e[1] = static_cast<uint8_t>(std::min(255, top + pick(rng, 0, 64)));
      if (e[0] == 0xFF) {
        e[0] = 0xFE;
      }
    } else if (e[0] == 0xFF && i < list_end) {
      e[0] = 0xFE;
    }
    switch (pick(rng, 0, 3)) {  // X: anywhere, or near the clipping edges
      case 0:
        e[2] = static_cast<uint8_t>(pick(rng, 0, 12));
        e[3] = static_cast<uint8_t>(e[3] & 0xFE);
        break;
      case 1:
        e[2] = static_cast<uint8_t>(pick(rng, 0xE0, 0xFF));
        e[3] = static_cast<uint8_t>(e[3] | 1);
        break;
      default:
        break;
    }
    switch (pick(rng, 0, 3)) {  // stride
      case 0:
        e[4] = 0;
        e[5] = 0;
        break;
      case 1:
        e[4] = static_cast<uint8_t>(pick(rng, 1, 40));
        e[5] = 0;
        break;
      default:
        break;
    }
    if (chance(rng, 4)) {  // start near the direction change at bit 15
      const int base = chance(rng, 2) ? 0x7FF0 : 0x8000;
      const int start = base + pick(rng, 0, 15);
      e[6] = static_cast<uint8_t>(start & 0xFF);
      e[7] = static_cast<uint8_t>(start >> 8);
    }
  }
}

void randomize_collisions(Rng& rng, Board& board) {
  std::memset(board.background_collision, 0, sizeof board.background_collision);
  std::memset(board.sprite_collision, 0, sizeof board.sprite_collision);
  board.background_collision_flag = 0;
  board.sprite_collision_flag = 0;
  if (chance(rng, 4)) {
    for (uint8_t& e : board.sprite_collision) {
      e = chance(rng, 50) ? 1 : 0;
    }
    for (uint8_t& e : board.background_collision) {
      e = chance(rng, 20) ? 1 : 0;
    }
    board.background_collision_flag = static_cast<uint8_t>(pick(rng, 0, 1));
    board.sprite_collision_flag = static_cast<uint8_t>(pick(rng, 0, 1));
  }
}

// Copies everything the renderer reads or writes.
void copy_video_state(const Board& from, Board& to) {
  std::memcpy(to.tile_rom, from.tile_rom, sizeof to.tile_rom);
  std::memcpy(to.sprite_rom, from.sprite_rom, sizeof to.sprite_rom);
  std::memcpy(to.priority_prom, from.priority_prom, sizeof to.priority_prom);
  // The colour PROMs too, so that both boards rebuild the same colour table.
  std::memcpy(to.red_prom, from.red_prom, sizeof to.red_prom);
  std::memcpy(to.green_prom, from.green_prom, sizeof to.green_prom);
  std::memcpy(to.blue_prom, from.blue_prom, sizeof to.blue_prom);
  std::memcpy(to.color_lut, from.color_lut, sizeof to.color_lut);
  std::memcpy(to.sprite_ram, from.sprite_ram, sizeof to.sprite_ram);
  std::memcpy(to.palette_ram, from.palette_ram, sizeof to.palette_ram);
  std::memcpy(to.video_ram, from.video_ram, sizeof to.video_ram);
  std::memcpy(to.background_collision, from.background_collision, sizeof to.background_collision);
  std::memcpy(to.sprite_collision, from.sprite_collision, sizeof to.sprite_collision);
  std::memcpy(to.frame_buffer, from.frame_buffer, sizeof to.frame_buffer);
  to.background_collision_flag = from.background_collision_flag;
  to.sprite_collision_flag = from.sprite_collision_flag;
  to.video_mode = from.video_mode;
  to.current_line = from.current_line;
  to.last_rendered_line = from.last_rendered_line;
}

// Empty when both boards agree on every pixel and collision entry, else the first difference.
std::string first_difference(const Board& real, const Board& ref) {
  for (int i = 0; i < kScreenLines * kLineWidth; ++i) {
    if (real.frame_buffer[i] != ref.frame_buffer[i]) {
      return "pixel line " + std::to_string(i / kLineWidth) + " x " + std::to_string(i % kLineWidth) +
             ": " + std::to_string(real.frame_buffer[i]) + " vs " + std::to_string(ref.frame_buffer[i]);
    }
  }
  for (int i = 0; i < 1024; ++i) {
    if (real.sprite_collision[i] != ref.sprite_collision[i]) {
      return "sprite collision " + std::to_string(i / 32) + "/" + std::to_string(i % 32);
    }
  }
  for (int i = 0; i < 64; ++i) {
    if (real.background_collision[i] != ref.background_collision[i]) {
      return "background collision " + std::to_string(i);
    }
  }
  if (real.sprite_collision_flag != ref.sprite_collision_flag) {
    return "sprite collision flag";
  }
  if (real.background_collision_flag != ref.background_collision_flag) {
    return "background collision flag";
  }
  if (real.last_rendered_line != ref.last_rendered_line) {
    return "last rendered line";
  }
  return {};
}

struct BoardPair {
  std::unique_ptr<Board> real = std::make_unique<Board>();
  std::unique_ptr<Board> ref = std::make_unique<Board>();
  BoardPair() {
    real->power_on();
    ref->power_on();
  }
};

// Empty when the host's 256-pixel picture holds every other pixel of each line the reference
// rendered and no other line was written (kUnwritten), else the first difference.
constexpr uint32_t kUnwritten = 0xDEADBEEF;
std::string narrow_difference(const Board& ref, const std::vector<uint32_t>& narrow, const bool (&rendered)[kScreenLines]) {
  for (int line = 0; line < kScreenLines; ++line) {
    for (int x = 0; x < kLineWidth / 2; ++x) {
      const uint32_t want = rendered[line] ? ref.frame_buffer[line * kLineWidth + 2 * x] : kUnwritten;
      if (narrow[line * kLineWidth / 2 + x] != want) {
        return "256-pixel picture line " + std::to_string(line) + " x " + std::to_string(x) +
               (rendered[line] ? " differs from the line" : " written though the line was not rendered");
      }
    }
  }
  return {};
}

// One random board per case: some cases render single lines with render_line, the others run
// the catch-up from a random last rendered line to a random current line. Every other case the
// renderer draws a host's 256-pixel picture (the libretro core's) instead of the frame buffer:
// every other pixel of each line rendered, the same collisions, the frame buffer left as it was.
TEST(VideoRandomCompare, EveryPixelAndCollisionMatchesTheReference) {
  BoardPair boards;
  Board& real = *boards.real;
  Board& ref = *boards.ref;
  Rng rng(0x5EED1234u);
  constexpr int kCases = 3000;
  int catch_up_lines = 0;
  int narrow_lines = 0;
  std::vector<uint32_t> narrow(kScreenLines * kLineWidth / 2);
  std::vector<uint32_t> frame_before(kScreenLines * kLineWidth);
  for (int n = 0; n < kCases; ++n) {
    const bool with_narrow = n % 2 == 1;
    real.picture_256 = with_narrow ? narrow.data() : nullptr;
    std::fill(narrow.begin(), narrow.end(), kUnwritten);
    bool rendered[kScreenLines] = {};
    if (n % 250 == 0) {
      randomize_roms(rng, real);
    }
    randomize_proms(rng, real);
    randomize_video_ram(rng, real);
    randomize_sprite_list(rng, real);
    fill_random(rng, real.palette_ram, sizeof real.palette_ram);
    randomize_collisions(rng, real);
    const auto mode_bits = static_cast<unsigned>(rng() & 0x6F);
    const unsigned flip = chance(rng, 2) ? 0x80 : 0;
    const unsigned display_off = chance(rng, 8) ? 0x10 : 0;
    real.video_mode = static_cast<uint8_t>(mode_bits | flip | display_off);
    const bool catch_up = chance(rng, 10);
    if (catch_up) {
      real.last_rendered_line = pick(rng, -1, 223);
      real.current_line = chance(rng, 4) ? pick(rng, 224, 259) : pick(rng, 0, 223);
      if (n % 100 == 0) {  // a whole frame now and then
        real.last_rendered_line = -1;
        real.current_line = 223;
      }
    }
    copy_video_state(real, ref);
    if (with_narrow) std::copy(std::begin(real.frame_buffer), std::end(real.frame_buffer), frame_before.begin());

    if (catch_up) {
      catch_up_lines += std::max(0, std::min(real.current_line, 223) - real.last_rendered_line);
      for (int line = std::max(real.last_rendered_line + 1, 0); line <= std::min(real.current_line, 223); ++line) {
        rendered[line] = true;
      }
      render_to_current_line(real);
      reference::render_to_current_line(ref);
    } else {
      const int lines = pick(rng, 1, 3);
      for (int k = 0; k < lines; ++k) {
        const int line = chance(rng, 8) ? (chance(rng, 2) ? 0 : 223) : pick(rng, 0, 223);
        rendered[line] = true;
        render_line(real, line);
        reference::render_line(ref, line);
      }
    }
    if (with_narrow) {
      const std::string narrow_diff = narrow_difference(ref, narrow, rendered);
      ASSERT_TRUE(narrow_diff.empty()) << "case " << n << " video_mode " << int{real.video_mode} << ": " << narrow_diff;
      ASSERT_EQ(std::memcmp(real.frame_buffer, frame_before.data(), sizeof real.frame_buffer), 0)
          << "case " << n << ": the frame buffer was written while the 256-pixel picture was drawn";
      std::memcpy(real.frame_buffer, ref.frame_buffer, sizeof real.frame_buffer);  // the rest compared below
      for (const bool line : rendered) narrow_lines += line ? 1 : 0;
    }
    const std::string difference = first_difference(real, ref);
    ASSERT_TRUE(difference.empty()) << "case " << n << " video_mode " << int{real.video_mode}
                                    << (with_narrow ? " (the 256-pixel picture drawn)" : "") << ": " << difference;
  }
  real.picture_256 = nullptr;
  EXPECT_GT(catch_up_lines, 1000);
  EXPECT_GT(narrow_lines, 1000);
}

// The same random change made to both boards between two lines.
class TwinChanges {
 public:
  TwinChanges(Rng& rng, Board& real, Board& ref) : rng_(rng), real_(real), ref_(ref) {}

  // A few of the writes a game makes during a frame before `next_line`: palette bytes, colour
  // PROM contents with the colour table rebuilt (as a ROM set load does) or one colour table
  // entry, priority PROM bytes, scroll and page registers, tile words anywhere and in the map
  // rows the next line shows, sprite entries and the flip bit.
  void between_lines(int next_line) {
    if (chance(rng_, 2)) {
      for (int n = pick(rng_, 1, 6); n > 0; --n) {
        write(real_.palette_ram, ref_.palette_ram, pick(rng_, 0, 0x7FF), static_cast<uint8_t>(rng_()));
      }
    }
    if (chance(rng_, 12)) {
      uint8_t* proms[][2] = {{real_.red_prom, ref_.red_prom}, {real_.green_prom, ref_.green_prom},
                             {real_.blue_prom, ref_.blue_prom}};
      const int which = pick(rng_, 0, 2);
      write(proms[which][0], proms[which][1], pick(rng_, 0, 255), static_cast<uint8_t>(rng_()));
      build_color_lut(real_);
      build_color_lut(ref_);
    }
    if (chance(rng_, 12)) {
      const int entry = pick(rng_, 0, 255);
      const auto colour = static_cast<uint32_t>(rng_() & 0xFFFFFF);
      real_.color_lut[entry] = colour;
      ref_.color_lut[entry] = colour;
    }
    if (chance(rng_, 8)) {
      write(real_.priority_prom, ref_.priority_prom, pick(rng_, 0, 127), static_cast<uint8_t>(rng_() & 0xF));
    }
    if (chance(rng_, 6)) {
      static constexpr int kRegisters[] = {0x740, 0x742, 0x744, 0x746, 0x784, 0x7BA, 0x7C0, 0x7C1, 0x7F6, 0x7F7};
      write(real_.video_ram, ref_.video_ram, kRegisters[pick(rng_, 0, 9)], static_cast<uint8_t>(rng_()));
    }
    if (chance(rng_, 4)) {
      for (int n = pick(rng_, 1, 16); n > 0; --n) {
        write(real_.video_ram, ref_.video_ram, pick(rng_, 0, 0x3FFF), static_cast<uint8_t>(rng_()));
      }
    }
    if (chance(rng_, 4)) {  // the foreground map row of the next line (page 0)
      const int v = (real_.video_mode & 0x80) != 0 ? 255 - next_line : next_line;
      write(real_.video_ram, ref_.video_ram, 64 * (v >> 3) + pick(rng_, 0, 63), static_cast<uint8_t>(rng_()));
    }
    if (chance(rng_, 4)) {  // the background map row of the next line in normal mode, in one of its pages
      const int y = next_line + real_.video_ram[0x7BA];
      const int page = real_.video_ram[0x740 + 2 * (2 * ((y >> 8) & 1) + pick(rng_, 0, 1))] & 7;
      write(real_.video_ram, ref_.video_ram, page * 0x800 + 64 * ((y & 0xFF) >> 3) + pick(rng_, 0, 63),
            static_cast<uint8_t>(rng_()));
    }
    if (chance(rng_, 6)) {
      write(real_.sprite_ram, ref_.sprite_ram, 16 * pick(rng_, 0, 31) + pick(rng_, 0, 7), static_cast<uint8_t>(rng_()));
    }
    if (chance(rng_, 40)) {
      real_.video_mode ^= 0x80;
      ref_.video_mode ^= 0x80;
    }
  }

 private:
  static void write(uint8_t* real, uint8_t* ref, int offset, uint8_t value) {
    real[offset] = value;
    ref[offset] = value;
  }

  Rng& rng_;
  Board& real_;
  Board& ref_;
};

// Whole frames rendered line by line with writes between the lines: every change, palette
// and colour table ones included, shows from the next line on exactly as the reference draws it.
TEST(VideoRandomCompare, WritesBetweenLinesShowFromTheNextLine) {
  BoardPair boards;
  Board& real = *boards.real;
  Board& ref = *boards.ref;
  Rng rng(0xC0FFEE17u);
  for (int frame = 0; frame < 12; ++frame) {
    randomize_roms(rng, real);
    randomize_proms(rng, real);
    randomize_video_ram(rng, real);
    randomize_sprite_list(rng, real);
    fill_random(rng, real.palette_ram, sizeof real.palette_ram);
    randomize_collisions(rng, real);
    real.video_mode = static_cast<uint8_t>(chance(rng, 2) ? 0x80 : 0);
    copy_video_state(real, ref);
    TwinChanges changes(rng, real, ref);
    for (int line = 0; line < kScreenLines; ++line) {
      if (line > 0) {
        changes.between_lines(line);
      }
      render_line(real, line);
      reference::render_line(ref, line);
    }
    const std::string difference = first_difference(real, ref);
    ASSERT_TRUE(difference.empty()) << "frame " << frame << ": " << difference;
  }
}

}  // namespace
