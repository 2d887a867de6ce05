// Read-only ZIP archive reader: single-disk, non-ZIP64, stored or DEFLATE members, each checked
// against the CRC-32 its central directory record gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/read_file.h"

// One usable central-directory record.
struct ZipEntry {
  uint16_t flags;
  uint16_t method;
  uint32_t crc;
  uint32_t compressed_size;
  uint32_t uncompressed_size;
  uint32_t local_header_offset;
};

struct ZipArchive {
  std::filesystem::path path;
  FileBytes bytes;
  std::unordered_map<std::string, ZipEntry> entries;

  // Reads the whole file and indexes its central directory; false with a one-line message on failure.
  bool open(const std::filesystem::path& archive_path, std::string& error);
  // Indexes an archive image already in memory as if it had been read from archive_path.
  bool open_memory(const uint8_t* data, std::size_t size, const std::filesystem::path& archive_path,
                   std::string& error);
  // Extracts the member matching name into exactly expected_size bytes at destination; a member
  // whose bytes do not match its CRC-32 is refused.
  bool read_member(std::string_view name, uint8_t* destination, std::size_t expected_size,
                   std::string& error) const;

 private:
  // Locates the end record and fills entries from the central directory held in bytes.
  bool index_bytes(std::string& error);
};

// The lookup key of a member name: the part after the last '/' or '\\', ASCII letters lower-cased.
std::string member_key(std::string_view name);
