// Reference line renderer: one pixel at a time, each value computed from the rules alone.
#include "reference_renderer.h"

#include "board/board_internal.h"

namespace reference {

namespace {

bool flip_screen(const Board& board) { return (board.video_mode & 0x80) != 0; }

int page0_word(const Board& board, int offset) {
  return board.video_ram[offset] + 256 * board.video_ram[offset + 1];
}

int bit(int value, int n) { return (value >> n) & 1; }

// Layer value (attribute x 8 + pixel) of the tile word at video RAM offset map_offset,
// graphics column and row given.
int tile_layer_value(const Board& board, int map_offset, int column, int row) {
  const int word = board.video_ram[map_offset] + 256 * board.video_ram[map_offset + 1];
  const DecodedTile tile = decode_tile(word);
  const int byte_index = tile.code * 8 + row;
  const int p0 = bit(board.tile_rom[byte_index], 7 - column);
  const int p1 = bit(board.tile_rom[0x20000 + byte_index], 7 - column);
  const int p2 = bit(board.tile_rom[0x40000 + byte_index], 7 - column);
  // The plane at offset 0 supplies the high bit, so a tile with only that plane set shows pixel 4.
  // Bit 7 of each byte is the leftmost column.
  const int pixel = 4 * p0 + 2 * p1 + p2;
  return tile.attribute * 8 + pixel;
}

// A buffer entry is sprite x 16 + colour, so sprite 7 landing on 0x53 finds j = 5 and sets entry 7
// * 32 + 5 = 229. Colour 0 means the position was still free.
void record_sprite_hit(Board& board, int i, int old_value) {
  if ((old_value & 0xF) != 0) {
    const int j = (old_value >> 4) & 0x1F;
    board.sprite_collision[i * 32 + j] = 1;
    board.sprite_collision_flag = 1;
  }
}

}  // namespace

DecodedTile decode_tile(int w) {
  if ((w & 0x6000) == 0x4000) {
    const int a = 0x38 | (bit(w, 11) << 6) | (bit(w, 10) << 1) | bit(w, 9) | (bit(w, 12) << 2);
    return {0x2000 + (w & 0x1FF), a};
  }
  // Word bits 5-10 feed both code and attribute. Word 0xA123 gives code 0x123 + 0x800 + 0x1000 =
  // 0x1923.
  const int code = (w & 0x7FF) | (bit(w, 15) << 11) | (bit(w, 13) << 12) | (bit(w, 14) << 13);
  int a = (w >> 5) & 0xFF;
  // Codes in this range keep only attribute bits 6-7, which render_line uses as the layer
  // priority.
  if (code >= 0x1000 && code <= 0x1FFF) {
    a = (w >> 5) & 0xC0;
  }
  return {code, a};
}

int foreground_value(const Board& board, int line, int x) {
  int u = x >> 1;
  int v = line;
  if (flip_screen(board)) {
    u = 255 - (x >> 1);
    v = 255 - line;
  }
  return tile_layer_value(board, 2 * (32 * (v >> 3) + (u >> 3)), u & 7, v & 7);
}

int background_value(const Board& board, int line, int x) {
  int xs = 0;
  int ys = 0;
  int d0 = 0;
  int y = 0;
  if (!flip_screen(board)) {
    xs = page0_word(board, 0x7C0) & 0x1FF;
    ys = board.video_ram[0x7BA];
    d0 = 502 - xs;
    y = line + ys;
  } else {
    xs = page0_word(board, 0x7F6) & 0x1FF;
    ys = board.video_ram[0x784];
    d0 = xs - 1536;
    y = line + 1024 - ys;
  }
  const int d = d0 + x;
  // A right shift would differ for odd negative d: -9 must give -4, not -5. Flipped, d is negative
  // across the whole line.
  const int q = d / 2;  // C++ division rounds toward zero
  int bx = q & 0xFF;
  int by = y & 0xFF;
  const int quadrant = 2 * bit(y, 8) + bit(q, 8);
  const int page = board.video_ram[0x740 + 2 * quadrant] & 7;
  // The mirroring stays inside the page; the quadrant above comes from the unmirrored q and y.
  if (flip_screen(board)) {
    bx = 255 - bx;
    by = 255 - by;
  }
  return tile_layer_value(board, page * 0x800 + 2 * (32 * (by >> 3) + (bx >> 3)), bx & 7, by & 7);
}

void draw_sprites(Board& board, int line, uint16_t* buffer) {
  for (int x = 0; x < 512; ++x) {
    buffer[x] = 0;
  }
  const bool flip = flip_screen(board);
  for (int i = 0; i < 32; ++i) {
    const uint8_t* e = board.sprite_ram + 16 * i;
    const int top = e[0];
    const int bottom = e[1];
    if (top == 0xFF) {
      break;
    }
    int row = 0;
    if (!flip) {
      if (!(top + 1 <= line && line <= bottom)) {
        continue;
      }
      row = line - top;
    } else {
      if (!(255 - bottom <= line && line < 255 - top)) {
        continue;
      }
      row = line - (255 - bottom) + 1;
    }
    const int word23 = e[2] + 256 * e[3];
    const int x_pos = word23 & 0x1FF;
    const int bank = bit(e[3], 7) + 2 * bit(e[3], 6);
    const int stride = e[4] + 256 * e[5];
    const int start = e[6] + 256 * e[7];
    // The sum wraps at 16 bits, so stride 0xFFF8 steps back 8 bytes per row. Bit 15 selects
    // reversed reading and the low 15 bits address the bank.
    int a = (row * stride + start) & 0xFFFF;
    // The step direction is fixed for the row, while the nibble order follows bit 15 of the
    // current address and can change when a crosses 0x8000.
    const bool forward = bit(a, 15) == 0;
    int k = 0;
    bool ended = false;
    // The limit of one bank's length ends a row that has no end marker.
    for (int bytes = 0; bytes < 32768 && !ended; ++bytes) {
      const int source = board.sprite_rom[bank * 0x8000 + (a & 0x7FFF)];
      int pixels[2] = {source >> 4, source & 0xF};
      if (bit(a, 15) == 1) {
        pixels[0] = source & 0xF;
        pixels[1] = source >> 4;
      }
      for (int colour : pixels) {
        if (colour == 15) {
          ended = true;
          break;
        }
        int positions[2] = {x_pos + 14 + 2 * k, x_pos + 14 + 2 * k + 1};
        if (flip) {
          positions[0] = 524 - x_pos - 2 * k;
          positions[1] = 523 - x_pos - 2 * k;
        }
        // Colour 0 leaves earlier sprites visible and records no hit, but still advances k.
        if (colour != 0) {
          for (int pos : positions) {
            if (pos < 0 || pos > 511) {
              continue;
            }
            // The hit must be recorded before the old value is overwritten by the later sprite.
            record_sprite_hit(board, i, buffer[pos]);
            buffer[pos] = static_cast<uint16_t>(i * 16 + colour);
          }
        }
        ++k;
      }
      a = forward ? (a + 1) & 0xFFFF : (a - 1) & 0xFFFF;
    }
  }
}

void render_line(Board& board, int line) {
  uint16_t sprite_line_buffer[512];
  draw_sprites(board, line, sprite_line_buffer);
  for (int x = 0; x < 512; ++x) {
    const int s = sprite_line_buffer[x];
    const int f = foreground_value(board, line, x);
    const int g = background_value(board, line, x);
    const int index = ((s & 0xF) == 0 ? 1 : 0) + 2 * ((f & 7) == 0 ? 1 : 0) + 4 * (f >> 9) +
                      16 * ((g & 7) == 0 ? 1 : 0) + 32 * (g >> 9);
    const int p = board.priority_prom[index];
    // The PROM output alone decides the collision; bit 2 is active low.
    if (bit(p, 2) == 0) {
      const int g_group = bit(p, 3);
      board.background_collision[g_group * 32 + ((s >> 4) & 0x1F)] = 1;
      board.background_collision_flag = 1;
    }
    int palette_index = 0;
    if ((p & 3) == 0) {
      palette_index = s & 0x1FF;
    } else if ((p & 3) == 1) {
      palette_index = 0x200 + (f & 0x1FF);
    } else {
      palette_index = 0x400 + (g & 0x1FF);
    }
    board.frame_buffer[line * 512 + x] = board.color_lut[board.palette_ram[palette_index]];
  }
}

void render_to_current_line(Board& board) {
  int target = board.current_line;
  if (target < 0) {
    target = 0;
  }
  if (target > 223) {
    target = 223;
  }
  for (int line = board.last_rendered_line + 1; line <= target; ++line) {
    // These lines skip render_line, so they record no collisions either.
    if ((board.video_mode & 0x10) != 0) {
      for (int x = 0; x < 512; ++x) {
        board.frame_buffer[line * 512 + x] = board.color_lut[board.palette_ram[0]];
      }
    } else {
      reference::render_line(board, line);
    }
  }
  if (target > board.last_rendered_line) {
    board.last_rendered_line = target;
  }
}

}  // namespace reference
