// ZIP archive images built field by field for tests.
#include "support/zip_writer.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Low byte first, whatever the machine's byte order; bits above the low 16 are dropped, so 0x12345
// is stored as 45 23.
void append16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void append32(std::vector<uint8_t>& out, uint32_t value) {
  append16(out, value & 0xFFFF);
  append16(out, value >> 16);
}

}  // namespace

// Overwrites in place and never grows the vector; at throws std::out_of_range for an offset past
// the end.
void put16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
  put16(bytes, offset, static_cast<uint16_t>(value));
  put16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

std::vector<uint8_t> deflate_raw(const std::vector<uint8_t>& data) {
  z_stream stream{};
  // The negative window size, -15, asks zlib for a 32 KiB window with no header or trailer, the
  // form ZIP members use.
  if (deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  // deflateBound gives the worst-case size, so one Z_FINISH call can take in all the input and end
  // the stream.
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// Local headers and payloads go to out while the matching central records gather in a second
// buffer, appended once the directory's start is known. Overrides change only the header fields:
// payload, CRC and offsets still follow the real data, so later members stay where their records
// say.
std::vector<uint8_t> build_zip(const std::vector<ZipMemberInput>& members, const std::string& comment,
                               ZipLayout* layout) {
  std::vector<uint8_t> out;
  std::vector<uint8_t> central;
  ZipLayout where;
  for (const ZipMemberInput& m : members) {
    const std::vector<uint8_t> payload = m.deflate ? deflate_raw(m.data) : m.data;
    // ZIP's CRC covers the uncompressed content, so it is taken from m.data even when the payload
    // is deflated.
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0, nullptr, 0), m.data.data(), static_cast<uInt>(m.data.size())));
    const uint32_t method = m.method_override >= 0 ? static_cast<uint32_t>(m.method_override) : (m.deflate ? 8u : 0u);
    const uint32_t compressed =
        m.declared_compressed >= 0 ? static_cast<uint32_t>(m.declared_compressed) : static_cast<uint32_t>(payload.size());
    const uint32_t uncompressed = m.declared_uncompressed >= 0 ? static_cast<uint32_t>(m.declared_uncompressed)
                                                               : static_cast<uint32_t>(m.data.size());
    const uint32_t local_offset = static_cast<uint32_t>(out.size());
    where.local_header_offsets.push_back(local_offset);

    append32(out, 0x04034b50);
    append16(out, 20);  // version needed
    append16(out, m.flags);
    append16(out, method);
    append16(out, 0);       // time
    append16(out, 0x21);    // date: 1980-01-01
    append32(out, crc);
    append32(out, compressed);
    append32(out, uncompressed);
    append16(out, static_cast<uint32_t>(m.name.size()));
    append16(out, 0);  // extra length
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), payload.begin(), payload.end());

    where.central_record_offsets.push_back(central.size());  // made absolute below
    append32(central, 0x02014b50);
    append16(central, 0x031E);  // made by: Unix, 3.0
    append16(central, 20);
    append16(central, m.flags);
    append16(central, method);
    append16(central, 0);
    append16(central, 0x21);
    append32(central, crc);
    append32(central, compressed);
    append32(central, uncompressed);
    append16(central, static_cast<uint32_t>(m.name.size()));
    append16(central, 0);  // extra length
    append16(central, 0);  // comment length
    append16(central, 0);  // disk number start
    append16(central, 0);  // internal attributes
    // The high 16 bits hold the Unix mode, here 0644, which the made-by value above tells readers
    // to expect.
    append32(central, 0100644u << 16);  // external attributes: regular file
    append32(central, local_offset);
    central.insert(central.end(), m.name.begin(), m.name.end());
  }
  where.central_directory_offset = out.size();
  // Two stored members "a" and "b" of 3 bytes take 30 + 1 + 3 = 34 bytes each, so the directory
  // starts at 68; their records, 46 + 1 = 47 bytes each, move from 0 and 47 to 68 and 115.
  for (std::size_t& offset : where.central_record_offsets) offset += where.central_directory_offset;
  out.insert(out.end(), central.begin(), central.end());

  where.end_record_offset = out.size();
  append32(out, 0x06054b50);
  append16(out, 0);
  append16(out, 0);
  // The count on this disk and then the total count, equal in a single-disk archive; both keep
  // only 16 bits.
  append16(out, static_cast<uint32_t>(members.size()));
  append16(out, static_cast<uint32_t>(members.size()));
  append32(out, static_cast<uint32_t>(central.size()));
  append32(out, static_cast<uint32_t>(where.central_directory_offset));
  append16(out, static_cast<uint32_t>(comment.size()));
  out.insert(out.end(), comment.begin(), comment.end());
  if (layout != nullptr) *layout = where;
  return out;
}

void write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // An open that failed leaves the stream failed as well, so it is reported here too.
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // Unlike in read_text, a file that cannot be opened throws, so it is not mistaken for an empty
  // one.
  if (!file) throw std::runtime_error("cannot read " + path.string());
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
