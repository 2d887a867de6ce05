// libFuzzer target: a stream of datagrams (each a 2-byte length and its bytes, with a first byte
// that says who sent it) into a host and a joining player of the netplay session, whose frames
// run between datagrams. Whatever comes, nothing may crash, hang or grow without bound; a packet
// that decodes must encode back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "netplay/netplay.h"
#include "netplay/packet.h"
#include "session/session.h"

namespace {

NetAddress address(int port) {
  NetAddress a;
  std::string error;
  resolve_address("127.0.0.1:" + std::to_string(port), a, error);
  return a;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<Board> host_board = [] {
    auto b = std::make_unique<Board>();
    b->power_on();
    return b;
  }();
  static std::unique_ptr<Board> client_board = [] {
    auto b = std::make_unique<Board>();
    b->power_on();
    return b;
  }();
  static const NetAddress kHost = address(1), kClient = address(2), kStranger = address(3);
  static auto host = std::make_unique<Netplay>();
  static auto client = std::make_unique<Netplay>();
  host_board->power_on();
  client_board->power_on();
  Session host_session(*host_board, RomSetIdentity{});
  Session client_session(*client_board, RomSetIdentity{});
  NetOptions options;
  options.token = 0x01020304;  // fixed, so the fuzzer can find packets of the session
  options.nonce = 0x05060708;
  host->host(host_session, options, 1000);
  client->join(client_session, kHost, NetRole::player, options, 1000);

  uint32_t now = 1000;
  std::size_t at = 0;
  for (int datagram = 0; datagram < 64 && at + 3 <= size; ++datagram) {
    const uint8_t who = data[at];
    const std::size_t length = std::min<std::size_t>(data[at + 1] | (data[at + 2] << 8), size - at - 3);
    const std::span<const uint8_t> bytes(data + at + 3, length);
    at += 3 + length;

    Packet packet;
    if (decode_packet(bytes, packet) == DecodeResult::ok) {
      uint8_t again[kMaxPacketBytes];
      const std::size_t n = encode_packet(packet, again);
      if (n != bytes.size() || std::memcmp(again, bytes.data(), n) != 0) std::abort();
    }
    const NetAddress& from = (who & 3) == 0 ? kClient : (who & 3) == 1 ? kHost : kStranger;
    if (who & 4) {
      client->receive(bytes, from, now);
    } else {
      host->receive(bytes, from, now);
    }
    now += (who >> 3) * 7;
    host->tick(now);
    client->tick(now);
    host->advance(0xFF, 0xFF, now);
    client->advance(who, 0xFF, now);
    host->clear_outbox();
    client->clear_outbox();
    NetEvent e;
    while (host->take_event(e) || client->take_event(e)) {
    }
    NetFrameReport r;
    while (host->take_report(r) || client->take_report(r)) {
    }
  }
  return 0;
}
