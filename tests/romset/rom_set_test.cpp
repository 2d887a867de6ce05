// Loading both releases from archives written by the test ROM set writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "board/board.h"
#include "romset/rom_set.h"
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"

namespace {

// Board keeps its ROM images inside the object, so it is created on the heap rather than on a
// test's stack. Power-on comes first, so that each load starts from an initialised board.
std::unique_ptr<Board> powered_board() {
  auto board = std::make_unique<Board>();
  board->power_on();
  return board;
}

// Compares only the first count bytes, so expected may be longer but must not be shorter:
// std::equal is given no end for it.
bool same_bytes(const uint8_t* data, const std::vector<uint8_t>& expected, std::size_t count) {
  return std::equal(data, data + count, expected.begin());
}

// Used for the parts of a ROM region that no member fills, which must read as 0xFF.
bool all_ff(const uint8_t* data, std::size_t count) {
  return std::all_of(data, data + count, [](uint8_t b) { return b == 0xFF; });
}

// The tables are compared by text, not by pointer. The first member is what tells the releases
// apart when loading, so its position and both names are fixed here.
TEST(RomSetTable, ReleasesDifferOnlyInTheFirstMember) {
  const auto fresh = rom_set_members(Release::New);
  const auto old = rom_set_members(Release::Old);
  EXPECT_STREQ(fresh[0].name, "vk_main0_n.bin");
  EXPECT_STREQ(old[0].name, "vk_main0_o.bin");
  // Starts at 1 because member 0 is the one that differs.
  for (int i = 1; i < kRomMemberCount; ++i) EXPECT_STREQ(fresh[i].name, old[i].name);
  EXPECT_STREQ(release_archive_name(Release::New), "vtrndk.zip");
  EXPECT_STREQ(release_archive_name(Release::Old), "vtrnkod.zip");
  EXPECT_STREQ(release_set_name(Release::Old), "Korean Japan Old Ver.");
}

TEST(RomSetLoad, BothReleasesLoadEveryRegionAtItsOffset) {
  TempDir dir;
  // Both rounds write the same set.zip but use different seeds and a new board, so nothing from
  // the first release can stand in for the second.
  for (const Release release : {Release::New, Release::Old}) {
    const bool old_set = release == Release::Old;
    SCOPED_TRACE(old_set ? "old" : "new");
    const RomSetImages images = generated_rom_images(old_set ? 7 : 3);
    write_rom_set_zip(dir / "set.zip", release, images);
    auto board = powered_board();
    std::string error;
    ASSERT_TRUE(load_rom_set(*board, dir / "set.zip", release, error)) << error;

    // The program region has a hole: 0x0000-0x7FFF comes from the image, 0x8000-0xFFFF is 0xFF,
    // and 0x10000-0x1FFFF comes from the image again at the same offset.
    EXPECT_TRUE(same_bytes(board->program_rom, images.program_rom, 0x8000));
    EXPECT_TRUE(all_ff(board->program_rom + 0x8000, 0x8000));
    EXPECT_TRUE(std::equal(board->program_rom + 0x10000, board->program_rom + 0x20000,
                           images.program_rom.begin() + 0x10000));
    // The sound region has one 0x8000-byte program, and the upper half stays 0xFF.
    EXPECT_TRUE(same_bytes(board->sound_rom, images.sound_rom, 0x8000));
    EXPECT_TRUE(all_ff(board->sound_rom + 0x8000, 0x8000));
    // Here sizeof gives the length of the whole region, so tiles and sprites are compared to their
    // last byte.
    EXPECT_TRUE(same_bytes(board->tile_rom, images.tile_rom, sizeof board->tile_rom));
    EXPECT_TRUE(same_bytes(board->sprite_rom, images.sprite_rom, sizeof board->sprite_rom));
    EXPECT_TRUE(same_bytes(board->red_prom, images.red_prom, 0x100));
    EXPECT_TRUE(same_bytes(board->green_prom, images.green_prom, 0x100));
    EXPECT_TRUE(same_bytes(board->blue_prom, images.blue_prom, 0x100));
    EXPECT_TRUE(same_bytes(board->priority_prom, images.priority_prom, 0x100));
  }
}

// Stored members, upper-case names and a folder inside the archive load like the plain form.
TEST(RomSetLoad, NameCaseFolderAndStorageDoNotMatter) {
  TempDir dir;
  const RomSetImages images = generated_rom_images(11);
  RomSetZipOptions options;
  // All three variations are applied at once, so a single load covers stored data, upper-case
  // names and a folder prefix together.
  options.deflate = false;
  options.upper_case_names = true;
  options.folder_prefix = "VTRN/roms/";
  write_rom_set_zip(dir / "set.zip", Release::New, images, options);
  auto board = powered_board();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, dir / "set.zip", Release::New, error)) << error;
  EXPECT_TRUE(same_bytes(board->tile_rom, images.tile_rom, sizeof board->tile_rom));
}

