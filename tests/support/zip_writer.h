// Builds ZIP archives byte by byte for tests, valid or deliberately damaged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// One member of an archive to build.
struct ZipMemberInput {
  std::string name;
  std::vector<uint8_t> data;             // the member's uncompressed content
  bool deflate = false;                  // method 8 (raw DEFLATE) instead of method 0 (stored)
  uint16_t flags = 0;                    // general-purpose bit flag, in both headers
  int method_override = -1;              // >= 0: this method number is written instead
  int64_t declared_uncompressed = -1;    // >= 0: this uncompressed size is written instead
  int64_t declared_compressed = -1;      // >= 0: this compressed size is written instead
};

// Where the pieces of a built archive lie, for tests that damage particular fields.
struct ZipLayout {
  std::vector<std::size_t> local_header_offsets;
  std::vector<std::size_t> central_record_offsets;
  std::size_t central_directory_offset = 0;
  std::size_t end_record_offset = 0;
};

// The archive image: local headers and data, central directory, end record with the comment.
std::vector<uint8_t> build_zip(const std::vector<ZipMemberInput>& members, const std::string& comment = {},
                               ZipLayout* layout = nullptr);
// Raw DEFLATE (no zlib header) of data at the best compression level.
std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data);
// Stores a little-endian 16- or 32-bit value at offset.
void put16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value);
void put32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value);

// Writes bytes to a file, replacing it.
void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
// Reads a whole file.
std::vector<uint8_t> read_file(const std::filesystem::path& path);
