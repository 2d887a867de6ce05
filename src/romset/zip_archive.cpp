// ZIP archive reading: end record search, central directory walk and member extraction.
#include "romset/zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/read_file.h"
#include "platform/utf8_path.h"

namespace {

// Turns an archive image held in bytes into a map from member key to directory record, then copies
// single members out of it. Both ways of opening empty the old contents, fill bytes and finish in
// index_bytes; read_member works from that map and image alone, so an open has to succeed first.
// Sizes, flags, method and CRC-32 come from the central record, while the local header serves only
// to find where the data start. Offsets are kept in 64 bits and ranges are tested by subtracting
// from the image size, so a large value in the archive cannot wrap a sum.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint64_t kEndRecordSize = 22;
constexpr uint64_t kCentralRecordSize = 46;
constexpr uint64_t kLocalHeaderSize = 30;
// The end record gives its comment length in 16 bits, which bounds how far back index_bytes has to
// search.
constexpr uint64_t kLongestComment = 65535;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Each byte is widened before its shift: 0x80 or more moved up 24 places would not fit a signed
// int.
uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A member whose extracted bytes do not give the CRC-32 of its central record is damaged.
bool crc_matches(const ZipEntry& entry, const uint8_t* data, std::size_t size, const std::string& shown,
                 std::string& error) {
  // This start value is also the CRC-32 of no data, so an empty member skips the loop and is still
  // compared.
  uLong crc = crc32(0L, Z_NULL, 0);
  // Fed in pieces so a size beyond uInt is still covered whole.
  std::size_t done = 0;
  while (done < size) {
    const std::size_t piece = std::min<std::size_t>(size - done, 1u << 30);
    crc = crc32(crc, data + done, static_cast<uInt>(piece));
    done += piece;
  }
  if (static_cast<uint32_t>(crc) != entry.crc) {
    error = "ZIP CRC mismatch for ROM: " + shown;
    return false;
  }
  return true;
}

}  // namespace

// Used both to fill entries and to look a member up, so folder and letter case do not count:
// "Set\VK_Main1.BIN" and "vk_main1.bin" give the same key.
std::string member_key(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  std::string key(slash == std::string_view::npos ? name : name.substr(slash + 1));
  for (char& ch : key) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return key;
}

bool ZipArchive::open(const std::filesystem::path& archive_path, std::string& error) {
  bytes.clear();
  entries.clear();
  path = archive_path;
  const std::string shown = utf8_of(archive_path);

  // Read only from a regular file, never waiting (a FIFO or device is refused, never read); a
  // folder is not a file.
  std::string reason;
  switch (read_whole_file(archive_path, UINT64_MAX, bytes, reason)) {
    case ReadResult::ok: break;
    case ReadResult::missing:
    case ReadResult::folder:
    case ReadResult::unreadable: error = "ROM ZIP not found: " + shown; return false;
    // Something that opens but has no size (a FIFO, a device) is refused like a too short file.
    case ReadResult::empty:
    case ReadResult::not_regular: error = "Invalid ZIP size: " + shown; return false;
    // An archive too large to hold in memory is a read failure, not a crash.
    case ReadResult::too_large:
    case ReadResult::read_failed: error = "Failed reading ROM ZIP: " + shown; return false;
  }
  // The end record alone takes 22 bytes, and index_bytes subtracts that from the size, which would
  // wrap round for anything shorter.
  if (bytes.size() <= 21) {
    bytes.clear();
    error = "Invalid ZIP size: " + shown;
    return false;
  }
  return index_bytes(error);
}

// Nothing is read from archive_path here; it only names the archive in messages.
bool ZipArchive::open_memory(const uint8_t* data, std::size_t size,
                             const std::filesystem::path& archive_path, std::string& error) {
  bytes.clear();
  entries.clear();
  path = archive_path;
  if (size <= 21) {
    error = "Invalid ZIP size: " + utf8_of(archive_path);
    return false;
  }
  bytes.assign(data, data + size);
  return index_bytes(error);
}

