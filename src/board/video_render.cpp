// Line rendering: sprites, both tile layers and the priority PROM decision into the frame
// buffer, plus the catch-up that renders the lines the scheduler has reached.
#include <algorithm>
#include <cstdint>

#include "board/board.h"
#include "board/video.h"

namespace {

// Sets the sprite-background collision entries marked in `hits` (bit g x 32 + i).
void record_background_hits(Board& board, uint64_t hits) {
  if (hits == 0) {
    return;
  }
  for (int bit = 0; bit < 64; ++bit) {
    if ((hits >> bit) & 1u) {
      board.background_collision[bit] = 1;
    }
  }
  board.background_collision_flag = 1;
}

void fill_line(Board& board, int line, uint32_t colour) {
  uint32_t* out = board.frame_buffer + line * kLineWidth;
  std::fill(out, out + kLineWidth, colour);
}

}  // namespace

void render_line(Board& board, int line) {
  if (line < 0 || line >= kScreenLines) {
    return;
  }
  const bool flip = (board.video_mode & kVideoModeFlip) != 0;

  uint16_t sprite_line_buffer[kLineWidth];
  draw_sprite_line(board, line, flip, sprite_line_buffer);

  LayerRow foreground;
  fetch_foreground_row(board, line, flip, foreground);
  LayerRow background;
  int q_first = 0;
  const int d0 = fetch_background_row(board, line, flip, background, q_first);

  // Each pixel combines three palette index candidates in one 64-bit word: the sprite's in
  // bits 0-15, the foreground's in bits 16-31 and the background's in bits 32-63 (twice), so
  // that the PROM's low two bits times 16 is the shift that selects the layer.
  const uint8_t* prom = board.priority_prom;
  const uint8_t* palette = board.palette_ram;
  const uint32_t* lut = board.color_lut;
  uint32_t* out = board.frame_buffer + line * kLineWidth;
  uint64_t background_hits = 0;
  for (int x = 0; x < kLineWidth; ++x) {
    const unsigned s = sprite_line_buffer[x];
    const int m = x >> 1;
    const int d = d0 + x;
    const int g = ((d - (d >> 31)) >> 1) - q_first;  // (d0 + x) / 2 rounded toward zero
    const unsigned index = foreground.priority_bits[m] | background.priority_bits[g] |
                           static_cast<unsigned>((s & 0xFu) == 0);
    const unsigned p = prom[index];
    background_hits |= static_cast<uint64_t>((p & 4u) == 0) << (((p >> 3) & 1u) * 32u + ((s >> 4) & 0x1Fu));
    const uint64_t lanes = s | foreground.lanes[m] | background.lanes[g];
    const unsigned palette_index = static_cast<unsigned>(lanes >> ((p & 3u) * 16u)) & 0x7FFu;
    out[x] = lut[palette[palette_index]];
  }
  record_background_hits(board, background_hits);
}

void render_to_current_line(Board& board) {
  const int target = std::clamp(board.current_line, 0, kScreenLines - 1);
  for (int line = std::max(board.last_rendered_line + 1, 0); line <= target; ++line) {
    if (board.video_mode & kVideoModeDisplayOff) {
      fill_line(board, line, color_of(board, 0));
    } else {
      render_line(board, line);
    }
  }
  board.last_rendered_line = std::max(board.last_rendered_line, target);
}
