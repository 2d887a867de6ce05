// Encoding and strict decoding of netplay packets (little-endian fields).
#include "netplay/packet.h"

#include <cstring>

namespace {

// Turns a Packet into one datagram and back, without keeping any state between calls. Encoding
// writes the header with an empty CRC field, appends the body, then patches in the CRC of the
// whole. Decoding checks size, magic, version, CRC and type in that order, and parses the body
// only when all of them pass. Nothing on the wire labels a field, so write_body and read_body must
// keep the same order and widths for each type; a change to one needs the same change in the other
// and a new protocol version.
constexpr uint8_t kMagic[2] = {'V', 'N'};

// Appends fields without checking for room: the caller's buffer must hold kMaxPacketBytes, and
// write_body keeps within it by capping each count. A full state chunk takes 12 + 14 + 1024 = 1050
// bytes.
class Writer {
 public:
  explicit Writer(uint8_t* out) : out_(out) {}
  void u8(uint8_t v) { out_[n_++] = v; }
  void u16(uint16_t v) {
    u8(static_cast<uint8_t>(v));
    u8(static_cast<uint8_t>(v >> 8));
  }
  void u32(uint32_t v) {
    u16(static_cast<uint16_t>(v));
    u16(static_cast<uint16_t>(v >> 16));
  }
  void bytes(const uint8_t* p, std::size_t size) {
    std::memcpy(out_ + n_, p, size);
    n_ += size;
  }
  std::size_t size() const { return n_; }
  uint8_t* data() { return out_; }

