// The board test program (vtrntest.zip): on a correct board every check passes; on a board
// deliberately wired wrong in one place, the check for that place fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "../../roms-src/boardtest/result_block.h"
#include "board/board_internal.h"
#include "demo_board.h"

namespace {

// Runs the test ROM frame by frame until its state byte in work RAM reads 1, then reads one result
// byte per check. Faulty boards are made by putting wrappers in place of the main CPU's memory or
// port callbacks, by editing loaded ROM or PROM contents, or by a substitute frame loop with other
// timing. The wrappers are plain functions, so their settings are globals that outlast a test; a
// wiring that uses them must set them in its apply step.
constexpr int kFramesToFinish = 600;

Board& board_of(Z80Cpu* cpu) { return *static_cast<BusContext*>(cpu->user)->board; }

// Port writes passed on with some bits lost, as if a PPI line were not connected.
uint8_t g_port_b_mask = 0xFF;
uint8_t g_port_c_mask = 0xFF;
void port_write_with_lost_lines(Z80Cpu* cpu, uint8_t port, uint8_t value) {
  const uint8_t p = port & 0x1F;
  if (p == 0x15) value &= g_port_b_mask;
  if (p == 0x16) value &= g_port_c_mask;
  // With bit 7 clear, a write to the PPI control port sets or resets one port C bit, numbered in
  // bits 1-3. For mask 0xF9, value 0x03 names bit 1, which is lost, so the write is dropped.
  if (p == 0x17 && !(value & 0x80) && !((g_port_c_mask >> ((value >> 1) & 7)) & 1)) return;
  board_port_write(cpu, port, value);
}

// Sound commands latched without the NMI that tells the sound CPU.
void port_write_without_nmi(Z80Cpu* cpu, uint8_t port, uint8_t value) {
  Board& b = board_of(cpu);
  if ((port & 0x1F) == 0x14) {
    b.ppi_port_a = value;
    b.sound_latch = value;
    b.sound_latch_pending = true;
    b.sound_nmi_line = true;
    // This branch returns before the board's own handler, so vram_select is worked out here: port
    // C at 0x02 gives 0x03.
    b.vram_select = static_cast<uint8_t>((b.ppi_port_c & 7) ^ 0x01);
    return;
  }
  board_port_write(cpu, port, value);
}

// Video RAM reads without the access wait cycles.
uint8_t read_without_vram_wait(void* user, uint16_t address) {
  Board& b = *static_cast<BusContext*>(user)->board;
  if (address >= 0xE000 && address < 0xF000) {
    // Bits 1-2 of vram_select pick a 4 KB quarter: with 0x05, address 0xE010 reads
    // video_ram[0x2010].
    return b.video_ram[(address - 0xE000) + 0x1000 * ((b.vram_select >> 1) & 3)];
  }
  return board_memory_read(user, address);
}

// A sprite collision window that never reports anything.
uint8_t read_without_sprite_collisions(void* user, uint16_t address) {
  if (address >= 0xF800 && address < 0xFC00) return 0x7E;
  return board_memory_read(user, address);
}

// A work RAM byte that keeps its value, a sprite RAM address line stuck at 0, a palette RAM
// data line stuck at 0.
void write_with_faults(void* user, uint16_t address, uint8_t value) {
  // One handler carries all three faults, so the three wirings that install it differ only in the
  // check they look at.
  if (address == 0xCA00) return;
  // Clearing address bit 10 folds the upper half onto the lower: a write to 0xD400 lands at
  // 0xD000.
  if (address >= 0xD000 && address < 0xD800) address &= 0xFBFF;
  if (address >= 0xD800 && address < 0xE000) value &= 0xFE;
  board_memory_write(user, address, value);
}

// PPI port B that reads back nothing; DIP bank A not mirrored at port 0x0E.
uint8_t g_fault_port = 0;
// g_fault_port must be set before this is installed. Port 0x15 then reads 0xFF; another chosen
// port answers with DIP bank B.
uint8_t port_read_with_fault(Z80Cpu* cpu, uint8_t port) {
  if ((port & 0x1F) == g_fault_port) return g_fault_port == 0x15 ? 0xFF : board_of(cpu).dip_b;
  return board_port_read(cpu, port);
}

bool g_fetch_waits = true;

// One frame like Board::run_frame, with the interrupts raised on other scanlines (and, for
// g_fetch_waits false, without the fetch wait states).
void run_frame_with_interrupt_lines(Board& b, int main_line, const int (&sound_lines)[4]) {
  b.samples.clear();
  b.last_rendered_line = -1;
  for (int line = 0; line < kLinesPerFrame; ++line) {
    b.current_line = line;
    // Interrupts are raised before the line's cycles run. The main CPU goes first and the sound
    // CPU then catches up to the same target.
    if (line == main_line) b.main_cpu.irq(0xFF);
    if (std::find(std::begin(sound_lines), std::end(sound_lines), line) != std::end(sound_lines)) {
      b.sound_cpu.irq(0xFF);
    }
    // The target counts from the start of the frame, so an instruction that overruns one line
    // shortens the next instead of adding drift.
    const uint32_t target = static_cast<uint32_t>(kCyclesPerLine * (line + 1));
    while (b.main_cpu.cycles < target) {
      // The Z80's R register advances with opcode fetches, so its value is taken before the step
      // and handed on for the wait states.
      const uint8_t r_before = b.main_cpu.r;
      b.main_cpu.step();
      if (g_fetch_waits) apply_fetch_wait_states(b, r_before);
    }
    b.sound_cpu.run_until(target);
    advance_sound(b, b.sound_cpu.cycles);
    if (line < kScreenLines) render_to_current_line(b);
  }
  b.current_line = kScreenLines - 1;
  render_to_current_line(b);
  // Subtracting the frame length instead of zeroing keeps the cycles run past the last line, which
  // then count towards the next frame.
  b.main_cpu.cycles -= kCyclesPerFrame;
  b.sound_cpu.cycles -= kCyclesPerFrame;
  // The phase moves back by the same cycles, shifted because its low 32 bits hold the fraction.
  b.sample_phase -= static_cast<uint64_t>(kCyclesPerFrame) << 32;
  b.current_line = 0;
}

// A fault and the check it must trip. apply runs once, before the first frame; the interrupt lines
// take effect only when run_board_test picks the substitute loop.
struct Miswiring {
  const char* name;
  std::function<void(Board&)> apply;   // after loading
  int main_irq_line;                   // scheduler used (224 and the usual sound lines: the board's own)
  int sound_lines[4];
  int failing_check;
};

uint8_t result_of(const DemoBoard& demo, int check) { return demo.ram(static_cast<uint16_t>(BT_RESULT + check)); }

// Running out of frames is not reported here, so callers must assert that BT_STATE is 1.
void run_board_test(DemoBoard& demo, const Miswiring* wiring) {
  for (int f = 0; f < kFramesToFinish && demo.ram(BT_STATE) != 1; ++f) {
    // Only the first sound line is compared, so a wiring with other sound lines must not start
    // with 32 if that is its only change.
    if (wiring && (wiring->main_irq_line != 224 || wiring->sound_lines[0] != 32 || !g_fetch_waits)) {
      run_frame_with_interrupt_lines(*demo.board, wiring->main_irq_line, wiring->sound_lines);
    } else {
      demo.board->run_frame();
    }
  }
}

TEST(BoardTestProgram, EveryCheckPassesOnTheBoard) {
  DemoBoard demo("vtrntest.zip");
  run_board_test(demo, nullptr);
  ASSERT_EQ(demo.ram(BT_MAGIC0), BT_MAGIC_VALUE0);
  ASSERT_EQ(demo.ram(BT_MAGIC1), BT_MAGIC_VALUE1);
  ASSERT_EQ(demo.ram(BT_STATE), 1) << "the checks did not finish";
  EXPECT_EQ(demo.ram(BT_COUNT), BT_CHECKS);
  for (int check = 0; check < BT_CHECKS; ++check) {
    // The detail is a word stored low byte first, two bytes per check: check 3 has BT_DETAIL + 6
    // and + 7.
    EXPECT_EQ(result_of(demo, check), BT_RESULT_PASS)
        << "check " << check << " detail "
        << (demo.ram(static_cast<uint16_t>(BT_DETAIL + 2 * check)) |
            demo.ram(static_cast<uint16_t>(BT_DETAIL + 2 * check + 1)) << 8);
  }
  EXPECT_EQ(demo.ram(BT_PASSED), BT_CHECKS);
  EXPECT_EQ(demo.ram(BT_FAILED), 0);
  EXPECT_EQ(demo.fg_row(20).find("ALL CHECKS PASSED") != std::string::npos, true) << demo.fg_row(20);
}

class MiswiredBoard : public ::testing::TestWithParam<Miswiring> {};

TEST_P(MiswiredBoard, TheMatchingCheckFails) {
  const Miswiring& wiring = GetParam();
  DemoBoard demo("vtrntest.zip");
  // Set before apply, because one wiring's apply clears it.
  g_fetch_waits = true;
  wiring.apply(*demo.board);
  run_board_test(demo, &wiring);
  // Restored ahead of the ASSERT, which can leave the test early.
  g_fetch_waits = true;
  ASSERT_EQ(demo.ram(BT_STATE), 1) << "the checks did not finish";
  EXPECT_EQ(result_of(demo, wiring.failing_check), BT_RESULT_FAIL);
  EXPECT_GE(demo.ram(BT_FAILED), 1);
  EXPECT_EQ(demo.fg_row(20).find("CHECKS FAILED") != std::string::npos, true) << demo.fg_row(20);
}

const Miswiring kMiswirings[] = {
    {"BanksOneAndTwoSwapped",
     [](Board& b) {
       // Exchanges two 16 KB blocks; a plain sum over both would come out the same.
       std::swap_ranges(b.program_rom + 0x14000, b.program_rom + 0x18000, b.program_rom + 0x18000);
     },
     224, {32, 96, 160, 224}, BT_ROM_BANKS},
    {"FixedRomByteChanged", [](Board& b) { b.program_rom[0x7F00] ^= 0x5A; }, 224, {32, 96, 160, 224},
     BT_ROM_SUM},
    {"PriorityPromWithoutBackgroundCollisions",
     [](Board& b) {
       for (uint8_t& p : b.priority_prom) p |= 0x04;
     },
     224, {32, 96, 160, 224}, BT_BG_COLLISION},
    {"PriorityPromGroupsSwapped",
     [](Board& b) {
       // XOR trades the two groups, 0x00 becoming 0x08 and the reverse, where OR would merge them.
       for (uint8_t& p : b.priority_prom) p ^= 0x08;
     },
     224, {32, 96, 160, 224}, BT_BG_COLLISION},
    {"VideoRamQuarterLinesLost",
     [](Board& b) {
       g_port_b_mask = 0xFF;
       // 0xF9 drops port C bits 1 and 2, the pair that selects the video RAM quarter.
       g_port_c_mask = 0xF9;
       b.main_cpu.port_out = port_write_with_lost_lines;
     },
     224, {32, 96, 160, 224}, BT_VRAM_PAGING},
    {"FlipLineLost",
     [](Board& b) {
       g_port_b_mask = 0x7F;
       g_port_c_mask = 0xFF;
       b.main_cpu.port_out = port_write_with_lost_lines;
     },
     224, {32, 96, 160, 224}, BT_FLIP},
    {"DisplayOffLineLost",
     [](Board& b) {
       g_port_b_mask = 0xEF;
       g_port_c_mask = 0xFF;
       b.main_cpu.port_out = port_write_with_lost_lines;
     },
     224, {32, 96, 160, 224}, BT_DISPLAY_OFF},
    {"BankLinesLost",
     [](Board& b) {
       // 0xF3 drops port B bits 2 and 3, so 0x04 and 0x0C both arrive as 0x00.
       g_port_b_mask = 0xF3;
       g_port_c_mask = 0xFF;
       b.main_cpu.port_out = port_write_with_lost_lines;
     },
     224, {32, 96, 160, 224}, BT_ROM_BANKS},
    {"NoVideoRamWaitCycles", [](Board& b) { b.main_cpu.read = read_without_vram_wait; }, 224,
     {32, 96, 160, 224}, BT_VRAM_DELAY},
    {"SoundCommandWithoutNmi", [](Board& b) { b.main_cpu.port_out = port_write_without_nmi; }, 224,
     {32, 96, 160, 224}, BT_SOUND_HANDSHAKE},
    {"NoSpriteCollisions", [](Board& b) { b.main_cpu.read = read_without_sprite_collisions; }, 224,
     {32, 96, 160, 224}, BT_SPRITE_COLLISION},
    {"WorkRamByteStuck", [](Board& b) { b.main_cpu.write = write_with_faults; }, 224, {32, 96, 160, 224},
     BT_WORK_RAM},
    {"SpriteRamAddressLineStuck", [](Board& b) { b.main_cpu.write = write_with_faults; }, 224,
     {32, 96, 160, 224}, BT_SPRITE_RAM},
    {"PaletteRamDataLineStuck", [](Board& b) { b.main_cpu.write = write_with_faults; }, 224,
     {32, 96, 160, 224}, BT_PALETTE_RAM},
    {"PortBNotReadable",
     [](Board& b) {
       g_fault_port = 0x15;
       b.main_cpu.port_in = port_read_with_fault;
     },
     224, {32, 96, 160, 224}, BT_PPI},
    {"DipAMissingAtItsMirrorPort",
     [](Board& b) {
       // The fault shows because the fixture's default DIP banks differ, 0xFE against 0xFF.
       g_fault_port = 0x0E;
       b.main_cpu.port_in = port_read_with_fault;
     },
     224, {32, 96, 160, 224}, BT_INPUT_PORTS},
    {"NoFetchWaitStates", [](Board&) { g_fetch_waits = false; }, 224, {32, 96, 160, 224}, BT_CPU_TIMING},
    {"MainInterruptAtLine200", [](Board&) {}, 200, {32, 96, 160, 224}, BT_MAIN_IRQ},
    {"SoundInterruptsEvenlyFromLine0", [](Board&) {}, 224, {0, 65, 130, 195}, BT_SOUND_IRQ},
};

// gtest needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Wirings, MiswiredBoard, ::testing::ValuesIn(kMiswirings),
                         [](const ::testing::TestParamInfo<Miswiring>& p) { return p.param.name; });

