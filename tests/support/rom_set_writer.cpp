// ROM set archives assembled from region images.
#include "support/rom_set_writer.h"

#include <algorithm>

namespace {

// Returns a reference into images, which must outlive its use. The return after the switch serves
// only a value outside the listed regions.
const std::vector<uint8_t>& image_of(const RomSetImages& images, RomRegion region) {
  switch (region) {
    case RomRegion::program: return images.program_rom;
    case RomRegion::sound: return images.sound_rom;
    case RomRegion::tile: return images.tile_rom;
    case RomRegion::sprite: return images.sprite_rom;
    case RomRegion::red: return images.red_prom;
    case RomRegion::green: return images.green_prom;
    case RomRegion::blue: return images.blue_prom;
    case RomRegion::priority: return images.priority_prom;
  }
  return images.priority_prom;
}

// A xorshift generator that emits the top byte of each new state. The caller's state moves on, so
// consecutive calls continue one sequence instead of repeating it.
std::vector<uint8_t> random_bytes(uint32_t& state, std::size_t size) {
  std::vector<uint8_t> out(size);
  for (uint8_t& byte : out) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return out;
}

}  // namespace

RomSetImages generated_rom_images(uint32_t seed) {
  uint32_t state = 0x9E3779B9u ^ (seed * 0x85EBCA6Bu);
  // Zero stays zero under shifts and XOR, which would fill every image with zero bytes.
  if (state == 0) state = 1;
  RomSetImages images;
  // The images are drawn from one sequence in this order, so changing a size or the order changes
  // the bytes of every image after it for the same seed.
  images.program_rom = random_bytes(state, 0x20000);
  images.sound_rom = random_bytes(state, 0x8000);
  images.tile_rom = random_bytes(state, 0x60000);
  images.sprite_rom = random_bytes(state, 0x20000);
  images.red_prom = random_bytes(state, 0x100);
  images.green_prom = random_bytes(state, 0x100);
  images.blue_prom = random_bytes(state, 0x100);
  images.priority_prom = random_bytes(state, 0x100);
  return images;
}

std::vector<uint8_t> rom_member_bytes(const RomSetImages& images, const RomMember& member) {
  const std::vector<uint8_t>& image = image_of(images, member.region);
  std::vector<uint8_t> out(member.size, 0xFF);
  // Guards the unsigned subtraction below, which would wrap for an image ending before the member
  // starts. A 0x100-byte program image gives a member at offset 0 its 0x100 bytes and then 0xFF,
  // while a member at 0x10000 is all 0xFF.
  if (image.size() > member.offset) {
    const std::size_t available = std::min<std::size_t>(member.size, image.size() - member.offset);
    std::copy_n(image.begin() + member.offset, available, out.begin());
  }
  return out;
}

std::vector<ZipMemberInput> rom_set_zip_members(Release release, const RomSetImages& images,
                                               const RomSetZipOptions& options) {
  std::vector<ZipMemberInput> members;
  for (const RomMember& member : rom_set_members(release)) {
    // Omitting, renaming and resizing are all looked up by this unchanged table name, whatever
    // name is finally written.
    const std::string table_name = member.name;
    if (options.omit.count(table_name) != 0) continue;
    ZipMemberInput entry;
    entry.name = table_name;
    if (const auto renamed = options.rename.find(table_name); renamed != options.rename.end()) {
      entry.name = renamed->second;
    }
    if (options.upper_case_names) {
      // Changes ASCII letters only, whatever the locale. It runs after renaming, so a replacement
      // name is put in upper case too.
      std::transform(entry.name.begin(), entry.name.end(), entry.name.begin(),
                     [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; });
    }
    // Added last, so the folder keeps its own case: "roms/" gives "roms/VK_MAIN1.BIN".
    entry.name = options.folder_prefix + entry.name;
    entry.data = rom_member_bytes(images, member);
    if (const auto resized = options.resize.find(table_name); resized != options.resize.end()) {
      // Works on the finished member, so growth here adds zeros after any 0xFF padding from a
      // short image.
      entry.data.resize(resized->second, 0);
    }
    entry.deflate = options.deflate;
    members.push_back(std::move(entry));
  }
  // Extra members go in exactly as given, without the prefix, case or compression options, and a
  // name already present is not rejected here.
  members.insert(members.end(), options.extra_members.begin(), options.extra_members.end());
  return members;
}

void write_rom_set_zip(const std::filesystem::path& path, Release release, const RomSetImages& images,
                       const RomSetZipOptions& options) {
  write_file(path, build_zip(rom_set_zip_members(release, images, options)));
}