 private:
  uint8_t* out_;
  std::size_t n_ = 0;
};

// Reads fields while they fit; once one does not, every later read gives 0 and ok() is false.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> in) : in_(in) {}
  uint8_t u8() {
    if (n_ + 1 > in_.size()) return fail();
    return in_[n_++];
  }
  uint16_t u16() {
    // The low byte is read in a statement of its own because C++ leaves the order of the two
    // operands of | open, and each read moves n_. u32 does the same with its halves.
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  void bytes(uint8_t* p, std::size_t size) {
    // This bounds only the source; the caller must already have checked size against the array
    // behind p. On failure p is left untouched.
    if (n_ + size > in_.size()) {
      fail();
      return;
    }
    std::memcpy(p, in_.data() + n_, size);
    n_ += size;
  }
  bool ok() const { return ok_; }
  bool at_end() const { return n_ == in_.size(); }

 private:
  uint8_t fail() {
    ok_ = false;
    // Moving to the end makes every later field read fail too. It also makes at_end() true, so
    // at_end() means nothing unless ok() is checked with it.
    n_ = in_.size();
    return 0;
  }
  std::span<const uint8_t> in_;
  std::size_t n_ = 0;
  bool ok_ = true;
};

// The release goes out as 0 or 1, independent of the enum's own values. No count precedes the
// CRCs: the reader takes as many as its own member_crc holds.
void write_identity(Writer& w, const RomSetIdentity& id) {
  w.u8(id.release == Release::Old ? 1 : 0);
  for (const uint32_t crc : id.member_crc) w.u32(crc);
}

bool read_identity(Reader& r, RomSetIdentity& id) {
  const uint8_t release = r.u8();
  if (release > 1) return false;
  id.release = release == 1 ? Release::Old : Release::New;
  for (uint32_t& crc : id.member_crc) crc = r.u32();
  return true;
}

void write_body(Writer& w, const Packet& p) {
  switch (p.type) {
    case PacketType::hello:
      w.u8(static_cast<uint8_t>(p.hello.role));
      w.u16(p.hello.state_format);
      w.u16(p.hello.recording_version);
      write_identity(w, p.hello.rom_set);
      w.u32(p.hello.nonce);
      break;
    case PacketType::welcome: {
      const WelcomePacket& m = p.welcome;
      w.u32(m.nonce);
      w.u8(static_cast<uint8_t>(m.role));
      w.u8(m.input_delay);
      w.u8(m.dip_a);
      w.u8(m.dip_b);
      // The capped count is both written and used for the loop, so the reader finds exactly as
      // many entries as the count announces.
      const uint8_t count = m.cheat_count <= kMaxNetCheats ? m.cheat_count : kMaxNetCheats;
      w.u8(count);
      for (int i = 0; i < count; ++i) {
        w.u16(m.cheats[i].address);
        w.u8(m.cheats[i].value);
        w.u8(m.cheats[i].mask);
      }
      w.u32(m.start_frame);
      w.u32(m.state_bytes);
      w.u8(m.power_on);
      break;
    }
    case PacketType::refuse: w.u8(static_cast<uint8_t>(p.refuse.reason)); break;
    case PacketType::inputs: {
      const InputsPacket& m = p.inputs;
      // A count of 65 would go out as 64, dropping the last input; first_frame still matches the
      // first one sent.
      const uint8_t count = m.count <= kMaxInputsPerPacket ? m.count : kMaxInputsPerPacket;
      w.u32(m.first_frame);
      w.u8(count);
      w.bytes(m.player, count);
      w.bytes(m.system, count);
      w.u32(m.ack_frame);
      w.u32(m.sender_frame);
      w.u32(m.time_ms);
      w.u32(m.echo_ms);
      w.u16(m.echo_hold_ms);
      w.u8(m.paused);
      break;
    }
    case PacketType::state_chunk: {
      const StateChunkPacket& m = p.chunk;
      const uint16_t length = m.length <= kStateChunkBytes ? m.length : static_cast<uint16_t>(kStateChunkBytes);
      w.u32(m.frame);
      w.u32(m.total);
      w.u32(m.offset);
      w.u16(length);
      w.bytes(m.bytes, length);
      break;
    }
    case PacketType::state_ack:
      w.u32(p.state_ack.frame);
      w.u32(p.state_ack.received);
      break;
    case PacketType::sync_check:
      w.u32(p.sync.frame);
      w.u32(p.sync.crc);
      break;
    case PacketType::goodbye: break;
    case PacketType::frames: {
      const FramesPacket& m = p.frames;
      const uint8_t count = m.count <= kMaxInputsPerPacket ? m.count : kMaxInputsPerPacket;
      w.u32(m.first_frame);
      w.u8(count);
      w.bytes(m.p1, count);
      w.bytes(m.p2, count);
      w.bytes(m.system, count);
      break;
    }
    case PacketType::frames_ack: w.u32(p.frames_ack.next_frame); break;
  }
}

// Reads the body of a packet of the given type; false when a field is out of its range.
bool read_body(Reader& r, Packet& p) {
  // A packet that is cut short is not noticed here as such: its missing fields read as 0 and may
  // pass the range checks, so the caller must also check r.ok(). On false, p may be partly filled.
  switch (p.type) {
    case PacketType::hello: {
      HelloPacket& m = p.hello;
      const uint8_t role = r.u8();
      if (role != static_cast<uint8_t>(NetRole::player) && role != static_cast<uint8_t>(NetRole::spectator)) {
        return false;
      }
      m.role = static_cast<NetRole>(role);
      m.state_format = r.u16();
      m.recording_version = r.u16();
      if (!read_identity(r, m.rom_set)) return false;
      m.nonce = r.u32();
      return true;
    }
    case PacketType::welcome: {
      WelcomePacket& m = p.welcome;
      m.nonce = r.u32();
      const uint8_t role = r.u8();
      if (role != static_cast<uint8_t>(NetRole::player) && role != static_cast<uint8_t>(NetRole::spectator)) {
        return false;
      }
      m.role = static_cast<NetRole>(role);
      m.input_delay = r.u8();
      m.dip_a = r.u8();
      m.dip_b = r.u8();
      m.cheat_count = r.u8();
      // Must come before the loop, which uses cheat_count to index m.cheats.
      if (m.input_delay > 4 || m.cheat_count > kMaxNetCheats) return false;
      for (int i = 0; i < m.cheat_count; ++i) {
        m.cheats[i].address = r.u16();
        m.cheats[i].value = r.u8();
        m.cheats[i].mask = r.u8();
        if (m.cheats[i].address < 0xC000 || m.cheats[i].address > 0xCFFF) return false;  // work RAM only
      }
      m.start_frame = r.u32();
      m.state_bytes = r.u32();
      m.power_on = r.u8();
      return m.state_bytes > 0 && m.state_bytes <= kMaxNetStateBytes && m.power_on <= 1;
    }
    case PacketType::refuse: {
      const uint8_t reason = r.u8();
      if (reason < 1 || reason > 4) return false;
      p.refuse.reason = static_cast<RefuseReason>(reason);
      return true;
    }
    case PacketType::inputs: {
      InputsPacket& m = p.inputs;
      m.first_frame = r.u32();
      m.count = r.u8();
      // Must come before the two reads below, since the arrays hold kMaxInputsPerPacket bytes and
      // a count of up to 255 fits in the field.
      if (m.count > kMaxInputsPerPacket) return false;
      r.bytes(m.player, m.count);
      r.bytes(m.system, m.count);
      m.ack_frame = r.u32();
      m.sender_frame = r.u32();
      m.time_ms = r.u32();
      m.echo_ms = r.u32();
      m.echo_hold_ms = r.u16();
      m.paused = r.u8();
      // Keeps first_frame + count from wrapping: the highest frame allowed is 4294967231, and 64
      // more gives exactly UINT32_MAX.
      return m.paused <= 1 && m.first_frame <= UINT32_MAX - kMaxInputsPerPacket;
    }
    case PacketType::state_chunk: {
      StateChunkPacket& m = p.chunk;
      m.frame = r.u32();
      m.total = r.u32();
      m.offset = r.u32();
      m.length = r.u16();
      if (m.total == 0 || m.total > kMaxNetStateBytes || m.length == 0 || m.length > kStateChunkBytes) return false;
      // Compares by subtraction because offset + length could wrap; the first test keeps total -
      // offset from going below zero. With total 2500 and offset 2048, a length of 452 passes and
      // 453 is refused.
      if (m.offset > m.total || m.length > m.total - m.offset) return false;
      r.bytes(m.bytes, m.length);
      return true;
    }
    case PacketType::state_ack:
      p.state_ack.frame = r.u32();
      p.state_ack.received = r.u32();
      return p.state_ack.received <= kMaxNetStateBytes;
    case PacketType::sync_check:
      p.sync.frame = r.u32();
      p.sync.crc = r.u32();
      return true;
    case PacketType::goodbye: return true;
    case PacketType::frames: {
      FramesPacket& m = p.frames;
      m.first_frame = r.u32();
      m.count = r.u8();
      if (m.count > kMaxInputsPerPacket) return false;
      r.bytes(m.p1, m.count);
      r.bytes(m.p2, m.count);
      r.bytes(m.system, m.count);
      return m.first_frame <= UINT32_MAX - kMaxInputsPerPacket;
    }
    case PacketType::frames_ack: p.frames_ack.next_frame = r.u32(); return true;
  }
  return false;
}

// Relies on the type values running without a gap from 1 to frames_ack; a type added after it must
// become the new upper bound.
bool known_type(uint8_t type) { return type >= 1 && type <= static_cast<uint8_t>(PacketType::frames_ack); }

}  // namespace

