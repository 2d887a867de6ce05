// The emulated Orvane System 2 board: one record holding every chip, memory and latch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "board/psg.h"
#include "cpu/z80.h"

struct Board;

// The user value each CPU hands to the board's bus handlers.
struct BusContext {
  Board* board;
  bool is_sound;
};

// ---- the board's clocks, picture and sound ----

// Both CPUs run at 4 MHz; the frame is 260 lines of 256 main-CPU cycles.
constexpr uint32_t kCpuClockHz = 4'000'000;
constexpr int kCyclesPerLine = 256;
constexpr int kLinesPerFrame = 260;
constexpr uint32_t kCyclesPerFrame = kCyclesPerLine * kLinesPerFrame;  // 66,560
// One frame lasts 16,640,000 ns: 60.096 frames per second.
constexpr int64_t kFramePeriodNs = int64_t{kCyclesPerFrame} * 1'000'000'000 / kCpuClockHz;
constexpr double kFrameRate = static_cast<double>(kCpuClockHz) / kCyclesPerFrame;
static_assert(kFramePeriodNs * kCpuClockHz == int64_t{kCyclesPerFrame} * 1'000'000'000, "a whole number of ns");

// The frame buffer holds the 224 visible lines at 512 pixels each; the picture is every other
// pixel of the 512-wide line (the even columns), 256 x 224.
constexpr int kScreenLines = 224;
constexpr int kLineWidth = 512;
constexpr int kPictureWidth = kLineWidth / 2;
constexpr int kPictureHeight = kScreenLines;

// The sound: mono samples at 48,000 Hz, about 799 a frame.
constexpr int kSampleRate = 48'000;

// The colours of the palette slots the renderer shows (0-0x5FF), kept with copies of the
// palette RAM and colour table they were made from. The renderer compares the copies before
// every line and remakes the colours of whatever changed, so the cache never needs to be told.
struct PaletteColours {
  uint32_t colour[0x600];
  uint8_t palette_copy[0x600];
  uint32_t lut_copy[256];
  bool valid;
};

// One tile map row decoded for a tile layer (tile code and layer entry base per column), kept
// with a copy of the 64 bytes of tile words it was decoded from. A layer fetch decodes the
// row it needs again whenever those bytes differ, so it never needs to be told either.
struct DecodedMapRow {
  uint8_t words[64];
  uint16_t code[32];
  uint16_t base[32];
  bool valid;
};

// The board's running state: CPUs, RAM, latches, tone generators, clocks. Plain data that copies
// by assignment (a run-ahead or a rewind step is a copy of this part); its two CPUs point at the
// bus contexts of the board that holds it, so a copy goes back into the same board.
struct BoardState {
  Z80Cpu main_cpu;
  Z80Cpu sound_cpu;
  BusContext main_bus;
  BusContext sound_bus;
  uint8_t work_ram[0x1000];
  uint8_t sound_ram[0x800];
  uint8_t sprite_ram[0x800];
  uint8_t palette_ram[0x800];
  uint8_t video_ram[0x4000];
  uint8_t background_collision[64];
  uint8_t sprite_collision[1024];
  uint8_t background_collision_flag;
  uint8_t sprite_collision_flag;
  uint8_t input_p1;
  uint8_t input_p2;
  uint8_t input_system;
  uint8_t dip_a;
  uint8_t dip_b;
  uint8_t rom_bank;
  uint8_t video_mode;
  uint8_t vram_select;
  uint8_t ppi_port_a;
  uint8_t ppi_port_b;
  uint8_t ppi_port_c;
  uint8_t ppi_control;
  uint8_t sound_latch;
  bool sound_latch_pending;
  bool sound_nmi_line;
  bool board_mute;
  bool host_mute;
  int32_t current_line;
  int32_t last_rendered_line;
  int32_t wait_state_phase;
  Psg psg_a;
  Psg psg_b;
  uint64_t sample_phase;
  uint64_t sample_step;
  uint64_t frame_count;  // frames run since power-on (resets do not restart it)
};

// The whole board: its running state, what loading put there and never changes (ROM images and
// the colour table made from the PROMs), what a frame puts out (the picture, the samples) and
// the renderer's caches.
struct Board : BoardState {
  uint8_t program_rom[0x20000];
  uint8_t sound_rom[0x10000];
  uint8_t tile_rom[0x60000];
  uint8_t sprite_rom[0x20000];
  uint8_t red_prom[0x100];
  uint8_t green_prom[0x100];
  uint8_t blue_prom[0x100];
  uint8_t priority_prom[0x100];
  uint32_t color_lut[256];
  uint32_t frame_buffer[kScreenLines * kLineWidth];
  std::vector<int16_t> samples;  // the last frame's sound, mono at kSampleRate
  // Set by a host that hands the picture on at its own width: rendering then puts each line's
  // kPictureWidth picture pixels (every other pixel of the line) there instead of into frame_buffer,
  // which keeps what it held. Null: frame_buffer. Not board state.
  uint32_t* picture_256 = nullptr;
  PaletteColours palette_colours;  // the renderer's caches (not board state)
  DecodedMapRow foreground_map_row;
  DecodedMapRow background_map_rows[2];  // by quadrant column

  // Full initialisation: clears everything, ROMs included, then resets.
  void power_on();
  // The reset button: clears RAM and latches, restarts both CPUs; keeps ROMs, colours and host_mute.
  void reset();
  // Runs one video frame of 260 scanlines (both CPUs, interrupts, sound, rendering).
  void run_frame();
  // Stores the three active-low input bytes (player 1, player 2, system).
  void set_inputs(uint8_t p1, uint8_t p2, uint8_t system);
  // Stores the two DIP-switch bytes.
  void set_dip_switches(uint8_t a, uint8_t b);
  // Masked write into work RAM for cheats; false when the address is outside 0xC000-0xCFFF.
  bool poke_work_ram(uint16_t address, uint8_t value, uint8_t mask);
  // The running state alone, to copy out and back in (a state taken from this same board).
  BoardState& state() { return *this; }
  const BoardState& state() const { return *this; }
};

static_assert(std::is_trivially_copyable_v<BoardState>, "a board state copies by assignment");

// Fills color_lut from the three colour PROMs (a loader calls it once the PROMs are in place).
void build_color_lut(Board& board);
