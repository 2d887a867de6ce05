// The two ROM set releases of the game, their fifteen-member table and the set loader.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "board/save_state.h"
#include "board/release.h"

struct Board;

// The first program member of a release, the one member the two releases name differently.
constexpr const char* first_program_member(Release release) {
  return release == Release::Old ? "vk_main0_o.bin" : "vk_main0_n.bin";
}

// The board ROM regions a member can be loaded into.
enum class RomRegion : uint8_t { program, sound, tile, sprite, red, green, blue, priority };

// One member of a set: the name asked of the archive, its exact size and where it goes.
struct RomMember {
  const char* name;
  uint32_t size;
  RomRegion region;
  uint32_t offset;
};

constexpr int kRomMemberCount = 15;

// The fifteen members of a release in load order.
constexpr std::array<RomMember, kRomMemberCount> rom_set_members(Release release) {
  return {{
      {first_program_member(release), 0x8000, RomRegion::program, 0x00000},
      {"vk_main1.bin", 0x8000, RomRegion::program, 0x10000},
      {"vk_main2.bin", 0x8000, RomRegion::program, 0x18000},
      {"vk_snd0.bin", 0x8000, RomRegion::sound, 0x0000},
      {"vk_tile0.bin", 0x20000, RomRegion::tile, 0x00000},
      {"vk_tile1.bin", 0x20000, RomRegion::tile, 0x20000},
      {"vk_tile2.bin", 0x20000, RomRegion::tile, 0x40000},
      {"vk_spr0.bin", 0x8000, RomRegion::sprite, 0x00000},
      {"vk_spr1.bin", 0x8000, RomRegion::sprite, 0x08000},
      {"vk_spr2.bin", 0x8000, RomRegion::sprite, 0x10000},
      {"vk_spr3.bin", 0x8000, RomRegion::sprite, 0x18000},
      {"vk_red.prm", 0x100, RomRegion::red, 0},
      {"vk_grn.prm", 0x100, RomRegion::green, 0},
      {"vk_blu.prm", 0x100, RomRegion::blue, 0},
      {"vk_pri.prm", 0x100, RomRegion::priority, 0},
  }};
}

// Loads the set of the given release from the archive into the board, rebuilds the colour table and
// resets the board. On failure returns false with a one-line message; the board is then unchanged.
bool load_rom_set(Board& board, const std::filesystem::path& archive_path, Release release, std::string& error);

// Loads the archive as release; when that fails and try_other is set (an archive named without a
// release), as the other release. On success release is the one loaded; on failure false with the
// message (both messages when both were tried) and the board unchanged.
bool load_rom_set_choosing(Board& board, const std::filesystem::path& archive_path, Release& release,
                           bool try_other, std::string& error);

// The identity of the set loaded into the board as the given release (what save states record):
// the release and the CRC-32 of every member as it lies in the board's ROM regions.
RomSetIdentity rom_set_identity(const Board& board, Release release);
