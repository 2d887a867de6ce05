// The board exercise ROM set (tests/board/programs/board_*.s) packed into a ROM set archive.
#pragma once

#include <filesystem>
#include <string>

#include "board/programs/test_rom.h"
#include "support/rom_set_writer.h"

namespace board_test {

// Region images of a set made of assembled programs, in the form the archive writer takes.
inline RomSetImages archive_images(const test_rom::Images& im) {
  RomSetImages out;
  out.program_rom = im.program_rom;
  out.sound_rom = im.sound_rom;
  out.tile_rom = im.tile_rom;
  out.sprite_rom = im.sprite_rom;
  out.red_prom = im.red_prom;
  out.green_prom = im.green_prom;
  out.blue_prom = im.blue_prom;
  out.priority_prom = im.priority_prom;
  return out;
}

inline test_rom::Images exercise_images() {
  return test_rom::make_images("board_main", "board_banks01", "board_banks23", "board_sound");
}

inline test_rom::Images busy_images() { return test_rom::make_images("busy_main", "", "", "busy_sound"); }

// Writes a set as the archive of a release (the old one has its own first member name).
inline void write_archive(const std::filesystem::path& path, const test_rom::Images& im,
                          Release release = Release::New) {
  write_rom_set_zip(path, release, archive_images(im));
}

}  // namespace board_test
