// Writes complete ROM set archives of either release with our own generated content.
//
// Typical use in a test that runs its own Z80 program:
//
//   RomSetImages images = generated_rom_images();   // or RomSetImages{} for all-0xFF regions
//   images.program_rom = my_main_program;           // laid out like Board::program_rom
//   images.sound_rom = my_sound_program;            // up to 0x8000 bytes
//   write_rom_set_zip(dir / "vtrndk.zip", Release::New, images);
//
// Each image is laid out exactly like the board region of the same name. An image shorter than
// its region is padded with 0xFF, so a short program needs no padding by the caller. Every member
// is cut from its image at the offset of the member table (for example "vk_main1.bin" is
// program_rom 0x10000-0x17FFF and "vk_tile2.bin" is tile_rom 0x40000-0x5FFFF).
#pragma once

#include "board/release.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "romset/rom_set.h"
#include "support/zip_writer.h"

// Region images of one ROM set (sizes up to those of the board regions).
struct RomSetImages {
  std::vector<uint8_t> program_rom;    // up to 0x20000; 0x08000-0x0FFFF is never packed
  std::vector<uint8_t> sound_rom;      // up to 0x8000 packed (0x8000-0xFFFF is never packed)
  std::vector<uint8_t> tile_rom;       // up to 0x60000: three planes of 0x20000
  std::vector<uint8_t> sprite_rom;     // up to 0x20000: four pieces of 0x8000
  std::vector<uint8_t> red_prom;       // up to 0x100 each
  std::vector<uint8_t> green_prom;
  std::vector<uint8_t> blue_prom;
  std::vector<uint8_t> priority_prom;
};

// Full-size images of deterministic pseudo-random bytes (different seeds give different sets).
RomSetImages generated_rom_images(uint32_t seed = 1);

// Ways to deviate from a plain valid archive.
struct RomSetZipOptions {
  bool deflate = true;                          // DEFLATE every member, else store them
  bool upper_case_names = false;                // "VK_MAIN1.BIN" instead of "vk_main1.bin"
  std::string folder_prefix;                    // e.g. "roms/" in front of every member name
  std::set<std::string> omit;                   // member names (as in the table) left out
  std::map<std::string, std::string> rename;    // table name -> name written instead
  std::map<std::string, std::size_t> resize;    // table name -> size written (cut, or padded with 0)
  std::vector<ZipMemberInput> extra_members;     // appended after the fifteen members
};

// The bytes of one member cut from its image (0xFF past the end of a short image).
std::vector<uint8_t> rom_member_bytes(const RomSetImages& images, const RomMember& member);
// The fifteen members of a release as archive members, in load order, with the options applied.
std::vector<ZipMemberInput> rom_set_zip_members(Release release, const RomSetImages& images,
                                               const RomSetZipOptions& options = {});
// Writes the archive of a release (the old one: "vk_main0_o.bin" instead of "vk_main0_n.bin").
void write_rom_set_zip(const std::filesystem::path& path, Release release,
                       const RomSetImages& images = generated_rom_images(),
                       const RomSetZipOptions& options = {});
