// The input event stream, its byte form and the replay cursor.
#include "session/input_log.h"

#include <zlib.h>

#include <cstring>
#include <utility>

#include "board/board.h"
#include "board/save_state.h"

namespace {

// Keeps what the board receives as a flat stream of tags with fixed-length operands, packs it
// behind a start state into a recording, and steps through it again on replay. The note functions
// append to the stream, encode_recording compresses it, and parse_recording undoes that and walks
// every event. The stream holds no lengths, so the note functions, operand_size and verify must
// agree on the layout of each event. That walk is what lets ReplayCursor::next take a tag and its
// operands without checking that the operands are complete.
constexpr char kRecordingMagic[8] = {'V', 'T', 'R', 'N', 'R', 'P', 'L', 'Y'};
// magic, version, variant, member count, 15 CRCs, frames, state size, event size, packed size
constexpr std::size_t kRecordingHeaderSize = 8 + 2 + 1 + 1 + 4 * kStateRomMembers + 4 + 4 + 4 + 4;
// Far beyond any real session (about 250 hours of play); refusing more keeps damaged sizes harmless.
constexpr uint32_t kMaxEventBytes = 256u << 20;

// Copies v as it lies in memory, so the fields have the host's byte order; get is the exact
// reverse.
template <class T>
void put(std::vector<uint8_t>& out, T v) {
  uint8_t bytes[sizeof v];
  std::memcpy(bytes, &v, sizeof v);
  out.insert(out.end(), bytes, bytes + sizeof v);
}
// Copied rather than read through a cast pointer, because fields can lie at any alignment. The
// caller makes sure the bytes exist.
template <class T>
T get(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

// Operand bytes after each tag; 0 for unknown tags.
std::size_t operand_size(uint8_t tag) {
  // These counts must equal what the note functions append after the tag; a check is 8 + 4 + 4 + 4
  // = 20.
  switch (static_cast<InputEvent>(tag)) {
    case InputEvent::frame: return 0;
    case InputEvent::inputs: return 3;
    case InputEvent::dips: return 2;
    case InputEvent::reset: return 0;
    case InputEvent::poke: return 4;
    case InputEvent::check: return 20;
  }
  return 0;
}

// Needed beside operand_size, whose 0 for an unknown tag looks the same as a frame or a reset. A
// new InputEvent has to widen this range.
bool known_tag(uint8_t tag) { return tag >= 1 && tag <= 6; }

}  // namespace

void InputLog::note_inputs(uint8_t p1, uint8_t p2, uint8_t system) {
  events.insert(events.end(), {static_cast<uint8_t>(InputEvent::inputs), p1, p2, system});
}

void InputLog::note_dips(uint8_t a, uint8_t b) {
  events.insert(events.end(), {static_cast<uint8_t>(InputEvent::dips), a, b});
}

void InputLog::note_reset() { events.push_back(static_cast<uint8_t>(InputEvent::reset)); }

// The address goes in low byte first: 0xC123 is stored as 23 C1, followed by value and mask.
void InputLog::note_poke(uint16_t address, uint8_t value, uint8_t mask) {
  events.insert(events.end(), {static_cast<uint8_t>(InputEvent::poke), static_cast<uint8_t>(address & 0xFF),
                               static_cast<uint8_t>(address >> 8), value, mask});
}

// The mark and the counter move together, since parse_recording refuses a recording whose declared
// frames differ from the marks it counts.
void InputLog::note_frame() {
  events.push_back(static_cast<uint8_t>(InputEvent::frame));
  ++frames;
}

// Fields are appended one by one, in the order verify reads them, which also keeps any padding of
// BoardCheck out of the stream.
void InputLog::note_check(const Board& board) {
  const BoardCheck c = board_check(board);
  events.push_back(static_cast<uint8_t>(InputEvent::check));
  put(events, c.frame);
  put(events, c.picture);
  put(events, c.sound);
  put(events, c.ram);
}

BoardCheck board_check(const Board& board) {
  BoardCheck c;
  c.frame = board.frame_count;
  c.picture = crc32_of(reinterpret_cast<const uint8_t*>(board.frame_buffer), sizeof board.frame_buffer);
  // Muted output is all zeros whatever the board plays: such a check leaves the sound out (0).
  c.sound = board.host_mute ? 0
                            : crc32_of(reinterpret_cast<const uint8_t*>(board.samples.data()),
                                       board.samples.size() * sizeof(int16_t));
  // One running CRC-32 covers the five memories as if they were a single block. Their order is
  // part of the result, so changing it would make existing recordings fail their checks.
  uLong ram = crc32(0, board.work_ram, sizeof board.work_ram);
  ram = crc32(ram, board.sound_ram, sizeof board.sound_ram);
  ram = crc32(ram, board.sprite_ram, sizeof board.sprite_ram);
  ram = crc32(ram, board.palette_ram, sizeof board.palette_ram);
  ram = crc32(ram, board.video_ram, sizeof board.video_ram);
  c.ram = static_cast<uint32_t>(ram);
  return c;
}

// The result is built aside and moved into file_bytes at the end, so a failure leaves the caller's
// bytes as they were.
bool encode_recording(const Recording& recording, std::vector<uint8_t>& file_bytes, std::string& error) {
  std::vector<uint8_t> body(recording.start_state);
  body.insert(body.end(), recording.log.events.begin(), recording.log.events.end());
  // This is the worst case for the packed data; the buffer is sized for it first and cut down
  // after compression.
  uLongf packed_size = compressBound(static_cast<uLong>(body.size()));
  std::vector<uint8_t> bytes;
  bytes.insert(bytes.end(), kRecordingMagic, kRecordingMagic + 8);
  put(bytes, kRecordingVersion);
  bytes.push_back(release_byte(recording.rom_set.release));
  bytes.push_back(kStateRomMembers);
  for (const uint32_t crc : recording.rom_set.member_crc) put(bytes, crc);
  put(bytes, recording.log.frames);
  put(bytes, static_cast<uint32_t>(recording.start_state.size()));
  put(bytes, static_cast<uint32_t>(recording.log.events.size()));
  // The packed size is not known yet, so its place is remembered and filled with zero until
  // compress2 has run.
  const std::size_t packed_at = bytes.size();
  put(bytes, uint32_t{0});
  bytes.resize(kRecordingHeaderSize + packed_size);
  // packed_size goes in as the room available and comes back as the bytes really written.
  if (compress2(bytes.data() + kRecordingHeaderSize, &packed_size, body.data(), static_cast<uLong>(body.size()), 6) !=
      Z_OK) {
    error = "could not compress the recording";
    return false;
  }
  // The surplus must go, because parse_recording refuses bytes after the packed data.
  bytes.resize(kRecordingHeaderSize + packed_size);
  const uint32_t packed32 = static_cast<uint32_t>(packed_size);
  std::memcpy(bytes.data() + packed_at, &packed32, 4);
  file_bytes = std::move(bytes);
  return true;
}

// Everything is decoded into a local Recording, so the caller's one changes only on success.
bool parse_recording(std::span<const uint8_t> bytes, Recording& recording, std::string& error) {
  // The magic is tested before the full header length, so a short foreign file is called a wrong
  // file and not a truncated one.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kRecordingMagic, 8) != 0) {
    error = "not a VTRN input recording";
    return false;
  }
  if (bytes.size() < kRecordingHeaderSize) {
    error = "the recording is truncated (header incomplete)";
    return false;
  }
  const uint8_t* h = bytes.data();
  const uint16_t version = get<uint16_t>(h + 8);
  if (version != kRecordingVersion) {
    error = "the recording has format version " + std::to_string(version) + "; this program reads version " +
            std::to_string(kRecordingVersion);
    return false;
  }
  Recording r;
  r.rom_set.release = release_of_byte(h[10]);
  if (h[10] > 1 || h[11] != kStateRomMembers) {
    error = "the recording's header is damaged";
    return false;
  }
  for (int i = 0; i < kStateRomMembers; ++i) r.rom_set.member_crc[i] = get<uint32_t>(h + 12 + 4 * i);
  // With 15 members this is 72: frames at 72, state size at 76, event size at 80, packed size at
  // 84, and the packed data from 88.
  const std::size_t at = 12 + 4 * kStateRomMembers;
  const uint32_t frames = get<uint32_t>(h + at);
  const uint32_t state_size_field = get<uint32_t>(h + at + 4);
  const uint32_t event_size = get<uint32_t>(h + at + 8);
  const uint32_t packed_size = get<uint32_t>(h + at + 12);
  // Checked before the body is allocated from these sizes. A start state is either absent or
  // exactly one of the two lengths state_size gives.
  if ((state_size_field != 0 && state_size_field != state_size(false) && state_size_field != state_size(true)) ||
      event_size > kMaxEventBytes) {
    error = "the recording's header is damaged (sizes out of range)";
    return false;
  }
  if (bytes.size() - kRecordingHeaderSize != packed_size) {
    error = bytes.size() - kRecordingHeaderSize < packed_size ? "the recording is truncated"
                                                              : "the recording has unexpected bytes after its end";
    return false;
  }
  std::vector<uint8_t> body(static_cast<std::size_t>(state_size_field) + event_size);
  uLongf body_size = static_cast<uLongf>(body.size());
  uint8_t spare = 0;
  // body_size goes in as the capacity and comes back as the bytes produced; data that unpack to
  // less than declared are caught by comparing it afterwards.
  const int rc = uncompress(body.empty() ? &spare : body.data(), &body_size, bytes.data() + kRecordingHeaderSize,
                            packed_size);
  if (rc != Z_OK || body_size != body.size()) {
    error = "the recording is damaged (compressed data do not check out)";
    return false;
  }
  // The state comes first and the events follow, as encode_recording joined them.
  r.start_state.assign(body.begin(), body.begin() + state_size_field);
  r.log.events.assign(body.begin() + state_size_field, body.end());
  // Walk every event once: unknown tags, cut operands and a wrong frame count are refused now,
  // not halfway through the replay.
  uint32_t counted = 0;
  // For the bytes 02 p1 p2 system 01, i goes 0, 4, 5 and one frame is counted.
  for (std::size_t i = 0; i < r.log.events.size();) {
    const uint8_t tag = r.log.events[i];
    if (!known_tag(tag)) {
      error = "the recording is damaged (unknown event at byte " + std::to_string(i) + ")";
      return false;
    }
    if (static_cast<InputEvent>(tag) == InputEvent::frame) ++counted;
    i += 1 + operand_size(tag);
    // A poke with only three of its four operand bytes at the end takes i to 5 in a stream of 4.
    if (i > r.log.events.size()) {
      error = "the recording is damaged (last event cut short)";
      return false;
    }
  }
  if (counted != frames) {
    error = "the recording is damaged (" + std::to_string(counted) + " frames found, " + std::to_string(frames) +
            " declared)";
    return false;
  }
  r.log.frames = frames;
  recording = std::move(r);
  return true;
}

