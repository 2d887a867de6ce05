// The main CPU's view of the collision tables at 0xF000-0xFFFF: four 1 KB windows that read
// entries with their summary flag, and clear entries or flags on any write. Every access that
// depends on the lines drawn so far first renders up to the scanline being executed.
#include <cstdint>

#include "board/board_internal.h"

namespace {

enum CollisionWindow { kBackgroundEntries = 0, kBackgroundFlag = 1, kSpriteEntries = 2, kSpriteFlag = 3 };

CollisionWindow window_of(uint16_t address) {
  return static_cast<CollisionWindow>((address >> 10) & 3);
}

}  // namespace

uint8_t collision_read(Board& board, uint16_t address) {
  switch (window_of(address)) {
    case kBackgroundEntries:
      render_to_current_line(board);
      return static_cast<uint8_t>(0x7E | (board.background_collision_flag << 7) |
                                  board.background_collision[address & 0x3F]);
    case kSpriteEntries:
      render_to_current_line(board);
      return static_cast<uint8_t>(0x7E | (board.sprite_collision_flag << 7) |
                                  board.sprite_collision[address & 0x3FF]);
    case kBackgroundFlag:
    case kSpriteFlag:
      break;
  }
  return 0xFF;
}

void collision_write(Board& board, uint16_t address) {
  render_to_current_line(board);
  switch (window_of(address)) {
    case kBackgroundEntries:
      board.background_collision[address & 0x3F] = 0;
      break;
    case kBackgroundFlag:
      board.background_collision_flag = 0;
      break;
    case kSpriteEntries:
      board.sprite_collision[address & 0x3FF] = 0;
      break;
    case kSpriteFlag:
      board.sprite_collision_flag = 0;
      break;
  }
}
