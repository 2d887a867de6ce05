// ROM images for running our Z80 test programs on the board: the assembled programs from the
// build tree plus generated graphics and PROMs with a simple, predictable picture.
//
// Graphics: tile 0 is solid pixel 4 (so empty tile maps show an opaque layer), tile 1 solid
// pixel 7, other tiles a fixed pattern. Sprite bank 0 repeats an 8-byte row: eight pixels of
// colour 1, then the end marker. Colour PROMs: red = low nibble, green = high nibble of the
// palette byte, blue 0, so every palette byte has its own colour. Priority PROM: an opaque
// sprite wins (and collides with an opaque background, group 0); otherwise a foreground tile
// with priority 1 or more; otherwise the background.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "board/board.h"

namespace test_rom {

// Folder of the assembled programs in the build tree.
inline std::filesystem::path program_dir() {
  return std::filesystem::path(VTRN_BINARY_DIR) / "tests" / "board" / "programs";
}

// Reads an assembled 32 KB program image; empty when it is missing.
inline std::vector<uint8_t> read_program(const std::string& name) {
  std::ifstream in(program_dir() / (name + ".bin"), std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Region images laid out like the board regions of the same names.
struct Images {
  std::vector<uint8_t> program_rom = std::vector<uint8_t>(0x20000, 0xFF);
  std::vector<uint8_t> sound_rom = std::vector<uint8_t>(0x10000, 0xFF);
  std::vector<uint8_t> tile_rom = std::vector<uint8_t>(0x60000, 0x00);
  std::vector<uint8_t> sprite_rom = std::vector<uint8_t>(0x20000, 0x00);
  std::vector<uint8_t> red_prom = std::vector<uint8_t>(0x100);
  std::vector<uint8_t> green_prom = std::vector<uint8_t>(0x100);
  std::vector<uint8_t> blue_prom = std::vector<uint8_t>(0x100);
  std::vector<uint8_t> priority_prom = std::vector<uint8_t>(0x100);
};

// Priority PROM output for one index (bit 0 sprite clear, bit 1 foreground clear, bits 2-3
// foreground priority, bit 4 background clear, bits 5-6 background priority).
inline uint8_t priority_decision(int index) {
  const bool sprite_clear = index & 1;
  const bool fg_clear = index & 2;
  const int fg_priority = (index >> 2) & 3;
  const bool bg_clear = index & 16;
  if (!sprite_clear) return bg_clear ? 0x04 : 0x00;  // sprite; bit 2 clear records a collision
  if (!fg_clear && fg_priority >= 1) return 0x05;
  if (!bg_clear) return 0x06;
  return fg_clear ? 0x06 : 0x05;
}

// Colour a palette byte shows with the colour PROMs above.
inline uint32_t colour_of(uint8_t palette_byte) {
  static const uint32_t level[16] = {0, 14, 31, 45, 67, 81, 98, 112, 143, 157, 174, 188, 210, 224, 241, 255};
  return (level[palette_byte & 15] << 16) | (level[palette_byte >> 4] << 8);
}

// The images of a set built from assembled programs: the main image at 0x0000, the two bank
// images at 0x10000 and 0x18000, the sound image at 0x0000 (each 32 KB).
inline Images make_images(const std::string& main, const std::string& banks01, const std::string& banks23,
                          const std::string& sound) {
  Images im;
  const auto copy = [](std::vector<uint8_t>& region, size_t offset, const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i < bytes.size() && i < 0x8000 && offset + i < region.size(); ++i) region[offset + i] = bytes[i];
  };
  copy(im.program_rom, 0x00000, read_program(main));
  if (!banks01.empty()) copy(im.program_rom, 0x10000, read_program(banks01));
  if (!banks23.empty()) copy(im.program_rom, 0x18000, read_program(banks23));
  copy(im.sound_rom, 0x0000, read_program(sound));

  for (int code = 0; code < 0x4000; ++code) {
    for (int row = 0; row < 8; ++row) {
      for (int plane = 0; plane < 3; ++plane) {
        uint8_t bits;
        if (code == 0) {
          bits = plane == 0 ? 0xFF : 0x00;  // pixel 4
        } else if (code == 1) {
          bits = 0xFF;  // pixel 7
        } else {
          bits = static_cast<uint8_t>(code * 37 + row * 11 + plane * 5);
        }
        im.tile_rom[plane * 0x20000 + code * 8 + row] = bits;
      }
    }
  }
  const uint8_t sprite_row[8] = {0x11, 0x11, 0x11, 0x11, 0xFF, 0x00, 0x00, 0x00};
  for (size_t i = 0; i < 0x8000; ++i) im.sprite_rom[i] = sprite_row[i % 8];
  for (int v = 0; v < 256; ++v) {
    im.red_prom[v] = static_cast<uint8_t>(v & 15);
    im.green_prom[v] = static_cast<uint8_t>(v >> 4);
    im.blue_prom[v] = 0;
    im.priority_prom[v] = priority_decision(v & 0x7F);
  }
  return im;
}

// Puts the images into the board the way a ROM set load does: regions replaced, colours
// rebuilt, board reset.
inline void install(Board& board, const Images& im) {
  std::memcpy(board.program_rom, im.program_rom.data(), sizeof board.program_rom);
  std::memcpy(board.sound_rom, im.sound_rom.data(), sizeof board.sound_rom);
  std::memcpy(board.tile_rom, im.tile_rom.data(), sizeof board.tile_rom);
  std::memcpy(board.sprite_rom, im.sprite_rom.data(), sizeof board.sprite_rom);
  std::memcpy(board.red_prom, im.red_prom.data(), sizeof board.red_prom);
  std::memcpy(board.green_prom, im.green_prom.data(), sizeof board.green_prom);
  std::memcpy(board.blue_prom, im.blue_prom.data(), sizeof board.blue_prom);
  std::memcpy(board.priority_prom, im.priority_prom.data(), sizeof board.priority_prom);
  build_color_lut(board);
  board.reset();
}

}  // namespace test_rom
