// CPU memory and I/O maps of the board: both CPUs reach everything through these four handlers.
#include "board/board_internal.h"

namespace {

constexpr uint8_t kUnmapped = 0xFF;

// Offset into video_ram of a CPU address in 0xE000-0xEFFF, through the quarter chosen by vram_select.
uint32_t video_ram_offset(const Board& board, uint16_t address) {
  const uint32_t quarter = (board.vram_select >> 1) & 3u;
  return (address - 0xE000u) + 0x1000u * quarter;
}

uint8_t main_read(Board& board, uint16_t address) {
  if (address < 0x8000) return board.program_rom[address];
  if (address < 0xC000) return board.program_rom[0x10000u + (board.rom_bank & 3u) * 0x4000u + (address - 0x8000u)];
  if (address < 0xD000) return board.work_ram[address - 0xC000u];
  if (address < 0xD800) return board.sprite_ram[address - 0xD000u];
  if (address < 0xE000) return board.palette_ram[address - 0xD800u];
  if (address < 0xF000) {
    vram_access_delay(board);
    return board.video_ram[video_ram_offset(board, address)];
  }
  return collision_read(board, address);
}

void main_write(Board& board, uint16_t address, uint8_t value) {
  if (address < 0xC000) return;  // ROM
  if (address < 0xD000) {
    board.work_ram[address - 0xC000u] = value;
  } else if (address < 0xD800) {
    board.sprite_ram[address - 0xD000u] = value;
  } else if (address < 0xE000) {
    board.palette_ram[address - 0xD800u] = value;
  } else if (address < 0xF000) {
    vram_access_delay(board);
    const uint32_t offset = video_ram_offset(board, address);
    // The page-select registers change what earlier lines showed: draw those lines first.
    if (offset == 0x740 || offset == 0x742 || offset == 0x744 || offset == 0x746) render_to_current_line(board);
    board.video_ram[offset] = value;
  } else {
    collision_write(board, address);
  }
}

// The sound CPU's read of the command latch: acknowledges the command (every read does).
uint8_t read_sound_command(Board& board) {
  board.sound_latch_pending = false;
  board.sound_nmi_line = false;
  board.vram_select = static_cast<uint8_t>((board.ppi_port_c & 7u) ^ 0x81u);
  board.board_mute = (board.ppi_port_c & 1u) == 0;
  return board.sound_latch;
}

uint8_t sound_read(Board& board, uint16_t address) {
  if (address < 0x8000) return board.sound_rom[address];
  if (address < 0xA000) return board.sound_ram[address & 0x7FFu];
  if (address < 0xE000) return kUnmapped;
  return read_sound_command(board);
}

void sound_write(Board& board, uint16_t address, uint8_t value) {
  if (address < 0x8000) return;  // ROM
  if (address < 0xA000) {
    board.sound_ram[address & 0x7FFu] = value;
  } else if (address < 0xE000) {
    // Samples due before this write are produced with the old register values.
    advance_sound(board, board.sound_cpu.cycles);
    (address < 0xC000 ? board.psg_a : board.psg_b).write(value);
  }
}

// Stores a new port C value and derives the video RAM quarter, the handshake bit and the mute.
void update_port_c(Board& board, uint8_t value) {
  board.ppi_port_c = value;
  const uint8_t low = value & 7u;
  if (board.sound_latch_pending) {
    board.vram_select = static_cast<uint8_t>(low ^ 0x01u);
  } else {
    board.vram_select = static_cast<uint8_t>(low ^ 0x81u);
    board.sound_nmi_line = false;
  }
  board.board_mute = (value & 1u) == 0;
}

void write_sound_command(Board& board, uint8_t value) {
  board.ppi_port_a = value;
  board.sound_latch = value;
  board.sound_latch_pending = true;
  board.vram_select = static_cast<uint8_t>((board.ppi_port_c & 7u) ^ 0x01u);
  board.board_mute = (board.ppi_port_c & 1u) == 0;
  // Only the first command of a pending run raises the NMI edge.
  if (!board.sound_nmi_line) board.sound_cpu.nmi();
  board.sound_nmi_line = true;
}

void write_ppi_control(Board& board, uint8_t value) {
  if (value & 0x80u) {
    // Mode set: every port is cleared; the latched command byte survives.
    board.ppi_control = value;
    board.ppi_port_a = 0;
    board.ppi_port_b = 0;
    board.ppi_port_c = 0;
    board.rom_bank = 0;
    board.video_mode = 0;
    board.vram_select = 0x81;
    board.sound_latch_pending = false;
    board.sound_nmi_line = false;
    board.board_mute = true;
    return;
  }
  const unsigned bit = (value >> 1) & 7u;
  if (bit > 2) return;
  const uint8_t mask = static_cast<uint8_t>(1u << bit);
  const uint8_t port_c = (value & 1u) ? (board.ppi_port_c | mask) : (board.ppi_port_c & ~mask);
  update_port_c(board, static_cast<uint8_t>(port_c));
}

}  // namespace

