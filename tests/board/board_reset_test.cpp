// Power-on and reset state of the board record.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>

#include "board/board_internal.h"

namespace {

// Checks what power_on and reset leave in a Board, and how build_color_lut turns PROM nibbles into
// pixels. The first test dirties the record so that its zeros must come from power_on itself. The
// second changes state after power_on and separates what reset restores from what it keeps.
TEST(BoardReset, PowerOnClearsRomsAndSetsLatches) {
  auto board = std::make_unique<Board>();
  // Junk in everything before the sample buffer (the running state, ROMs, colours, picture).
  const auto bytes_before_samples = static_cast<std::size_t>(reinterpret_cast<const uint8_t*>(&board->samples) -
                                                             reinterpret_cast<const uint8_t*>(board.get()));
  // The fill stops at samples because that member is a container, and junk over its internals
  // would break its destructor. A new member that owns memory must also stay out of this range.
  std::memset(static_cast<void*>(board.get()), 0xA5, bytes_before_samples);
  board->power_on();
  EXPECT_EQ(board->program_rom[0x1234], 0);
  EXPECT_EQ(board->tile_rom[0x5FFFF], 0);
  EXPECT_EQ(board->priority_prom[0xFF], 0);
  EXPECT_EQ(board->color_lut[7], 0u);
  EXPECT_EQ(board->frame_buffer[100], 0u);
  EXPECT_EQ(board->input_p1, 0xFF);
  EXPECT_EQ(board->input_system, 0xFF);
  EXPECT_EQ(board->dip_a, 0xFE);
  EXPECT_EQ(board->dip_b, 0xFF);
  EXPECT_EQ(board->ppi_control, 0x9B);
  // Set directly, not derived from port C: writing 0 to that port would give 0x81 here and turn
  // board_mute on.
  EXPECT_EQ(board->vram_select, 0x00);
  EXPECT_FALSE(board->board_mute);
  EXPECT_FALSE(board->host_mute);
  EXPECT_EQ(board->last_rendered_line, -1);
  EXPECT_EQ(board->sample_step, 357913941333ULL);
  EXPECT_EQ(board->sample_phase, board->sample_step);
  EXPECT_DOUBLE_EQ(board->psg_a.clock_hz, 2000000.0);
  EXPECT_DOUBLE_EQ(board->psg_b.clock_hz, 4000000.0);
  EXPECT_EQ(board->psg_b.noise_shift, 0x8000);
}

TEST(BoardReset, ResetKeepsRomsColoursAndHostMuteAndBindsBuses) {
  auto board = std::make_unique<Board>();
  board->power_on();
  board->program_rom[0] = 0x3E;
  board->red_prom[0] = 0x0F;
  build_color_lut(*board);
  board->work_ram[5] = 9;
  board->dip_a = 0x12;
  board->dip_b = 0x34;
  board->host_mute = true;
  board->board_mute = true;
  board->wait_state_phase = 3;
  board->main_cpu.pc = 0x1234;
  board->samples.push_back(5);

  board->reset();

  EXPECT_EQ(board->program_rom[0], 0x3E);
  EXPECT_EQ(board->color_lut[0], 0xFF0000u);
  // Only PROM entry 0 holds red, so red in the first and last pixels shows that reset repaints
  // from table entry 0.
  EXPECT_EQ(board->frame_buffer[0], 0xFF0000u);
  EXPECT_EQ(board->frame_buffer[kScreenLines * kLineWidth - 1], 0xFF0000u);
  EXPECT_EQ(board->work_ram[5], 0);
  EXPECT_EQ(board->dip_a, 0xFE);
  EXPECT_EQ(board->dip_b, 0xFF);
  EXPECT_TRUE(board->host_mute);
  EXPECT_FALSE(board->board_mute);
  EXPECT_EQ(board->wait_state_phase, 0);
  EXPECT_EQ(board->main_cpu.pc, 0);
  EXPECT_EQ(board->main_cpu.sp, 0xFFFF);
  EXPECT_TRUE(board->samples.empty());
  EXPECT_EQ(board->main_cpu.user, &board->main_bus);
  EXPECT_EQ(board->sound_cpu.user, &board->sound_bus);
  // The bus records point back into this same Board, so a copied record would still reach the old
  // one until its pointers were bound again.
  EXPECT_EQ(board->main_bus.board, board.get());
  EXPECT_FALSE(board->main_bus.is_sound);
  EXPECT_TRUE(board->sound_bus.is_sound);
  EXPECT_EQ(board->main_cpu.read, &board_memory_read);
  EXPECT_EQ(board->sound_cpu.port_out, &board_port_write);
}

TEST(BoardColors, LutUsesTheSixteenIntensities) {
  auto board = std::make_unique<Board>();
  board->power_on();
  // Each bit adds a fixed weight: 14, 31, 67 and 143, together 255. For example, 5 gives 14 + 67 =
  // 81.
  const uint32_t expected[16] = {0, 14, 31, 45, 67, 81, 98, 112, 143, 157, 174, 188, 210, 224, 241, 255};
  for (int n = 0; n < 16; ++n) {
    // High nibble set too: only the low four bits count.
    board->red_prom[n] = static_cast<uint8_t>(0xF0 | n);
    board->green_prom[n] = static_cast<uint8_t>(15 - n);
    board->blue_prom[n] = static_cast<uint8_t>(n);
  }
  build_color_lut(*board);
  for (int n = 0; n < 16; ++n) {
    EXPECT_EQ(board->color_lut[n], (expected[n] << 16) | (expected[15 - n] << 8) | expected[n]) << n;
  }
}

}  // namespace