// A failed load, whatever the cause, leaves every byte of the board as it was.
TEST(RomSetLoad, FailedLoadChangesNothing) {
  TempDir dir;
  write_rom_set_zip(dir / "good.zip", Release::New, generated_rom_images(1));
  struct Case {
    const char* what;
    RomSetZipOptions options;
    bool old_archive;
    const char* message;
  };
  RomSetZipOptions short_tile;
  // 0x1FFFF is 131071, one byte less than the 131072 the loader expects, which is where the
  // numbers in the message come from.
  short_tile.resize["vk_tile1.bin"] = 0x1FFFF;
  RomSetZipOptions no_sound;
  no_sound.omit.insert("vk_snd0.bin");
  RomSetZipOptions no_priority;
  // With only this member left out, the others can all be read before the load fails. A loader
  // that copied members to the board as it went would be caught by the byte comparison.
  no_priority.omit.insert("vk_pri.prm");
  const Case cases[] = {
      {"short tile plane", short_tile, false,
       "Unexpected ROM size in ZIP: vk_tile1.bin (got 131071, expected 131072)"},
      {"no sound program", no_sound, false, "ROM file not found in ZIP: vk_snd0.bin"},
      {"last member missing", no_priority, false, "ROM file not found in ZIP: vk_pri.prm"},
      {"other release", {}, true, "ROM file not found in ZIP: vk_main0_n.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto board = powered_board();
    std::string error;
    // The board first gets a good set, so the failed load has real ROM contents to preserve, not
    // just the power-on state.
    ASSERT_TRUE(load_rom_set(*board, dir / "good.zip", Release::New, error)) << error;
    // These marks stand for a machine in the middle of running. A load that reset the board before
    // failing would wipe them, as the last test in this file shows for pc and work RAM.
    board->main_cpu.pc = 0x1234;
    board->sound_cpu.cycles = 999;
    board->work_ram[10] = 0x42;
    board->dip_a = 0x12;
    // A raw copy of the object from its first byte up to the samples member. Samples and whatever
    // is laid out after it are not compared, so a field that must survive a failed load has to be
    // declared before it.
    const std::vector<uint8_t> before(reinterpret_cast<const uint8_t*>(board.get()),
                                      reinterpret_cast<const uint8_t*>(&board->samples));

    // Seed 2 differs from the good set's seed 1, so even one region copied from the bad archive
    // would show. The old_archive case writes a complete old set, which is then loaded as the new
    // release.
    write_rom_set_zip(dir / "bad.zip", c.old_archive ? Release::Old : Release::New, generated_rom_images(2), c.options);
    EXPECT_FALSE(load_rom_set(*board, dir / "bad.zip", Release::New, error));
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(std::memcmp(before.data(), board.get(), before.size()), 0);
  }
  auto board = powered_board();
  std::string error;
  // Here there is no file at all, and the message gives the full path rather than a member name.
  EXPECT_FALSE(load_rom_set(*board, dir / "absent.zip", Release::Old, error));
  EXPECT_EQ(error, "ROM ZIP not found: " + (dir / "absent.zip").string());
}

// The release is judged by the members inside, not by the archive's file name, and the message
// names the first member that is missing. The last load shows that two refusals leave the board
// able to accept a good archive.
TEST(RomSetLoad, OldArchiveFailsInNewModeAndNewInOld) {
  TempDir dir;
  write_rom_set_zip(dir / "vtrnkod.zip", Release::Old);
  write_rom_set_zip(dir / "vtrndk.zip", Release::New);
  auto board = powered_board();
  std::string error;
  EXPECT_FALSE(load_rom_set(*board, dir / "vtrnkod.zip", Release::New, error));
  EXPECT_EQ(error, "ROM file not found in ZIP: vk_main0_n.bin");
  EXPECT_FALSE(load_rom_set(*board, dir / "vtrndk.zip", Release::Old, error));
  EXPECT_EQ(error, "ROM file not found in ZIP: vk_main0_o.bin");
  EXPECT_TRUE(load_rom_set(*board, dir / "vtrnkod.zip", Release::Old, error)) << error;
}

// The colour table follows the resistor weights; the load resets the board afterwards.
TEST(RomSetLoad, BuildsColoursAndResetsTheBoard) {
  TempDir dir;
  RomSetImages images = generated_rom_images(5);
  // Only the low four bits of each PROM byte count, so red and blue carry extra upper bits on
  // purpose. For v = 0x21 the levels are red 1, green 2 and blue 14, which give the colour
  // 0x0E1FF1.
  for (int v = 0; v < 256; ++v) {
    images.red_prom[v] = static_cast<uint8_t>(v);
    images.green_prom[v] = static_cast<uint8_t>(v >> 4);
    images.blue_prom[v] = static_cast<uint8_t>(0xF0 | (15 - (v & 15)));
  }
  images.red_prom[0] = 0x05;
  images.green_prom[0] = 0x0A;
  images.blue_prom[0] = 0x08;
  write_rom_set_zip(dir / "set.zip", Release::Old, images);

  auto board = powered_board();
  // The board is put into a changed state before loading. The mute setting belongs to the host and
  // must survive, while the switches, RAM and program counter must return to their reset values.
  board->host_mute = true;
  board->dip_b = 0x00;
  board->work_ram[0] = 1;
  board->main_cpu.pc = 0x4000;
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, dir / "set.zip", Release::Old, error)) << error;

  // Each level is the sum of the weights of its set bits: 14, 31, 67 and 143 from the lowest bit
  // up. Level 5 is 14 + 67 = 81, and level 15 reaches 255.
  const uint32_t intensity[16] = {0, 14, 31, 45, 67, 81, 98, 112, 143, 157, 174, 188, 210, 224, 241, 255};
  // Starts at 1 because entry 0 was given its own values above and is checked separately.
  for (int v = 1; v < 256; ++v) {
    const uint32_t expected = intensity[v & 15] << 16 | intensity[v >> 4] << 8 | intensity[15 - (v & 15)];
    ASSERT_EQ(board->color_lut[v], expected) << v;
  }
  // Entry 0: red 14 + 67, green 31 + 143, blue 143 (upper PROM bits ignored).
  EXPECT_EQ(board->color_lut[0], 0x51AE8Fu);
  EXPECT_EQ(board->color_lut[0xFF], 0xFFFF00u);
  // After the load the first and the last pixel both show colour 0, so the frame buffer is
  // repainted with the new table and not left as it was.
  EXPECT_EQ(board->frame_buffer[0], 0x51AE8Fu);
  EXPECT_EQ(board->frame_buffer[kScreenLines * kLineWidth - 1], 0x51AE8Fu);
  EXPECT_TRUE(board->host_mute);
  EXPECT_EQ(board->dip_b, 0xFF);
  EXPECT_EQ(board->work_ram[0], 0);
  EXPECT_EQ(board->main_cpu.pc, 0);
  // The CPU's user pointer must refer to this board's own bus after the reset, since a null or
  // foreign pointer would send its memory accesses elsewhere.
  EXPECT_EQ(board->main_cpu.user, &board->main_bus);
}

}  // namespace
