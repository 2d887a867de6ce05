// Board power-on and reset.
#include "board/board.h"

#include <cstring>

#include "board/board_internal.h"


namespace {

// Clears the RAMs and collision state that both power-on and reset clear.
void clear_ram(Board& b) {
  std::memset(b.work_ram, 0, sizeof b.work_ram);
  std::memset(b.sound_ram, 0, sizeof b.sound_ram);
  std::memset(b.sprite_ram, 0, sizeof b.sprite_ram);
  std::memset(b.palette_ram, 0, sizeof b.palette_ram);
  std::memset(b.video_ram, 0, sizeof b.video_ram);
  std::memset(b.background_collision, 0, sizeof b.background_collision);
  std::memset(b.sprite_collision, 0, sizeof b.sprite_collision);
  b.background_collision_flag = 0;
  b.sprite_collision_flag = 0;
}

// Latches as after power-on; host_mute is left to the caller.
void reset_latches(Board& b) {
  // The inputs are active low, so 0xFF means nothing is pressed.
  b.input_p1 = 0xFF;
  b.input_p2 = 0xFF;
  b.input_system = 0xFF;
  // A reset comes through here too, so values stored with set_dip_switches last only until the
  // next one.
  b.dip_a = 0xFE;
  b.dip_b = 0xFF;
  b.rom_bank = 0;
  b.video_mode = 0;
  b.vram_select = 0;
  b.ppi_port_a = 0;
  b.ppi_port_b = 0;
  b.ppi_port_c = 0;
  b.ppi_control = 0x9B;
  b.sound_latch = 0;
  b.sound_latch_pending = false;
  // Must be cleared along with the pending flag: while it is true, write_sound_command raises no
  // NMI for a new command.
  b.sound_nmi_line = false;
  b.board_mute = false;
}

}  // namespace

void Board::power_on() {
  std::memset(&main_cpu, 0, sizeof main_cpu);
  std::memset(&sound_cpu, 0, sizeof sound_cpu);
  main_bus = BusContext{nullptr, false};
  sound_bus = BusContext{nullptr, false};

  std::memset(program_rom, 0, sizeof program_rom);
  std::memset(sound_rom, 0, sizeof sound_rom);
  std::memset(tile_rom, 0, sizeof tile_rom);
  std::memset(sprite_rom, 0, sizeof sprite_rom);
  std::memset(red_prom, 0, sizeof red_prom);
  std::memset(green_prom, 0, sizeof green_prom);
  std::memset(blue_prom, 0, sizeof blue_prom);
  std::memset(priority_prom, 0, sizeof priority_prom);

  clear_ram(*this);
  std::memset(color_lut, 0, sizeof color_lut);
  std::memset(frame_buffer, 0, sizeof frame_buffer);
  // The copies inside the caches are not cleared here, so only valid = false keeps leftover
  // contents from passing as a match.
  palette_colours.valid = false;
  foreground_map_row.valid = false;
  background_map_rows[0].valid = false;
  background_map_rows[1].valid = false;

  reset_latches(*this);
  host_mute = false;

  current_line = 0;
  last_rendered_line = -1;
  wait_state_phase = 0;

  // The first generator gets half the clock of the second, so equal periods sound an octave apart:
  // period 100 gives 625 Hz here and 1,250 Hz on psg_b.
  psg_a = Psg(kCpuClockHz / 2.0);
  psg_b = Psg(static_cast<double>(kCpuClockHz));

  samples.clear();
  // One frame holds about 799 samples; reserving once keeps the frame loop allocation-free.
  samples.reserve(1024);
  sample_phase = 0;
  // 83 + 1/3 sound-CPU cycles per sample, 32.32 fixed point, rounded down (357,913,941,333).
  sample_step = (uint64_t{kCpuClockHz} << 32) / kSampleRate;
  frame_count = 0;

  // Has to come after the setup above: reset copies sample_step into sample_phase and connects the
  // CPUs, whose pointers were zeroed.
  reset();
}

void Board::reset() {
  clear_ram(*this);
  wait_state_phase = 0;
  reset_latches(*this);
  current_line = 0;
  last_rendered_line = -1;

  main_cpu.reset();
  sound_cpu.reset();

  // Both CPUs share the same four handlers; is_sound in the context behind user selects the memory
  // and port map.
  main_bus = BusContext{this, false};
  sound_bus = BusContext{this, true};
  for (Z80Cpu* cpu : {&main_cpu, &sound_cpu}) {
    cpu->read = board_memory_read;
    cpu->write = board_memory_write;
    cpu->port_in = board_port_read;
    cpu->port_out = board_port_write;
  }
  main_cpu.user = &main_bus;
  sound_cpu.user = &sound_bus;

  psg_a.reset();
  psg_b.reset();

  samples.clear();
  sample_phase = sample_step;

  // palette_ram was just cleared, so this is color_lut[0]: zero during power_on, the PROM colour
  // on a reset after the table is built.
  const uint32_t fill = color_lut[palette_ram[0]];
  for (uint32_t& pixel : frame_buffer) pixel = fill;
}

// The bytes are stored as given and returned unchanged by the main CPU's port reads until the next
// call or reset.
void Board::set_inputs(uint8_t p1, uint8_t p2, uint8_t system) {
  input_p1 = p1;
  input_p2 = p2;
  input_system = system;
}

// The main CPU reads a at ports 0x0C and 0x0E, and b at 0x0D, 0x0F and 0x10-0x13.
void Board::set_dip_switches(uint8_t a, uint8_t b) {
  dip_a = a;
  dip_b = b;
}
