// What the debugger's graphics viewers show, drawn into plain pixel buffers (0x00RRGGBB) so a
// window, a test or a picture file can use them: tiles in a chosen palette group, the palette,
// the tile pages and both layers as maps, and the sprite list.
#pragma once

#include <cstdint>
#include <vector>

struct Board;

// Which layer's palette block a tile is drawn with.
enum class TileLayer : uint8_t { foreground, background };

// The pixels (0-7, 0 transparent) of a tile of the tile ROM, row by row.
void tile_pixels(const Board& board, unsigned code, uint8_t out[64]);
// The colour of pixel p of palette group g (0-63) of a layer's block.
uint32_t layer_colour(const Board& board, TileLayer layer, unsigned group, unsigned pixel);
// A tile in the colours of a palette group: 8 x 8 pixels into out at the given row stride.
void draw_tile(const Board& board, unsigned code, TileLayer layer, unsigned group, uint32_t* out, int stride);
// A tile page of video RAM (0-7) as its 256 x 256 map, every tile in its own palette group;
// transparent pixels get clear. pixels (when not null) takes the 0-7 values.
void draw_tile_page(const Board& board, int page, TileLayer layer, uint32_t clear, uint32_t* out,
                    uint8_t* pixels = nullptr);
// The background as the 512 x 512 plane of its four quadrants, each the page its register
// selects now, before scrolling.
void draw_background_plane(const Board& board, uint32_t clear, uint32_t* out, uint8_t* pixels = nullptr);
// The colours of the palette entries 0-0x5FF (sprites, foreground, background blocks).
void draw_palette(const Board& board, uint32_t out[0x600]);

// One entry of the sprite list as the renderer reads it.
struct SpriteView {
  int index = 0;
  int top = 0;      // the sprite covers lines top + 1 to bottom
  int bottom = 0;
  int x = 0;        // in 512ths of the line
  int bank = 0;     // sprite ROM bank 0-3
  int stride = 0;   // source bytes per row
  int start = 0;    // start address in the bank
  uint32_t drew_over = 0;      // bit j: it drew over a visible pixel of sprite j (collision table)
  uint32_t drawn_over_by = 0;  // bit j: sprite j drew over one of its visible pixels
};
// The sprites the renderer draws (up to the end marker), in list order.
std::vector<SpriteView> sprite_list(const Board& board);
