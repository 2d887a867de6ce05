// Colour lookup table built from the three colour PROMs.
#include "board/board_internal.h"

namespace {

// Resistor-weighted intensity of the low four PROM bits.
uint32_t prom_weight(uint8_t n) {
  return 14u * (n & 1u) + 31u * ((n >> 1) & 1u) + 67u * ((n >> 2) & 1u) + 143u * ((n >> 3) & 1u);
}

}  // namespace

void build_color_lut(Board& board) {
  for (int v = 0; v < 256; ++v) {
    const uint32_t r = prom_weight(board.red_prom[v]);
    const uint32_t g = prom_weight(board.green_prom[v]);
    const uint32_t b = prom_weight(board.blue_prom[v]);
    board.color_lut[v] = (r << 16) | (g << 8) | b;
  }
}

uint32_t color_of(const Board& board, int index) {
  return board.color_lut[board.palette_ram[index & 0x7FF]];
}
