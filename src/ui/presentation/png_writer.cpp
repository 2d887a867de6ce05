// PNG encoding with zlib and exclusive creation of the screenshot file.
#include "ui/presentation/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <string_view>
#include <system_error>

#include "platform/new_file.h"
#include "platform/utf8_path.h"

namespace {

// Turns a picture into PNG bytes in memory and stores them as a new screenshot file.
// write_screenshot drives the work: it creates the folder, has encode_png build the whole image,
// then tries names from screenshot_file_name until one can be created. encode_png lays out raw
// rows, compresses them with zlib and wraps the result in chunks through put_chunk. Failures come
// back as false with a message in error.
constexpr size_t kRowBytes = 1 + kPictureWidth * 3;
constexpr size_t kRawBytes = kRowBytes * kPictureHeight;  // 172,256

// PNG stores its integers with the high byte first, so the shifts give the same bytes on any host.
void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// Appends length, type, data and the CRC-32 of type and data.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t size) {
  put_be32(out, static_cast<uint32_t>(size));
  // The CRC starts here, after the length field, which PNG leaves out of the checksum.
  const size_t type_at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size > 0) out.insert(out.end(), data, data + size);
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, out.data() + type_at, static_cast<uInt>(4 + size));
  put_be32(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool encode_png(const Picture& picture, std::vector<uint8_t>& png, std::string& error) {
  std::vector<uint8_t> raw(kRawBytes);
  for (int y = 0; y < kPictureHeight; ++y) {
    uint8_t* row = raw.data() + y * kRowBytes;
    // Each PNG row starts with a filter type; 0 means the pixel bytes follow unfiltered, hence the
    // extra byte in kRowBytes.
    row[0] = 0;
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t c = picture.pixels[y * kPictureWidth + x];
      row[1 + 3 * x] = static_cast<uint8_t>(c >> 16);
      row[2 + 3 * x] = static_cast<uint8_t>(c >> 8);
      row[3 + 3 * x] = static_cast<uint8_t>(c);
    }
  }
  // compressBound gives the worst case; compress2 then lowers packed_size to the bytes really
  // used, so later code must use it and not packed.size().
  uLongf packed_size = compressBound(static_cast<uLong>(kRawBytes));
  std::vector<uint8_t> packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(kRawBytes), 1) != Z_OK) {
    error = "PNG compression failed";
    return false;
  }
  static const uint8_t kSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // Sizes are four bytes, high byte first: width 256 gives 0, 0, 1, 0 and height 224 gives 0, 0,
  // 0, 224. Then come 8 bits per channel, colour type 2 (RGB), and zeros for compression, filter
  // and interlace methods.
  const uint8_t header[13] = {0, 0, static_cast<uint8_t>(kPictureWidth >> 8), static_cast<uint8_t>(kPictureWidth),
                              0, 0, static_cast<uint8_t>(kPictureHeight >> 8), static_cast<uint8_t>(kPictureHeight),
                              8, 2, 0, 0, 0};
  png.clear();
  // 57 = 8 signature bytes + 3 chunks x 12 (length, type, CRC) + 13 header bytes.
  png.reserve(57 + packed_size);
  png.insert(png.end(), kSignature, kSignature + 8);
  put_chunk(png, "IHDR", header, sizeof header);
  put_chunk(png, "IDAT", packed.data(), packed_size);
  put_chunk(png, "IEND", nullptr, 0);
  return true;
}

std::string screenshot_file_name(const std::string& prefix, const std::tm& t, int counter) {
  char when[64];
  if (counter == 0) {
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted.
    std::snprintf(when, sizeof when, "_%04d%02d%02d_%02d%02d%02d.png", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
  } else {
    std::snprintf(when, sizeof when, "_%04d%02d%02d_%02d%02d%02d_%03d.png", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, counter);
  }
  return prefix + when;
}

bool write_screenshot(const std::filesystem::path& folder, const std::string& prefix, const std::tm& local_time,
                      const Picture& picture, std::filesystem::path& written, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot create screenshots directory";
    return false;
  }
  std::vector<uint8_t> png;
  // Encoding comes before any file is created, so a failure here leaves no empty screenshot
  // behind.
  if (!encode_png(picture, png, error)) return false;

  // The first name not yet taken, created exclusively so an existing file is never replaced.
  const std::string_view data(reinterpret_cast<const char*>(png.data()), png.size());
  std::string reason;
  // Starting as name_taken lets the loop run; any other result ends it, so only a taken name leads
  // to another try.
  NewFileResult result = NewFileResult::name_taken;
  std::filesystem::path path;
  for (int counter = 0; counter <= 999 && result == NewFileResult::name_taken; ++counter) {
    path = folder / path_from_utf8(screenshot_file_name(prefix, local_time, counter));
    result = write_new_file(path, data, reason);
  }
  if (result == NewFileResult::write_failed) {
    error = "screenshot write failed";
    return false;
  }
  // Reached with name_taken once all 1000 names (counters 0 to 999) are in use, or when creation
  // failed otherwise.
  if (result != NewFileResult::written) {
    error = "cannot create screenshot file";
    return false;
  }
  written = path;
  return true;
}
