// Test fixture for our own ROM sets: a board loaded with one of the archives the build made.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/release.h"

// Where the build puts our archives (build/roms).
std::filesystem::path demo_rom_path(const std::string& archive);

// Input bytes, active low, as Board::set_inputs takes them.
struct DemoInputs {
  uint8_t p1 = 0xFF;
  uint8_t p2 = 0xFF;
  uint8_t system = 0xFF;
};

struct DemoBoard {
  std::unique_ptr<Board> board;

  // Powers on a board and loads the archive as the given release; fails the test if it cannot.
  explicit DemoBoard(const std::string& archive, Release release = Release::New, uint8_t dip_a = 0xFE, uint8_t dip_b = 0xFF);

  // Runs n frames with these inputs held.
  void run(int n, DemoInputs in = {});
  // Holds a system bit (coin, start) for 3 frames, then releases it for 3 frames.
  void tap_system(uint8_t bit);
  // The work RAM byte at a main CPU address (0xC000-0xCFFF).
  uint8_t ram(uint16_t address) const;
  // The text of one foreground row as the game's font shows it (other tiles as '#').
  std::string fg_row(int row) const;
  // The colour a palette entry shows now.
  uint32_t colour_of_entry(int index) const;
  // Mean x (0-255 picture columns) of the pixels of a colour in lines first..last; -1 if none.
  double mean_x_of(uint32_t colour, int first, int last) const;
};

// Writes the displayed picture (the even columns of the frame buffer, 256 x 224) as a PNG file.
void write_frame_png(const Board& board, const std::filesystem::path& path);