// After the checks the program keeps watching the inputs: each of the 40 input and DIP bits
// is seen in both states once it has been toggled, and only that bit.
TEST(BoardTestProgram, SeesEveryInputAndDipBitToggle) {
  // Bank A starts at 0xFF instead of the default 0xFE, so no bit is low before the loop pulls it.
  DemoBoard demo("vtrntest.zip", Release::New, 0xFF, 0xFF);
  run_board_test(demo, nullptr);
  ASSERT_EQ(demo.ram(BT_STATE), 1);
  demo.run(2);
  ASSERT_EQ(demo.ram(BT_TOGGLED), 0);
  int toggled = 0;
  for (int byte = 0; byte < 5; ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      uint8_t v[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
      // Bytes 0-2 are the inputs and 3-4 the DIP banks. Byte 1, bit 3 makes p2 0xF7 and leaves the
      // others at 0xFF.
      v[byte] = static_cast<uint8_t>(~(1 << bit));
      demo.board->set_dip_switches(v[3], v[4]);
      demo.run(2, {v[0], v[1], v[2]});
      // Going back to all ones completes the toggle, so each pass adds exactly one to the count.
      demo.board->set_dip_switches(0xFF, 0xFF);
      demo.run(2);
      ++toggled;
      EXPECT_EQ(demo.ram(BT_TOGGLED), toggled) << "byte " << byte << " bit " << bit;
      EXPECT_TRUE(demo.ram(static_cast<uint16_t>(BT_SEEN_LOW + byte)) & (1 << bit));
    }
  }
  EXPECT_EQ(demo.ram(BT_TOGGLED), 40);
  EXPECT_NE(demo.fg_row(27).find("40 OF 40"), std::string::npos) << demo.fg_row(27);
}

}  // namespace
