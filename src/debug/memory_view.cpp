// Side-effect-free views of the two CPUs' memory maps.
#include "debug/memory_view.h"

#include "board/board.h"

namespace {

// Maps an address of either CPU onto the board's arrays for reading, writing and naming. Banked
// answers follow the board's current registers, so they hold only until rom_bank or vram_select
// changes. Video RAM goes through one shared offset: bits 1-2 of vram_select pick a 0x1000-byte
// page, so vram_select 4 and address 0xE010 give 2 * 0x1000 + 0x10 = 0x2010.
uint32_t video_offset(const Board& board, uint16_t address) {
  return (address - 0xE000u) + 0x1000u * ((board.vram_select >> 1) & 3u);
}

}  // namespace

const char* cpu_name(CpuId cpu) { return cpu == CpuId::main ? "main" : "sound"; }

uint8_t peek(const Board& board, CpuId cpu, uint16_t address) {
  if (cpu == CpuId::sound) {
    // Ranges are tested in ascending order and each test relies on the ones before it, so moving
    // one changes what it covers.
    if (address < 0x8000) return board.sound_rom[address];
    // The mask repeats the same 0x800 bytes through the whole range: 0x8801 reads the byte of
    // 0x8001.
    if (address < 0xA000) return board.sound_ram[address & 0x7FFu];
    if (address < 0xE000) return 0xFF;
    return board.sound_latch;
  }
  if (address < 0x8000) return board.program_rom[address];
  // Banks lie from 0x10000 in the ROM array, 0x4000 bytes each: bank 2 at 0x8123 reads 0x10000 +
  // 0x8000 + 0x123 = 0x18123.
  if (address < 0xC000) return board.program_rom[0x10000u + (board.rom_bank & 3u) * 0x4000u + (address - 0x8000u)];
  if (address < 0xD000) return board.work_ram[address - 0xC000u];
  if (address < 0xD800) return board.sprite_ram[address - 0xD000u];
  if (address < 0xE000) return board.palette_ram[address - 0xD800u];
  if (address < 0xF000) return board.video_ram[video_offset(board, address)];
  // Address bits 10-11 pick one of four 0x400-byte blocks; in a collision byte, 0x7E makes bits
  // 1-6 read as ones.
  switch ((address >> 10) & 3u) {
    case 0: return static_cast<uint8_t>(0x7E | (board.background_collision_flag << 7) |
                                        board.background_collision[address & 0x3F]);
    case 2: return static_cast<uint8_t>(0x7E | (board.sprite_collision_flag << 7) |
                                        board.sprite_collision[address & 0x3FF]);
    default: return 0xFF;
  }
}

bool poke(Board& board, CpuId cpu, uint16_t address, uint8_t value) {
  if (cpu == CpuId::sound) {
    if (address < 0x8000 || address >= 0xA000) return false;
    board.sound_ram[address & 0x7FFu] = value;
    return true;
  }
  // Rejecting ROM and the collision area up front lets the chain below end in a plain else for
  // video RAM.
  if (address < 0xC000 || address >= 0xF000) return false;
  if (address < 0xD000) {
    board.work_ram[address - 0xC000u] = value;
  } else if (address < 0xD800) {
    board.sprite_ram[address - 0xD000u] = value;
  } else if (address < 0xE000) {
    board.palette_ram[address - 0xD800u] = value;
  } else {
    board.video_ram[video_offset(board, address)] = value;
  }
  return true;
}

const char* region_name(const Board& board, CpuId cpu, uint16_t address) {
  if (cpu == CpuId::sound) {
    if (address < 0x8000) return "sound ROM";
    if (address < 0xA000) return "sound RAM";
    if (address < 0xC000) return "tone generator A";
    if (address < 0xE000) return "tone generator B";
    return "sound command";
  }
  static const char* const kBanks[4] = {"ROM bank 0", "ROM bank 1", "ROM bank 2", "ROM bank 3"};
  static const char* const kPages[4] = {"video RAM page 0", "video RAM page 1", "video RAM page 2",
                                        "video RAM page 3"};
  if (address < 0x8000) return "ROM";
  if (address < 0xC000) return kBanks[board.rom_bank & 3u];
  if (address < 0xD000) return "work RAM";
  if (address < 0xD800) return "sprite RAM";
  if (address < 0xE000) return "palette RAM";
  if (address < 0xF000) return kPages[(board.vram_select >> 1) & 3u];
  return "collision";
}

int bank_of(const Board& board, CpuId cpu, uint16_t address) {
  if (cpu != CpuId::main) return -1;
  if (address >= 0x8000 && address < 0xC000) return board.rom_bank & 3;
  if (address >= 0xE000 && address < 0xF000) return (board.vram_select >> 1) & 3;
  return -1;
}
