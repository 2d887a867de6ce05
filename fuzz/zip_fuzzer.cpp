// libFuzzer target: indexes arbitrary bytes as a ZIP archive and extracts every member it lists.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "romset/zip_archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ZipArchive archive;
  std::string error;
  if (!archive.open_memory(data, size, "fuzz.zip", error)) return 0;
  std::vector<uint8_t> out;
  for (const auto& [key, entry] : archive.entries) {
    // Ask for the declared size when it is modest, else for a small size (the size check refuses it).
    const std::size_t wanted = entry.uncompressed_size <= (1u << 20) ? entry.uncompressed_size : 64;
    out.assign(wanted, 0);
    archive.read_member(key, out.data(), wanted, error);
    archive.read_member("DIR/" + key, out.data(), wanted, error);
  }
  archive.read_member("vk_snd0.bin", out.data(), 0, error);
  return 0;
}
