// A slow line renderer written pixel by pixel straight from the board's video rules, used to
// check the real renderer. Nothing is cached: every pixel fetches and decodes its own tiles.
#pragma once

#include <cstdint>
#include "board/board_internal.h"

struct Board;

namespace reference {

// Tile code and attribute of a tile word.
struct DecodedTile {
  int code;
  int attribute;
};
DecodedTile decode_tile(int word);

// 11-bit layer values (attribute x 8 + pixel) of the two tile layers at pixel x of line.
int foreground_value(const Board& board, int line, int x);
int background_value(const Board& board, int line, int x);

// Fills the 512-entry sprite line buffer of line, recording sprite-sprite collisions.
void draw_sprites(Board& board, int line, uint16_t* sprite_line_buffer);

// Renders one line (sprites, layers, priority PROM, collisions) into the frame buffer.
void render_line(Board& board, int line);

// The catch-up: renders every line not yet rendered up to current_line clamped to 0-223.
void render_to_current_line(Board& board);

}  // namespace reference
