// Test fixture for our own ROM sets, and a small PNG writer for looking at frames.
#include "demo_board.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <vector>

#include "romset/rom_set.h"

// Gives tests a powered board with an archive loaded, and ways to drive and inspect it. Inputs are
// held for whole frames, while the readers take work RAM, tile codes, palette entries and pixels
// straight from the Board's fields, with no CPU access. The PNG writer builds the complete file in
// memory, chunk by chunk, before it opens the output.
std::filesystem::path demo_rom_path(const std::string& archive) {
  return std::filesystem::path(VTRN_BINARY_DIR) / "roms" / archive;
}

DemoBoard::DemoBoard(const std::string& archive, Release release, uint8_t dip_a, uint8_t dip_b)
    : board(std::make_unique<Board>()) {
  board->power_on();
  std::string error;
  const bool loaded = load_rom_set(*board, demo_rom_path(archive), release, error);
  // gtest's ASSERT macros cannot be used in a constructor, so after a failed load the test is
  // marked failed but carries on.
  EXPECT_TRUE(loaded) << error;
  board->set_dip_switches(dip_a, dip_b);
}

void DemoBoard::run(int n, DemoInputs in) {
  for (int i = 0; i < n; ++i) {
    board->set_inputs(in.p1, in.p2, in.system);
    board->run_frame();
  }
}

void DemoBoard::tap_system(uint8_t bit) {
  // Inputs are active low: bit 0x10 is held as 0xEF.
  run(3, {0xFF, 0xFF, static_cast<uint8_t>(0xFF & ~bit)});
  run(3);
}

uint8_t DemoBoard::ram(uint16_t address) const { return board->work_ram[(address - 0xC000) & 0xFFF]; }

std::string DemoBoard::fg_row(int row) const {
  std::string text;
  for (int col = 0; col < 32; ++col) {
    const int o = 2 * (32 * row + col);
    const int w = board->video_ram[o] | (board->video_ram[o + 1] << 8);
    const int base = w & 0xFFC0;
    // The low six bits select the character and the rest must match a font base: 0x6021 gives 0x20
    // + 0x21, 'A'.
    if (base == 0x0000 || base == 0x6000 || base == 0xE000) {
      text += static_cast<char>(0x20 + (w & 0x3F));
    } else {
      text += '#';
    }
  }
  return text;
}

uint32_t DemoBoard::colour_of_entry(int index) const {
  return board->color_lut[board->palette_ram[index & 0x7FF]];
}

double DemoBoard::mean_x_of(uint32_t colour, int first, int last) const {
  double sum = 0;
  int count = 0;
  for (int line = first; line <= last; ++line) {
    for (int x = 0; x < 256; ++x) {
      // Picture column x is frame buffer column 2x, so the mean is in picture pixels.
      if (board->frame_buffer[line * kLineWidth + 2 * x] == colour) {
        sum += x;
        ++count;
      }
    }
  }
  return count ? sum / count : -1.0;
}

namespace {

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The PNG length field counts the data alone, but the CRC covers the type and the data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

}  // namespace

void write_frame_png(const Board& board, const std::filesystem::path& path) {
  constexpr int w = 256;
  constexpr int h = kScreenLines;
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(h) * (1 + 3 * w));
  for (int y = 0; y < h; ++y) {
    // Each PNG row starts with a filter byte; 0 means unfiltered.
    raw.push_back(0);
    for (int x = 0; x < w; ++x) {
      const uint32_t c = board.frame_buffer[y * kLineWidth + 2 * x];
      raw.push_back(static_cast<uint8_t>(c >> 16));
      raw.push_back(static_cast<uint8_t>(c >> 8));
      raw.push_back(static_cast<uint8_t>(c));
    }
  }
  // Goes in as the buffer's capacity and comes back from compress2 as the bytes used, hence the
  // resize.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  ASSERT_EQ(compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 6), Z_OK);
  packed.resize(packed_size);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  put_be32(ihdr, w);
  put_be32(ihdr, h);
  // Eight bits per channel, RGB, with default compression and filter methods and no interlacing.
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", packed);
  chunk(png, "IEND", {});
  std::filesystem::create_directories(path.parent_path());
  FILE* f = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  std::fwrite(png.data(), 1, png.size(), f);
  std::fclose(f);
}