uint8_t board_memory_read(void* user, uint16_t address) {
  const BusContext& bus = *static_cast<BusContext*>(user);
  return bus.is_sound ? sound_read(*bus.board, address) : main_read(*bus.board, address);
}

void board_memory_write(void* user, uint16_t address, uint8_t value) {
  const BusContext& bus = *static_cast<BusContext*>(user);
  if (bus.is_sound) {
    sound_write(*bus.board, address, value);
  } else {
    main_write(*bus.board, address, value);
  }
}

uint8_t board_port_read(Z80Cpu* cpu, uint8_t port) {
  const BusContext& bus = *static_cast<BusContext*>(cpu->user);
  if (bus.is_sound) return kUnmapped;
  const Board& board = *bus.board;
  const unsigned p = port & 0x1Fu;
  if (p <= 0x03) return board.input_p1;
  if (p <= 0x07) return board.input_p2;
  if (p <= 0x0B) return board.input_system;
  if (p == 0x0C || p == 0x0E) return board.dip_a;
  if (p <= 0x13) return board.dip_b;
  if (p == 0x14) return board.ppi_port_a;
  if (p == 0x15) return board.ppi_port_b;
  if (p == 0x16) return static_cast<uint8_t>((board.sound_latch_pending ? 0u : 0x80u) | (board.ppi_port_c & 7u));
  return kUnmapped;
}

void board_port_write(Z80Cpu* cpu, uint8_t port, uint8_t value) {
  const BusContext& bus = *static_cast<BusContext*>(cpu->user);
  if (bus.is_sound) return;
  Board& board = *bus.board;
  switch (port & 0x1Fu) {
    case 0x14:
      write_sound_command(board, value);
      break;
    case 0x15:
      board.ppi_port_b = value;
      board.video_mode = value;
      board.rom_bank = static_cast<uint8_t>((value >> 2) & 3u);
      break;
    case 0x16:
      update_port_c(board, static_cast<uint8_t>((board.ppi_port_c & 0xF8u) | (value & 7u)));
      break;
    case 0x17:
      write_ppi_control(board, value);
      break;
    default:
      break;
  }
}

void vram_access_delay(Board& board) {
  // Wait cycles depend on where the access falls in the video fetch pattern (period 16 cycles).
  const uint64_t t = board.main_cpu.cycles;
  const uint64_t m = (10u * t - 16u) & 31u;  // mod 32 of a possibly wrapped difference
  const uint32_t delay = static_cast<uint32_t>((37u - m) / 10u);
  board.main_cpu.cycles += delay;
}

bool Board::poke_work_ram(uint16_t address, uint8_t value, uint8_t mask) {
  if (address < 0xC000 || address > 0xCFFF) return false;
  uint8_t& cell = work_ram[address - 0xC000u];
  cell = static_cast<uint8_t>((value & mask) | (cell & ~mask));
  return true;
}
