// Main CPU I/O ports: inputs, DIP switches, the PPI and the sound command handshake.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "board_harness.h"
#include "board/board_internal.h"

namespace {

using namespace board_test;

TEST(BusPorts, ReadMapWithMirrors) {
  auto board = make_board();
  Board& b = *board;
  b.set_inputs(0x11, 0x22, 0x33);
  b.set_dip_switches(0x44, 0x55);
  b.ppi_port_a = 0x66;
  b.ppi_port_b = 0x77;
  b.ppi_port_c = 0xF5;
  struct Case {
    uint8_t port;
    uint8_t expected;
  };
  const Case cases[] = {
      {0x00, 0x11}, {0x03, 0x11}, {0x04, 0x22}, {0x07, 0x22}, {0x08, 0x33}, {0x0B, 0x33},
      {0x0C, 0x44}, {0x0E, 0x44}, {0x0D, 0x55}, {0x0F, 0x55}, {0x10, 0x55}, {0x13, 0x55},
      {0x33, 0x55}, {0x2E, 0x44}, {0xE0, 0x11}, {0x14, 0x66}, {0x15, 0x77}, {0x16, 0x85},
      {0x36, 0x85}, {0x17, 0xFF}, {0x18, 0xFF}, {0x1F, 0xFF}, {0xFF, 0xFF},
  };
  for (const Case& c : cases) EXPECT_EQ(main_in(b, c.port), c.expected) << std::hex << int(c.port);
  b.sound_latch_pending = true;
  EXPECT_EQ(main_in(b, 0x16), 0x05);
}

TEST(BusPorts, SoundCpuPortsAreEmpty) {
  auto board = make_board();
  Board& b = *board;
  b.set_inputs(0, 0, 0);
  for (int port : {0x00, 0x08, 0x0C, 0x14, 0x16}) {
    EXPECT_EQ(board_port_read(&b.sound_cpu, static_cast<uint8_t>(port)), 0xFF) << port;
  }
  for (int port : {0x14, 0x15, 0x16, 0x17}) board_port_write(&b.sound_cpu, static_cast<uint8_t>(port), 0x8C);
  EXPECT_FALSE(b.sound_latch_pending);
  EXPECT_EQ(b.video_mode, 0);
  EXPECT_EQ(b.ppi_control, 0x9B);
  EXPECT_EQ(b.ppi_port_c, 0);
  EXPECT_FALSE(b.sound_cpu.status.nmi_pending);
}

TEST(BusPorts, PortBSetsVideoModeAndBank) {
  auto board = make_board();
  Board& b = *board;
  b.program_rom[0x18000] = 0x42;
  main_out(b, 0x35, 0x98);  // mirror of port 0x15: flip, display off, bank 2
  EXPECT_EQ(b.ppi_port_b, 0x98);
  EXPECT_EQ(b.video_mode, 0x98);
  EXPECT_EQ(b.rom_bank, 2);
  EXPECT_EQ(main_read(b, 0x8000), 0x42);
  main_out(b, 0x00, 0x0C);  // not a PPI port
  EXPECT_EQ(b.rom_bank, 2);
}

TEST(BusPorts, PortCKeepsHighBitsAndDerivesSelectAndMute) {
  auto board = make_board();
  Board& b = *board;
  b.ppi_port_c = 0xA8;
  main_out(b, 0x16, 0xFF);
  EXPECT_EQ(b.ppi_port_c, 0xAF);
  EXPECT_EQ(b.vram_select, 0x86);  // bit 0 inverted, quarter 3, no command pending
  EXPECT_FALSE(b.board_mute);
  main_out(b, 0x16, 0xF4);
  EXPECT_EQ(b.ppi_port_c, 0xAC);
  EXPECT_EQ(b.vram_select, 0x85);
  EXPECT_TRUE(b.board_mute);
}

TEST(BusPorts, ControlWordBitSetReset) {
  struct Case {
    uint8_t before;
    uint8_t control;
    uint8_t after;
  };
  const Case cases[] = {
      {0x00, 0x01, 0x01}, {0x01, 0x00, 0x00}, {0x00, 0x03, 0x02}, {0x07, 0x02, 0x05},
      {0x00, 0x05, 0x04}, {0x07, 0x04, 0x03}, {0x03, 0x07, 0x03}, {0x03, 0x0F, 0x03},
      {0x00, 0x7F, 0x00},
  };
  for (const Case& c : cases) {
    auto board = make_board();
    Board& b = *board;
    main_out(b, 0x16, c.before);
    const uint8_t select_before = b.vram_select;
    const bool mute_before = b.board_mute;
    main_out(b, 0x17, c.control);
    EXPECT_EQ(b.ppi_port_c, c.after) << std::hex << int(c.control);
    if (((c.control >> 1) & 7) > 2) {
      // Ignored entirely: nothing derived from port C changes either.
      EXPECT_EQ(b.vram_select, select_before);
      EXPECT_EQ(b.board_mute, mute_before);
    } else {
      EXPECT_EQ(b.vram_select, (c.after & 7) ^ 0x81) << std::hex << int(c.control);
      EXPECT_EQ(b.board_mute, (c.after & 1) == 0) << std::hex << int(c.control);
    }
  }
}

TEST(BusPorts, ModeSetClearsPortsAndMutes) {
  auto board = make_board();
  Board& b = *board;
  main_out(b, 0x16, 0x07);
  main_out(b, 0x15, 0x9C);
  main_out(b, 0x14, 0x33);
  main_out(b, 0x17, 0x80);
  EXPECT_EQ(b.ppi_control, 0x80);
  EXPECT_EQ(b.ppi_port_a, 0);
  EXPECT_EQ(b.ppi_port_b, 0);
  EXPECT_EQ(b.ppi_port_c, 0);
  EXPECT_EQ(b.rom_bank, 0);
  EXPECT_EQ(b.video_mode, 0);
  EXPECT_EQ(b.vram_select, 0x81);
  EXPECT_FALSE(b.sound_latch_pending);
  EXPECT_FALSE(b.sound_nmi_line);
  EXPECT_TRUE(b.board_mute);
  EXPECT_EQ(b.sound_latch, 0x33);
  // Sound stays off until port C bit 0 is set again.
  main_out(b, 0x17, 0x01);
  EXPECT_FALSE(b.board_mute);
}

// One row of the handshake: an event and the state after it.
struct HandshakeStep {
  const char* event;  // "cmd", "read", "portc", "bit", "mode", "reset"
  uint8_t value;
  bool pending;
  int nmis;           // NMI requests made so far
  int read_result;    // value the sound CPU read, -1 when no read
  uint8_t vram_select;
};

TEST(BusPorts, SoundCommandHandshake) {
  const HandshakeStep steps[] = {
      {"portc", 0x03, false, 0, -1, 0x82},
      {"cmd", 0x10, true, 1, -1, 0x02},
      {"cmd", 0x11, true, 1, -1, 0x02},  // overwritten, no second NMI
      {"portc", 0x05, true, 1, -1, 0x04},
      {"bit", 0x03, true, 1, -1, 0x06},
      {"read", 0, false, 1, 0x11, 0x86},
      {"read", 0, false, 1, 0x11, 0x86},  // a second read returns the same command
      {"cmd", 0x12, true, 2, -1, 0x06},
      {"mode", 0x9B, false, 2, -1, 0x81},
      {"read", 0, false, 2, 0x12, 0x81},  // the latch survives a mode set
      {"cmd", 0x13, true, 3, -1, 0x01},
      {"reset", 0, false, 0, -1, 0x00},
      {"read", 0, false, 0, 0x00, 0x81},
  };
  auto board = make_board();
  Board& b = *board;
  int nmis = 0;
  for (const HandshakeStep& s : steps) {
    const std::string event = s.event;
    int read_result = -1;
    if (event == "cmd") {
      main_out(b, 0x14, s.value);
    } else if (event == "read") {
      read_result = sound_read(b, static_cast<uint16_t>(0xE000 + 0x1FFF * (nmis & 1)));
    } else if (event == "portc") {
      main_out(b, 0x16, s.value);
    } else if (event == "bit") {
      main_out(b, 0x17, s.value);
    } else if (event == "mode") {
      main_out(b, 0x17, s.value);
    } else if (event == "reset") {
      b.reset();
      nmis = 0;
    }
    // Count NMI edges the way the CPU sees them: a request is taken once, then cleared.
    if (b.sound_cpu.status.nmi_pending) {
      ++nmis;
      b.sound_cpu.status.nmi_pending = false;
    }
    EXPECT_EQ(b.sound_latch_pending, s.pending) << event << " " << int(s.value);
    EXPECT_EQ(b.sound_nmi_line, s.pending) << event << " " << int(s.value);
    EXPECT_EQ(nmis, s.nmis) << event << " " << int(s.value);
    EXPECT_EQ(read_result, s.read_result) << event << " " << int(s.value);
    EXPECT_EQ(b.vram_select, s.vram_select) << event << " " << int(s.value);
    EXPECT_EQ(main_in(b, 0x16) & 0x80, s.pending ? 0 : 0x80) << event;
  }
}

TEST(BusPorts, CommandWriteMuteFollowsPortC) {
  auto board = make_board();
  Board& b = *board;
  main_out(b, 0x14, 0x01);
  EXPECT_TRUE(b.board_mute);  // port C bit 0 is 0 after reset
  EXPECT_EQ(b.ppi_port_a, 0x01);
  sound_read(b, 0xF000);
  main_out(b, 0x16, 0x01);
  main_out(b, 0x34, 0x02);  // mirror of port 0x14
  EXPECT_FALSE(b.board_mute);
  EXPECT_EQ(b.sound_latch, 0x02);
  EXPECT_EQ(b.vram_select, 0x00);
}

}  // namespace
