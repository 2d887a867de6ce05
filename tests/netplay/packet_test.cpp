// The packet format: every packet type survives encoding and decoding, and damaged, cut,
// lengthened, foreign, unknown and out-of-range packets are refused for their own reason.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "netplay/packet.h"

namespace {

// Builds packets as structs, turns them into wire bytes and checks what decode_packet makes of
// them. The first test compares fields after a round trip, the second spoils the bytes of one good
// inputs packet, and the third fills in fields with values the decoder must refuse. encoded lends
// the encoder a buffer of kMaxPacketBytes and cuts it to the length encode_packet returns, so a
// test holds just the bytes of the datagram. reseal follows a byte change when the case has to get
// past the CRC check.
std::vector<uint8_t> encoded(const Packet& p) {
  std::vector<uint8_t> out(kMaxPacketBytes);
  out.resize(encode_packet(p, out.data()));
  return out;
}

// Writes the CRC of a packet whose bytes a case changed, so that only the change is judged.
void reseal(std::vector<uint8_t>& bytes) {
  // The CRC field lies inside the range it covers, so it counts as zero while the sum is taken;
  // leaving the old value in would give another CRC.
  std::memset(bytes.data() + 8, 0, 4);
  const uint32_t crc = crc32_of(bytes.data(), bytes.size());
  // Low byte first: a CRC of 0x11223344 is stored as 44 33 22 11 in bytes 8 to 11.
  for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// The refusal cases edit this packet by position: they take the count to be four bytes into the
// body and the pause flag to be the last byte. A change of layout has to be followed there.
Packet inputs_packet() {
  Packet p;
  p.type = PacketType::inputs;
  p.token = 0xA1B2C3D4;
  p.inputs.first_frame = 100;
  p.inputs.count = 3;
  p.inputs.player[0] = 0xFE;
  p.inputs.player[2] = 0x7F;
  p.inputs.system[1] = 0xEF;
  p.inputs.ack_frame = 97;
  p.inputs.sender_frame = 102;
  p.inputs.time_ms = 5000;
  p.inputs.echo_ms = 4900;
  p.inputs.echo_hold_ms = 7;
  p.inputs.paused = 1;
  return p;
}

TEST(NetPacket, EveryTypeComesBackAsItWent) {
  Packet hello;
  hello.type = PacketType::hello;
  hello.hello.role = NetRole::spectator;
  hello.hello.state_format = kStateFormatVersion;
  hello.hello.recording_version = 1;
  hello.hello.rom_set.release = Release::Old;
  hello.hello.rom_set.member_crc[14] = 0xDEADBEEF;
  hello.hello.nonce = 42;
  // One result is reused for all the packets below, so each decode is asserted before its fields
  // are read; after a failure they could be left from the packet before.
  Packet got;
  ASSERT_EQ(decode_packet(encoded(hello), got), DecodeResult::ok);
  EXPECT_EQ(got.type, PacketType::hello);
  EXPECT_EQ(got.hello.role, NetRole::spectator);
  EXPECT_EQ(got.hello.rom_set, hello.hello.rom_set);
  EXPECT_EQ(got.hello.nonce, 42u);

  Packet welcome;
  welcome.type = PacketType::welcome;
  welcome.token = 9;
  welcome.welcome.nonce = 42;
  welcome.welcome.dip_a = 0xFE;
  welcome.welcome.cheat_count = 2;
  welcome.welcome.cheats[0] = {0xC000, 0x01, 0xFF};
  // The second entry is the one checked afterwards, which shows that the cheats are read one after
  // another and not just the first.
  welcome.welcome.cheats[1] = {0xC123, 0x09, 0x0F};
  welcome.welcome.state_bytes = 29090;
  welcome.welcome.power_on = 1;
  ASSERT_EQ(decode_packet(encoded(welcome), got), DecodeResult::ok);
  EXPECT_EQ(got.token, 9u);
  EXPECT_EQ(got.welcome.cheat_count, 2);
  EXPECT_EQ(got.welcome.cheats[1].address, 0xC123);
  EXPECT_EQ(got.welcome.cheats[1].mask, 0x0F);
  EXPECT_EQ(got.welcome.state_bytes, 29090u);

  ASSERT_EQ(decode_packet(encoded(inputs_packet()), got), DecodeResult::ok);
  EXPECT_EQ(got.inputs.first_frame, 100u);
  EXPECT_EQ(got.inputs.count, 3);
  EXPECT_EQ(got.inputs.player[2], 0x7F);
  EXPECT_EQ(got.inputs.system[1], 0xEF);
  EXPECT_EQ(got.inputs.echo_hold_ms, 7);
  EXPECT_EQ(got.inputs.paused, 1);

  Packet chunk;
  chunk.type = PacketType::state_chunk;
  chunk.chunk.frame = 60;
  chunk.chunk.total = 2000;
  chunk.chunk.offset = 1024;
  // 1024 + 976 = 2000, so this chunk ends exactly at the total: the last position that is still
  // accepted. Byte 975 is its last one.
  chunk.chunk.length = 976;
  chunk.chunk.bytes[975] = 0x55;
  ASSERT_EQ(decode_packet(encoded(chunk), got), DecodeResult::ok);
  EXPECT_EQ(got.chunk.length, 976);
  EXPECT_EQ(got.chunk.bytes[975], 0x55);
  EXPECT_LE(encoded(chunk).size(), kMaxPacketBytes);

  Packet frames;
  frames.type = PacketType::frames;
  frames.frames.first_frame = 7;
  // The count is at its limit, so this also shows that a full packet stays within kMaxPacketBytes.
  frames.frames.count = kMaxInputsPerPacket;
  frames.frames.p2[63] = 0x12;
  ASSERT_EQ(decode_packet(encoded(frames), got), DecodeResult::ok);
  EXPECT_EQ(got.frames.p2[63], 0x12);
  EXPECT_LE(encoded(frames).size(), kMaxPacketBytes);
}

TEST(NetPacket, RefusesWhatIsNotAWholeCheckedPacket) {
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    // False where the decoder must refuse before it looks at the CRC, or where the stale CRC is
    // itself the fault, as with the flipped bit. True where a later check must give the answer;
    // without a new CRC those cases would end as damaged.
    bool reseal;
    DecodeResult want;
  };
  const std::vector<Case> cases = {
      {"empty", [](auto& b) { b.clear(); }, false, DecodeResult::too_short},
      {"header cut", [](auto& b) { b.resize(kPacketHeaderBytes - 1); }, false, DecodeResult::too_short},
      {"longer than any packet", [](auto& b) { b.resize(kMaxPacketBytes + 1); }, false, DecodeResult::too_long},
      {"another program's datagram", [](auto& b) { b[0] = 'X'; }, false, DecodeResult::not_ours},
      {"another protocol version", [](auto& b) { b[2] = kProtocolVersion + 1; }, false, DecodeResult::other_version},
      {"one bit flipped", [](auto& b) { b[20] ^= 0x04; }, false, DecodeResult::damaged},
      {"unknown type", [](auto& b) { b[3] = 0x7E; }, true, DecodeResult::unknown_type},
      {"type 0", [](auto& b) { b[3] = 0; }, true, DecodeResult::unknown_type},
      {"body cut", [](auto& b) { b.pop_back(); }, true, DecodeResult::malformed},
      {"a byte too many", [](auto& b) { b.push_back(0); }, true, DecodeResult::malformed},
      {"more inputs than a packet holds", [](auto& b) { b[kPacketHeaderBytes + 4] = kMaxInputsPerPacket + 1; },
       true, DecodeResult::malformed},
      {"a pause flag of 2", [](auto& b) { b.back() = 2; }, true, DecodeResult::malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = encoded(inputs_packet());
    c.change(bytes);
    // reseal writes bytes 8 to 11 without looking at the size, so a packet shorter than the header
    // must not reach it.
    if (c.reseal && bytes.size() >= kPacketHeaderBytes) reseal(bytes);
    Packet got;
    EXPECT_EQ(decode_packet(bytes, got), c.want) << decode_result_name(c.want);
  }
}

TEST(NetPacket, RefusesFieldsOutOfTheirRange) {
  struct Case {
    const char* name;
    std::function<void(Packet&)> make;
  };
  const std::vector<Case> cases = {
      {"a chunk past the state's end",
       [](Packet& p) {
         p.type = PacketType::state_chunk;
         p.chunk.total = 1000;
         p.chunk.offset = 900;
         // 900 + 200 = 1100, which is past the total of 1000.
         p.chunk.length = 200;
       }},
      {"a state larger than any state",
       [](Packet& p) {
         p.type = PacketType::state_chunk;
         p.chunk.total = kMaxNetStateBytes + 1;
         // Ten bytes fit easily into the total, so the total itself is what gets refused.
         p.chunk.length = 10;
       }},
      {"an empty chunk",
       [](Packet& p) {
         p.type = PacketType::state_chunk;
         p.chunk.total = 10;
       }},
      {"a cheat outside work RAM",
       [](Packet& p) {
         p.type = PacketType::welcome;
         // A state size that is not zero keeps this case apart from the next one, so the address
         // 0x8000 decides.
         p.welcome.state_bytes = 100;
         p.welcome.cheat_count = 1;
         p.welcome.cheats[0] = {0x8000, 1, 0xFF};
       }},
      {"a welcome without a state",
       [](Packet& p) {
         p.type = PacketType::welcome;
         p.welcome.state_bytes = 0;
       }},
      {"a refusal for no reason we know",
       [](Packet& p) {
         p.type = PacketType::refuse;
         p.refuse.reason = static_cast<RefuseReason>(9);
       }},
      {"a hello of a third role",
       [](Packet& p) {
         p.type = PacketType::hello;
         p.hello.role = static_cast<NetRole>(7);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Packet p;
    c.make(p);
    // The encoder clamps lengths it writes; the wire may carry anything, so build the bytes by hand
    // where the encoder would not write them.
    std::vector<uint8_t> bytes = encoded(p);
    // Holds for the first case alone; the other two chunk cases have a length within the total or
    // none at all.
    if (p.type == PacketType::state_chunk && p.chunk.length > 0 && p.chunk.offset + p.chunk.length > p.chunk.total) {
      // Header, 14 bytes of chunk fields, then all 200 data bytes; whatever resize adds is zero.
      // The new CRC keeps the answer from being damaged instead of malformed.
      bytes.resize(kPacketHeaderBytes + 14 + p.chunk.length);
      reseal(bytes);
    }
    Packet got;
    EXPECT_EQ(decode_packet(bytes, got), DecodeResult::malformed);
  }
}

}  // namespace