std::size_t encode_packet(const Packet& packet, uint8_t* out) {
  Writer w(out);
  w.bytes(kMagic, 2);
  w.u8(kProtocolVersion);
  w.u8(static_cast<uint8_t>(packet.type));
  w.u32(packet.token);
  w.u32(0);  // the CRC, filled in below
  write_body(w, packet);
  const uint32_t crc = crc32_of(w.data(), w.size());
  // The field starts at byte 8, after magic (2), version, type and token (4). A CRC of 0x11223344
  // is stored as 44 33 22 11.
  for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<uint8_t>(crc >> (8 * i));
  return w.size();
}

DecodeResult decode_packet(std::span<const uint8_t> bytes, Packet& packet) {
  // Comes first because the copy below has room for kMaxPacketBytes only; the next check makes the
  // header bytes readable.
  if (bytes.size() > kMaxPacketBytes) return DecodeResult::too_long;
  if (bytes.size() < kPacketHeaderBytes) return DecodeResult::too_short;
  if (bytes[0] != kMagic[0] || bytes[1] != kMagic[1]) return DecodeResult::not_ours;
  // Tested before the CRC, so a packet of another version is reported as that even if its layout
  // differs.
  if (bytes[2] != kProtocolVersion) return DecodeResult::other_version;
  uint8_t copy[kMaxPacketBytes];
  std::memcpy(copy, bytes.data(), bytes.size());
  const uint32_t stored = static_cast<uint32_t>(copy[8]) | static_cast<uint32_t>(copy[9]) << 8 |
                          static_cast<uint32_t>(copy[10]) << 16 | static_cast<uint32_t>(copy[11]) << 24;
  // The sender computed the CRC with this field at zero, so it is cleared in a copy; the input is
  // read-only.
  std::memset(copy + 8, 0, 4);
  if (crc32_of(copy, bytes.size()) != stored) return DecodeResult::damaged;
  // After the CRC, so a type byte changed on the way counts as damaged, not unknown.
  if (!known_type(bytes[3])) return DecodeResult::unknown_type;
  Reader r(bytes);
  for (int i = 0; i < 4; ++i) r.u8();
  packet.type = static_cast<PacketType>(bytes[3]);
  packet.token = r.u32();
  r.u32();
  // read_body must run first, as the other two judge where it stopped: ok() refuses a body cut
  // short, at_end() one with bytes left over.
  if (!read_body(r, packet) || !r.ok() || !r.at_end()) return DecodeResult::malformed;
  return DecodeResult::ok;
}

const char* decode_result_name(DecodeResult result) {
  switch (result) {
    case DecodeResult::ok: return "ok";
    case DecodeResult::too_short: return "too short";
    case DecodeResult::too_long: return "too long";
    case DecodeResult::not_ours: return "not ours";
    case DecodeResult::other_version: return "other version";
    case DecodeResult::damaged: return "damaged";
    case DecodeResult::unknown_type: return "unknown type";
    case DecodeResult::malformed: return "malformed";
  }
  return "?";
}