// Without a start state the board is left untouched, so the caller must already have it in its
// power-on state.
bool ReplayCursor::start(Board& board, const Recording& recording, const RomSetIdentity& running_set,
                         std::string& error) {
  position = 0;
  frames_done = 0;
  checks_passed = 0;
  // The release is compared on its own first, to give a clearer message than differing checksums
  // would.
  if (recording.rom_set.release != running_set.release) {
    error = std::string("the recording was made on the ") + (recording.rom_set.release == Release::Old ? "old" : "new") +
            " release of the ROM set, not the one running";
    return false;
  }
  if (recording.rom_set != running_set) {
    error = "the recording was made on a different ROM set (member checksums differ)";
    return false;
  }
  if (!recording.start_state.empty() && !load_state(board, running_set, recording.start_state, error)) {
    error = "the recording's start state does not load: " + error;
    return false;
  }
  return true;
}

// The operands point into the recording's events and hold only while that vector is unchanged.
// After a frame followed by a check and an inputs event, calls with after_frame give the check,
// then false with position still at the inputs. Since false has two causes, finished tells whether
// the stream is at its end.
bool ReplayCursor::next(const Recording& recording, bool after_frame, ReplayEvent& event) {
  const std::vector<uint8_t>& e = recording.log.events;
  if (position >= e.size()) return false;
  const auto tag = static_cast<InputEvent>(e[position]);
  if (after_frame && tag != InputEvent::check) return false;  // the next frame's events wait
  event.tag = tag;
  event.operands = e.data() + position + 1;
  position += 1 + operand_size(e[position]);
  return true;
}

// Expects an event tagged check, whose 20 operand bytes are read at the offsets note_check wrote
// them.
bool ReplayCursor::verify(const ReplayEvent& check, const Board& board, std::string& error) {
  const uint8_t* op = check.operands;
  BoardCheck want;
  want.frame = get<uint64_t>(op);
  want.picture = get<uint32_t>(op + 8);
  want.sound = get<uint32_t>(op + 12);
  want.ram = get<uint32_t>(op + 16);
  BoardCheck got = board_check(board);
  if (want.sound == 0 || got.sound == 0) got.sound = want.sound;  // one side muted: not comparable
  // The message names the first field that differs, so when both picture and RAM differ it says
  // picture.
  if (!(got == want)) {
    error = "the replay differs from the recording at frame " + std::to_string(want.frame) + " (" +
            (got.frame != want.frame       ? "frame count"
             : got.picture != want.picture ? "picture"
             : got.sound != want.sound     ? "sound"
                                           : "RAM") +
            ")";
    return false;
  }
  ++checks_passed;
  return true;
}
