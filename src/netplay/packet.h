// The netplay wire format: every datagram is one packet of at most kMaxPacketBytes, with a magic,
// the protocol version, its type, the session's token and a CRC-32 over the whole packet. Decoding
// checks every length and range and refuses anything else; nothing in a packet is ever trusted to
// size a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "board/save_state.h"
#include "session/session.h"

constexpr std::size_t kMaxPacketBytes = 1200;  // below every path's MTU once IP and UDP are added
constexpr uint8_t kProtocolVersion = 1;
constexpr std::size_t kPacketHeaderBytes = 12;  // magic (2), version, type, token (4), CRC (4)
constexpr int kMaxInputsPerPacket = 64;         // the unacknowledged inputs repeated in each packet
constexpr int kMaxNetCheats = 32;               // cheat writes the host sends over
constexpr std::size_t kStateChunkBytes = 1024;  // a state travels in pieces of this size
constexpr uint32_t kMaxNetStateBytes = 64 * 1024;  // no state the program makes is larger
static_assert(kMaxNetStateBytes / kStateChunkBytes <= 64, "a receiver marks the chunks of a state in 64 bits");

enum class PacketType : uint8_t {
  hello = 1,        // a player or a spectator asks to join
  welcome = 2,      // the host takes them: role, input delay, DIP switches, cheats, the state to come
  refuse = 3,       // the host does not: why
  inputs = 4,       // a player's inputs from a frame on, with acknowledgement and timing
  state_chunk = 5,  // a piece of a state (the start state, or a repair)
  state_ack = 6,    // how much of a state has arrived
  sync_check = 7,   // the CRC of the confirmed state after a frame
  goodbye = 8,      // the sender leaves
  frames = 9,       // confirmed inputs of both players, to a spectator
  frames_ack = 10,  // a spectator has every frame before this one
};

enum class NetRole : uint8_t { player = 1, spectator = 2 };

// Why the host refused.
enum class RefuseReason : uint8_t {
  protocol = 1,  // another protocol, state format or recording version
  release = 2,   // the other release of the game
  rom_set = 3,   // another ROM set of the same release
  full = 4,      // a player is already there / no room for another spectator
};

struct HelloPacket {
  NetRole role = NetRole::player;
  uint16_t state_format = 0;
  uint16_t recording_version = 0;
  RomSetIdentity rom_set;
  uint32_t nonce = 0;  // echoed by the welcome, to pair it with this hello
};

struct WelcomePacket {
  uint32_t nonce = 0;
  NetRole role = NetRole::player;
  uint8_t input_delay = 0;  // 0-4 frames
  uint8_t dip_a = 0xFF;
  uint8_t dip_b = 0xFF;
  uint8_t cheat_count = 0;
  WorkRamWrite cheats[kMaxNetCheats] = {};
  uint32_t start_frame = 0;   // the session frame the state below stands before
  uint32_t state_bytes = 0;   // size of the state that follows in chunks
  uint8_t power_on = 0;       // 1: the state is the power-on state (a recording starts from power-on)
};

struct RefusePacket {
  RefuseReason reason = RefuseReason::protocol;
};

struct InputsPacket {
  uint32_t first_frame = 0;  // session frame of inputs[0]
  uint8_t count = 0;         // 0-kMaxInputsPerPacket
  uint8_t player[kMaxInputsPerPacket] = {};
  uint8_t system[kMaxInputsPerPacket] = {};
  uint32_t ack_frame = 0;     // the sender has every input of the receiver before this frame
  uint32_t sender_frame = 0;  // the frame the sender runs next (for time sync)
  uint32_t time_ms = 0;       // the sender's clock
  uint32_t echo_ms = 0;       // the latest time_ms the sender has from the receiver
  uint16_t echo_hold_ms = 0;  // how long the sender held it before this packet
  uint8_t paused = 0;         // the sender's player has paused the game
};

struct StateChunkPacket {
  uint32_t frame = 0;  // the session frame the state stands before (names the transfer)
  uint32_t total = 0;  // the state's size
  uint32_t offset = 0;
  uint16_t length = 0;
  uint8_t bytes[kStateChunkBytes] = {};
};

struct StateAckPacket {
  uint32_t frame = 0;
  uint32_t received = 0;  // bytes from the start that have arrived
};

struct SyncCheckPacket {
  uint32_t frame = 0;  // the check is of the state after this many session frames
  uint32_t crc = 0;
};

struct FramesPacket {
  uint32_t first_frame = 0;
  uint8_t count = 0;
  uint8_t p1[kMaxInputsPerPacket] = {};
  uint8_t p2[kMaxInputsPerPacket] = {};
  uint8_t system[kMaxInputsPerPacket] = {};
};

struct FramesAckPacket {
  uint32_t next_frame = 0;
};

// One decoded packet: its type says which member holds it.
struct Packet {
  PacketType type = PacketType::goodbye;
  uint32_t token = 0;  // the session's token (0 in a hello and a refusal)
  HelloPacket hello;
  WelcomePacket welcome;
  RefusePacket refuse;
  InputsPacket inputs;
  StateChunkPacket chunk;
  StateAckPacket state_ack;
  SyncCheckPacket sync;
  FramesPacket frames;
  FramesAckPacket frames_ack;
};

// What decoding made of a datagram.
enum class DecodeResult : uint8_t { ok, too_short, too_long, not_ours, other_version, damaged, unknown_type, malformed };

// Writes packet into out (kMaxPacketBytes); returns its size.
std::size_t encode_packet(const Packet& packet, uint8_t* out);
// Reads one datagram; anything but ok leaves packet unspecified and must be dropped.
DecodeResult decode_packet(std::span<const uint8_t> bytes, Packet& packet);
// A short name for a decode failure (for the counters a host shows).
const char* decode_result_name(DecodeResult result);
