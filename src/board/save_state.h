// Save states: everything that decides the board's future (never the ROMs) as a versioned
// little-endian byte buffer, and its zlib-compressed file form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/release.h"

struct Board;

// Members of a ROM set whose CRC-32 identifies it (the set loader checks it has as many).
constexpr int kStateRomMembers = 15;

// Which ROM set a state belongs to: the release and the CRC-32 of every member.
struct RomSetIdentity {
  Release release = Release::New;
  uint32_t member_crc[kStateRomMembers] = {};

  bool operator==(const RomSetIdentity&) const = default;
};

// Layout version of the state buffer; loading refuses any other.
constexpr uint16_t kStateFormatVersion = 1;
// The program version recorded in every state (shown, not checked).
inline constexpr char kProgramVersion[] = "1.0";

// What a state's header says.
struct StateHeader {
  uint16_t format_version = 0;
  bool has_picture = false;
  char program_version[16] = {};
  RomSetIdentity rom_set;
  uint64_t frame_number = 0;
};

// Size in bytes of a state buffer with or without the picture.
std::size_t state_size(bool with_picture);

// Writes the board's state into out (resized to state_size; no allocation once out has the
// capacity). with_picture adds the frame buffer so a loaded state shows its picture at once.
void save_state(const Board& board, const RomSetIdentity& rom_set, bool with_picture, std::vector<uint8_t>& out);

// Reads and checks a state's header; false with a one-line message when it is not a state of
// this program and format version.
bool read_state_header(std::span<const uint8_t> data, StateHeader& header, std::string& error);

// Checks the whole buffer (header, ROM set, size, every value's range), then loads it into the
// board. On any failure returns false with a one-line message and leaves the board unchanged.
// ROMs, colour table and host mute are kept; a state without a picture keeps the frame buffer.
bool load_state(Board& board, const RomSetIdentity& rom_set, std::span<const uint8_t> data, std::string& error);

// Compresses a state buffer into its file form (file magic, size, zlib stream).
bool compress_state(std::span<const uint8_t> state, std::vector<uint8_t>& file_bytes, std::string& error);
// Unpacks the file form back into a state buffer; refuses damaged or oversized data.
bool decompress_state(std::span<const uint8_t> file_bytes, std::vector<uint8_t>& state, std::string& error);

// CRC-32 (the zlib polynomial) of a byte range.
uint32_t crc32_of(const uint8_t* data, std::size_t size);
