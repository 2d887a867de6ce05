// The text of the ROM error report.
#include "romset/rom_error_text.h"

#include <cstdint>

#include "platform/utf8_path.h"

namespace {

// Joins a heading, the ROM path, an optional detail and a folder hint into one report. The path,
// detail and named folder pass through displayable, which keeps text that is_valid_utf8 accepts
// and re-encodes anything else byte by byte, so the report stays valid UTF-8 whatever they
// contain.
bool is_valid_utf8(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<uint8_t>(text[i]);
    std::size_t length = 0;
    uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
    } else {
      // 80-BF cannot start a character, C0 and C1 could only start overlong forms, and F5 and
      // above would pass U+10FFFF.
      return false;
    }
    // Refuses a sequence cut off by the end of the text, before its bytes are read.
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: EA B0 80 goes from 0xA to 0x2B0 to 0xAC00.
      code = (code << 6) | (next & 0x3Fu);
    }
    const uint32_t smallest = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
    // Refuses overlong forms, such as E0 80 80 giving 0 where three bytes need at least 0x800, and
    // the surrogates.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Text that is not valid UTF-8 is shown with each byte as one character (U+0000-U+00FF).
std::string displayable(const std::string& text) {
  if (is_valid_utf8(text)) return text;
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<uint8_t>(ch);
    if (byte < 0x80) {
      out.push_back(ch);
    } else {
      // Splits the byte into its top two and low six bits: E9 becomes C3 A9, which is U+00E9.
      out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
      out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    }
  }
  return out;
}

}  // namespace

std::string rom_error_text(const std::filesystem::path& rom_path, const std::string& detail, RomError kind,
                           const std::filesystem::path& named_folder) {
  std::string text = kind == RomError::not_found ? "ROM 파일을 찾을 수 없습니다.\n\n" : "ROM 파일을 불러오지 못했습니다.\n\n";
  text += displayable(utf8_of(rom_path));
  if (!detail.empty()) text += "\n\n" + displayable(detail);
  if (named_folder.empty()) {
    text += "\n\nroms 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.";
  } else {
    text += "\n\n" + displayable(utf8_of(named_folder)) + " 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.";
  }
  return text;
}
