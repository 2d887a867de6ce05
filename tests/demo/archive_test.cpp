// Our ROM set archives: the member table of each layout, the two game variants differing only in
// their first program member, and every archive loading into a board.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "demo_board.h"
#include "romset/rom_set.h"
#include "romset/zip_archive.h"

namespace {

// Checks the built archives on two levels: opened as ZIP files, their entries are compared by name
// and size with the member table of a release, and loaded through load_rom_set they must put known
// bytes in a board's program ROM. The parameterised tests pair an archive with the release whose
// table it must match. The other tests set the two game archives side by side, or ask for the
// wrong release and expect the load to fail.
struct ArchiveCase {
  const char* archive;
  Release release;
};

// The buffer takes its size from the member table. A failed read marks the test failed but does
// not stop it, so callers still get m.size bytes.
std::vector<uint8_t> member(const ZipArchive& zip, const RomMember& m) {
  std::vector<uint8_t> data(m.size);
  std::string error;
  EXPECT_TRUE(zip.read_member(m.name, data.data(), data.size(), error)) << error;
  return data;
}

class DemoArchive : public ::testing::TestWithParam<ArchiveCase> {};

TEST_P(DemoArchive, HoldsExactlyTheFifteenMembersOfItsLayout) {
  ZipArchive zip;
  std::string error;
  ASSERT_TRUE(zip.open(demo_rom_path(GetParam().archive), error)) << error;
  // Equal counts together with the lookups below rule out extra entries, as long as the table's
  // names are distinct.
  EXPECT_EQ(zip.entries.size(), static_cast<size_t>(kRomMemberCount));
  for (const RomMember& m : rom_set_members(GetParam().release)) {
    const auto it = zip.entries.find(member_key(m.name));
    ASSERT_NE(it, zip.entries.end()) << m.name;
    EXPECT_EQ(it->second.uncompressed_size, m.size) << m.name;
  }
}

TEST_P(DemoArchive, LoadsIntoABoard) {
  DemoBoard demo(GetParam().archive, GetParam().release);
  // The program starts with our start-up code: di / ld sp,0xD000.
  EXPECT_EQ(demo.board->program_rom[0], 0xF3);
  EXPECT_EQ(demo.board->program_rom[1], 0x31);
  EXPECT_EQ(demo.board->program_rom[0x80], 'V');
  EXPECT_EQ(demo.board->program_rom[0x8000], 0xFF);  // never loaded
}

INSTANTIATE_TEST_SUITE_P(Sets, DemoArchive,
                         ::testing::Values(ArchiveCase{"vtrndk.zip", Release::New},
                                           ArchiveCase{"vtrnkod.zip", Release::Old},
                                           ArchiveCase{"vtrntest.zip", Release::New}));

TEST(DemoArchives, GameVariantsDifferOnlyInTheVariantByteOfTheFirstMember) {
  ZipArchive dk;
  ZipArchive kod;
  std::string error;
  ASSERT_TRUE(dk.open(demo_rom_path("vtrndk.zip"), error)) << error;
  ASSERT_TRUE(kod.open(demo_rom_path("vtrnkod.zip"), error)) << error;
  const auto new_members = rom_set_members(Release::New);
  const auto old_members = rom_set_members(Release::Old);
  // Members are paired by their place in the two tables, not by name. Index 0 is compared
  // separately below.
  for (size_t i = 1; i < new_members.size(); ++i) {
    EXPECT_EQ(member(dk, new_members[i]), member(kod, old_members[i])) << new_members[i].name;
  }
  std::vector<uint8_t> main_new = member(dk, new_members[0]);
  std::vector<uint8_t> main_old = member(kod, old_members[0]);
  ASSERT_EQ(main_new.size(), main_old.size());
  EXPECT_EQ(main_new[0x84], 'N');
  EXPECT_EQ(main_old[0x84], 'O');
  // With this one byte patched, comparing the whole vectors shows that no other byte differs.
  main_old[0x84] = 'N';
  EXPECT_EQ(main_new, main_old);
}

TEST(DemoArchives, EachSetRefusesTheOtherLayout) {
  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  EXPECT_FALSE(load_rom_set(*board, demo_rom_path("vtrndk.zip"), Release::Old, error));
  EXPECT_EQ(error, "ROM file not found in ZIP: vk_main0_o.bin");
  EXPECT_FALSE(load_rom_set(*board, demo_rom_path("vtrnkod.zip"), Release::New, error));
  EXPECT_EQ(error, "ROM file not found in ZIP: vk_main0_n.bin");
}

}  // namespace