bool ZipArchive::index_bytes(std::string& error) {
  const uint8_t* const data = bytes.data();
  const uint64_t size = bytes.size();
  const std::string shown = utf8_of(path);

  // The end record is the last candidate whose comment reaches exactly to the end of the file.
  const uint64_t lowest = size > kEndRecordSize + kLongestComment ? size - kEndRecordSize - kLongestComment : 0;
  uint64_t end_record = 0;
  bool found = false;
  // The exit test stands after the check, so lowest itself is tried and the unsigned candidate
  // never drops below 0. In a 100-byte file with a 10-byte comment the search starts at 78 and
  // stops at 68, where 68 + 22 + 10 = 100.
  for (uint64_t candidate = size - kEndRecordSize;; --candidate) {
    const uint8_t* p = data + candidate;
    if (read32(p) == kEndSignature && candidate + kEndRecordSize + read16(p + 20) == size) {
      end_record = candidate;
      found = true;
      break;
    }
    if (candidate == lowest) break;
  }
  if (!found) {
    error = "ZIP central directory not found: " + shown;
    return false;
  }

  const uint8_t* e = data + end_record;
  const uint16_t disk = read16(e + 4);
  const uint16_t directory_disk = read16(e + 6);
  const uint16_t records_here = read16(e + 8);
  const uint16_t total_records = read16(e + 10);
  const uint32_t directory_size = read32(e + 12);
  const uint32_t directory_offset = read32(e + 16);
  if (disk != 0 || directory_disk != 0 || records_here != total_records) {
    error = "Multi-disk ZIP is not supported: " + shown;
    return false;
  }
  // A field of all ones is the ZIP format's sign that the real value stands in a ZIP64 record.
  if (directory_offset == 0xFFFFFFFFu || directory_size == 0xFFFFFFFFu || total_records == 0xFFFF) {
    error = "ZIP64 is not supported: " + shown;
    return false;
  }
  // The offset is tested first, so the subtraction cannot go below zero.
  if (directory_offset > size || size - directory_offset < directory_size) {
    error = "Damaged ZIP central directory: " + shown;
    return false;
  }

  uint64_t p = directory_offset;
  for (uint32_t i = 0; i < total_records; ++i) {
    // The fixed 46 bytes must all be there before any field of the record is read.
    if (p > size || size - p <= kCentralRecordSize - 1 || read32(data + p) != kCentralSignature) {
      error = "Damaged ZIP entry table: " + shown;
      return false;
    }
    const uint8_t* r = data + p;
    const uint64_t name_length = read16(r + 28);
    // Name, extra field and comment follow the fixed part: a 12-byte name with neither of the
    // others makes 58 bytes.
    const uint64_t record_length = kCentralRecordSize + name_length + read16(r + 30) + read16(r + 32);
    if (size - p < record_length) {
      error = "Truncated ZIP entry table: " + shown;
      return false;
    }
    const std::string_view name(reinterpret_cast<const char*>(r + kCentralRecordSize),
                                static_cast<std::size_t>(name_length));
    // A name ending in a separator is a folder and has no data to extract.
    if (!name.empty() && name.back() != '/' && name.back() != '\\') {
      // When two records give the same key, the later one replaces the earlier.
      entries[member_key(name)] = ZipEntry{read16(r + 8), read16(r + 10), read32(r + 16), read32(r + 20),
                                           read32(r + 24), read32(r + 42)};
    }
    p += record_length;
  }
  return true;
}

// The destination must have room for expected_size bytes. It is written before the CRC-32 is
// known, so its content counts only when the result is true.
bool ZipArchive::read_member(std::string_view name, uint8_t* destination, std::size_t expected_size,
                             std::string& error) const {
  const std::string shown(name);
  const auto found = entries.find(member_key(name));
  if (found == entries.end()) {
    error = "ROM file not found in ZIP: " + shown;
    return false;
  }
  const ZipEntry& entry = found->second;
  if ((entry.flags & 1u) != 0) {
    error = "Encrypted ZIP entries are not supported: " + shown;
    return false;
  }
  // From here on expected_size stands for the member's real size, both as the output limit and as
  // the CRC length.
  if (entry.uncompressed_size != expected_size) {
    error = "Unexpected ROM size in ZIP: " + shown + " (got " + std::to_string(entry.uncompressed_size) +
            ", expected " + std::to_string(expected_size) + ")";
    return false;
  }

  const uint64_t size = bytes.size();
  const uint64_t header = entry.local_header_offset;
  if (header > size || size - header <= kLocalHeaderSize - 1 || read32(bytes.data() + header) != kLocalSignature) {
    error = "Bad local ZIP header for ROM: " + shown;
    return false;
  }
  const uint8_t* h = bytes.data() + header;
  // The name and extra lengths are taken from the local header, since its extra field may differ
  // in length from the central one. A header at 0 with a 12-byte name and no extra field puts the
  // data at 42.
  const uint64_t start = header + kLocalHeaderSize + read16(h + 26) + read16(h + 28);
  if (start > size || size - start < entry.compressed_size) {
    error = "Truncated ZIP data for ROM: " + shown;
    return false;
  }
  const uint8_t* source = bytes.data() + start;

  if (entry.method == 0) {
    // The range check above covered compressed_size bytes, while the copy reads expected_size;
    // this makes them the same number.
    if (entry.compressed_size != expected_size) {
      error = "Invalid stored ZIP size for ROM: " + shown;
      return false;
    }
    if (expected_size != 0) std::memcpy(destination, source, expected_size);
    return crc_matches(entry, destination, expected_size, shown, error);
  }

  if (entry.method == 8) {
    uint8_t spare = 0;  // zlib wants a valid output pointer even for an empty member
    z_stream stream{};
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = entry.compressed_size;
    stream.next_out = expected_size != 0 ? destination : &spare;
    stream.avail_out = static_cast<uInt>(expected_size);
    // Negative window bits select raw DEFLATE, as ZIP stores it, without zlib's header and
    // checksum; crc_matches does the checking instead.
    if (inflateInit2(&stream, -15) != Z_OK) {
      error = "zlib initialization failed while reading: " + shown;
      return false;
    }
    // One call is enough because the whole input and the whole output space are present.
    const int result = inflate(&stream, Z_FINISH);
    const uint64_t produced = stream.total_out;
    inflateEnd(&stream);
    // A stream that ends early still reports Z_STREAM_END, so the byte count is compared too.
    if (result != Z_STREAM_END || produced != expected_size) {
      error = "DEFLATE failed while reading ROM: " + shown;
      return false;
    }
    return crc_matches(entry, destination, expected_size, shown, error);
  }

  error = "Unsupported ZIP compression method " + std::to_string(entry.method) + " for ROM: " + shown;
  return false;
}
