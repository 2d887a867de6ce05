// Loading a ROM set archive into the board through a staging copy of the ROM regions.
#include "romset/rom_set.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "board/board.h"
#include "romset/zip_archive.h"

namespace {

// The eight ROM regions as the loader fills them before they replace the board's.
struct StagedRegions {
  // Each array takes its size from the Board member of the same name, which is what lets
  // load_rom_set copy whole regions by the board's sizes.
  uint8_t program_rom[sizeof Board::program_rom];
  uint8_t sound_rom[sizeof Board::sound_rom];
  uint8_t tile_rom[sizeof Board::tile_rom];
  uint8_t sprite_rom[sizeof Board::sprite_rom];
  uint8_t red_prom[sizeof Board::red_prom];
  uint8_t green_prom[sizeof Board::green_prom];
  uint8_t blue_prom[sizeof Board::blue_prom];
  uint8_t priority_prom[sizeof Board::priority_prom];
};

constexpr std::size_t region_size(RomRegion region) {
  switch (region) {
    case RomRegion::program: return sizeof Board::program_rom;
    case RomRegion::sound: return sizeof Board::sound_rom;
    case RomRegion::tile: return sizeof Board::tile_rom;
    case RomRegion::sprite: return sizeof Board::sprite_rom;
    // Green, blue and priority members are measured against red_prom here, so those arrays must
    // not be smaller than it for the check in members_fit to hold.
    default: return sizeof Board::red_prom;  // the four PROMs
  }
}

// Every member of both releases lies inside its region.
constexpr bool members_fit(Release release) {
  for (const RomMember& member : rom_set_members(release)) {
    if (member.offset + member.size > region_size(member.region)) return false;
  }
  return true;
}
// Checked while compiling, because load_rom_set and rom_set_identity add offset to a region
// pointer with no bounds check of their own. A member table entry that runs past its region stops
// the build.
static_assert(members_fit(Release::New) && members_fit(Release::Old));
static_assert(kRomMemberCount == kStateRomMembers);

// The staging region a member goes to.
uint8_t* region_of(StagedRegions& staged, RomRegion region) {
  switch (region) {
    case RomRegion::program: return staged.program_rom;
    case RomRegion::sound: return staged.sound_rom;
    case RomRegion::tile: return staged.tile_rom;
    case RomRegion::sprite: return staged.sprite_rom;
    case RomRegion::red: return staged.red_prom;
    case RomRegion::green: return staged.green_prom;
    case RomRegion::blue: return staged.blue_prom;
    case RomRegion::priority: return staged.priority_prom;
  }
  // Gives a value that matches no case a valid pointer too.
  return staged.priority_prom;
}

}  // namespace

bool load_rom_set(Board& board, const std::filesystem::path& archive_path, Release release, std::string& error) {
  ZipArchive archive;
  // A failed open returns before the board is touched.
  if (!archive.open(archive_path, error)) return false;

  // Held on the heap and freed by the unique_ptr, including on the early return in the loop.
  auto staged = std::make_unique<StagedRegions>();
  // Bytes that no member covers therefore reach the board as FF instead of keeping what an earlier
  // set left there.
  std::memset(staged.get(), 0xFF, sizeof(StagedRegions));
  for (const RomMember& member : rom_set_members(release)) {
    uint8_t* region = region_of(*staged, member.region);
    // The first member that cannot be read ends the load. Only the staging copy has been written
    // by then, so the board keeps its previous ROMs, and load_rom_set_choosing can go on to try
    // the other release.
    if (!archive.read_member(member.name, region + member.offset, member.size, error)) return false;
  }

  // From here on no step reports failure, so the regions are replaced together once every member
  // has been read.
  std::memcpy(board.program_rom, staged->program_rom, sizeof board.program_rom);
  std::memcpy(board.sound_rom, staged->sound_rom, sizeof board.sound_rom);
  std::memcpy(board.tile_rom, staged->tile_rom, sizeof board.tile_rom);
  std::memcpy(board.sprite_rom, staged->sprite_rom, sizeof board.sprite_rom);
  std::memcpy(board.red_prom, staged->red_prom, sizeof board.red_prom);
  std::memcpy(board.green_prom, staged->green_prom, sizeof board.green_prom);
  std::memcpy(board.blue_prom, staged->blue_prom, sizeof board.blue_prom);
  std::memcpy(board.priority_prom, staged->priority_prom, sizeof board.priority_prom);
  // Must follow the copies, so that it works on the board with the new PROM contents; the reset
  // comes last, with the whole set in place.
  build_color_lut(board);
  board.reset();
  return true;
}

// Computes the checksums from the board's memory, not from the archive. The release has to be the
// one that was loaded, since its member table decides which bytes are summed.
RomSetIdentity rom_set_identity(const Board& board, Release release) {
  RomSetIdentity identity;
  identity.release = release;
  int i = 0;
  for (const RomMember& member : rom_set_members(release)) {
    const uint8_t* region = nullptr;
    switch (member.region) {
      case RomRegion::program: region = board.program_rom; break;
      case RomRegion::sound: region = board.sound_rom; break;
      case RomRegion::tile: region = board.tile_rom; break;
      case RomRegion::sprite: region = board.sprite_rom; break;
      case RomRegion::red: region = board.red_prom; break;
      case RomRegion::green: region = board.green_prom; break;
      case RomRegion::blue: region = board.blue_prom; break;
      case RomRegion::priority: region = board.priority_prom; break;
    }
    // Checksums are stored in the order of rom_set_members, so member_crc[0] belongs to the first
    // member listed for the release.
    identity.member_crc[i++] = crc32_of(region + member.offset, member.size);
  }
  return identity;
}
