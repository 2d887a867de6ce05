// The rollback session between two boards over a simulated network of our own (delay, jitter,
// loss; a simulated clock): the confirmed timeline equals a local replay of its recording on both
// sides, a forced difference is found and repaired, and junk or damaged datagrams change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "demo/demo_board.h"
#include "netplay/netplay.h"
#include "romset/rom_set.h"
#include "session/session.h"

namespace {

NetAddress address(int port) {
  NetAddress a;
  std::string error;
  EXPECT_TRUE(resolve_address("127.0.0.1:" + std::to_string(port), a, error)) << error;
  return a;
}

struct Side {
  DemoBoard demo{"vtrndk.zip"};
  Session session{*demo.board, rom_set_identity(*demo.board, Release::New)};
  std::unique_ptr<Netplay> net = std::make_unique<Netplay>();
  NetAddress self;
  std::vector<NetEvent> events;
};

struct Network {
  int delay_ms = 60;
  int jitter_ms = 10;
  double loss = 0.05;
  double junk = 0.0;  // chance per tick of a junk datagram to each side
};

struct Flight {
  uint32_t due = 0;
  int to = 0;
  NetAddress from;
  std::vector<uint8_t> bytes;
};

// The inputs of a side at a frame: a coin, a start, then a pattern.
void script(int seat, uint32_t frame, uint8_t& player, uint8_t& system) {
  player = 0xFF;
  system = 0xFF;
  const uint8_t coin = seat == 1 ? 0x01 : 0x02;
  const uint8_t start = seat == 1 ? 0x10 : 0x20;
  if (frame >= 100 && frame < 104) system = static_cast<uint8_t>(~coin);
  if (frame >= 160 && frame < 164) system = static_cast<uint8_t>(~start);
  const uint32_t period = seat == 1 ? 29 : 17;
  if (frame > 200) player = static_cast<uint8_t>(~(1u << ((frame % period) * 5 / period)));
}

// Plays until both sides confirmed `frames`; corrupt_at flips a work RAM byte on the client.
struct Match {
  Side host, client;
  Network network;
  std::mt19937 random{7};
  std::mt19937 junk_random{99};
  std::vector<Flight> flights;
  uint32_t now = 1000;

  Match() {
    host.self = address(1);
    client.self = address(2);
    NetOptions h;
    h.token = 0x1234;
    h.input_delay = 1;
    host.net->host(host.session, h, now);
    NetOptions c;
    c.nonce = 0x55;
    c.input_delay = 2;
    client.net->join(client.session, host.self, NetRole::player, c, now);
  }

  void post(Side& from, int to) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int i = 0; i < from.net->outbox_size(); ++i) {
      const NetOutgoing& o = from.net->outbox(i);
      if (unit(random) < network.loss) continue;
      const int jitter = static_cast<int>((unit(random) * 2 - 1) * network.jitter_ms);
      flights.push_back({now + static_cast<uint32_t>(network.delay_ms + jitter), to, from.self,
                         std::vector<uint8_t>(o.bytes, o.bytes + o.size)});
    }
    from.net->clear_outbox();
  }

  void junk_to(Side& side, const NetAddress& from) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(byte(junk_random)) * 5);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(junk_random));
    if (bytes.size() >= 4 && byte(junk_random) < 128) {  // looks like ours at first sight
      bytes[0] = 'V';
      bytes[1] = 'N';
      bytes[2] = kProtocolVersion;
    }
    side.net->receive(bytes, from, now);
  }

  void deliver() {
    std::sort(flights.begin(), flights.end(), [](const Flight& a, const Flight& b) { return a.due < b.due; });
    std::size_t n = 0;
    while (n < flights.size() && flights[n].due <= now) {
      Side& to = flights[n].to == 0 ? host : client;
      to.net->receive(flights[n].bytes, flights[n].from, now);
      ++n;
    }
    flights.erase(flights.begin(), flights.begin() + static_cast<long>(n));
  }

  void step_side(Side& side, int seat, uint32_t frames) {
    side.net->tick(now);
    const uint32_t confirmed = side.net->confirmed_frames();
    if (confirmed < frames && !side.net->ahead_of_peer(now)) {
      uint8_t player, system;
      script(seat, side.net->current_frame(), player, system);
      side.net->advance(player, system, now);
    }
    NetEvent e;
    while (side.net->take_event(e)) side.events.push_back(e);
    NetFrameReport r;
    while (side.net->take_report(r)) {
    }
  }

  // Runs until both have `frames` confirmed and the other's acknowledgement (bounded ticks).
  bool play(uint32_t frames, uint32_t corrupt_at = 0) {
    host.net->set_frame_limit(frames);
    client.net->set_frame_limit(frames);
    for (int tick = 0; tick < 20000; ++tick) {
      now += tick % 3 == 2 ? 16 : 17;
      deliver();
      if (network.junk > 0) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (unit(junk_random) < network.junk) junk_to(host, client.self);
        if (unit(junk_random) < network.junk) junk_to(client, host.self);
        if (unit(junk_random) < network.junk) junk_to(host, address(77));
      }
      step_side(host, 1, frames);
      step_side(client, 2, frames);
      if (corrupt_at != 0 && client.net->current_frame() == corrupt_at) {
        client.demo.board->work_ram[0x123] ^= 0x40;  // a byte the network never carries
        corrupt_at = 0;
      }
      post(host, 1);
      post(client, 0);
      if (host.net->confirmed_frames() >= frames && client.net->confirmed_frames() >= frames &&
          host.net->peers_have(frames) && client.net->peers_have(frames)) {
        return host.net->settle_at(frames) && client.net->settle_at(frames);
      }
    }
    return false;
  }
};

std::vector<uint8_t> state_of(const Session& s) {
  std::vector<uint8_t> out;
  s.save_state(false, out);
  return out;
}

bool has_event(const Side& side, NetEventKind kind) {
  return std::any_of(side.events.begin(), side.events.end(), [kind](const NetEvent& e) { return e.kind == kind; });
}

// A third board replays the recording: the state it ends at is the confirmed one.
std::vector<uint8_t> replayed(const Recording& recording, uint32_t frames) {
  DemoBoard demo("vtrndk.zip");
  Session session(*demo.board, rom_set_identity(*demo.board, Release::New));
  std::string error;
  EXPECT_TRUE(session.start_replay(recording, error)) << error;
  for (uint32_t i = 0; i < frames; ++i) {
    const FrameOutput out = session.step(FrameInput{}, FrameMode::normal);
    EXPECT_EQ(out.result, StepResult::ran) << out.error;
    if (out.result != StepResult::ran) break;
  }
  EXPECT_EQ(session.replay_cursor().checks_passed, frames / 60);
  return state_of(session);
}

TEST(Rollback, ConfirmedTimelineEqualsALocalReplayOnBothSides) {
  Match m;
  m.network.delay_ms = 80;
  ASSERT_TRUE(m.play(900)) << static_cast<int>(m.host.net->phase()) << " " << static_cast<int>(m.client.net->phase())
                           << " " << static_cast<int>(m.client.net->end()) << " " << m.client.net->confirmed_frames();
  EXPECT_TRUE(has_event(m.host, NetEventKind::connected));
  EXPECT_TRUE(has_event(m.client, NetEventKind::connected));
  EXPECT_GT(m.host.net->stats().rollbacks + m.client.net->stats().rollbacks, 0u);
  EXPECT_LE(m.client.net->stats().longest_rollback, static_cast<uint32_t>(kNetPredictionWindow));
  EXPECT_EQ(m.host.net->stats().desyncs, 0u);
  const Recording& recording = m.host.net->recording();
  EXPECT_EQ(recording.log.frames, 900u);
  EXPECT_EQ(recording.log.events, m.client.net->recording().log.events);
  EXPECT_TRUE(recording.start_state.empty());  // both started from power-on
  const std::vector<uint8_t> host_state = state_of(m.host.session);
  EXPECT_EQ(host_state, state_of(m.client.session));
  EXPECT_EQ(host_state, replayed(recording, 900));
}

TEST(Rollback, AForcedDifferenceIsReportedAndRepairedFromTheHostsState) {
  Match m;
  ASSERT_TRUE(m.play(900, 200));
  EXPECT_GE(m.client.net->stats().desyncs, 1u);
  EXPECT_GE(m.host.net->stats().desyncs, 1u);
  EXPECT_GE(m.client.net->stats().repaired, 1u);
  EXPECT_TRUE(has_event(m.client, NetEventKind::desync));
  EXPECT_TRUE(has_event(m.client, NetEventKind::repaired));
  // After the repair both run the same frames again and end in the same state.
  EXPECT_EQ(state_of(m.host.session), state_of(m.client.session));
  EXPECT_EQ(state_of(m.host.session), replayed(m.host.net->recording(), 900));
}

TEST(Rollback, JunkAndDamagedDatagramsChangeNothing) {
  Match clean;
  ASSERT_TRUE(clean.play(600));
  Match noisy;
  noisy.network.junk = 0.5;
  ASSERT_TRUE(noisy.play(600));
  EXPECT_GT(noisy.host.net->stats().dropped, 100u);
  EXPECT_GT(noisy.client.net->stats().dropped, 100u);
  EXPECT_EQ(state_of(noisy.host.session), state_of(clean.host.session));
  EXPECT_EQ(state_of(noisy.client.session), state_of(clean.host.session));
  EXPECT_EQ(noisy.host.net->recording().log.events, clean.host.net->recording().log.events);
}

TEST(Rollback, AnotherRomSetIsRefusedAtTheHandshake) {
  Side host, client;
  host.self = address(1);
  client.self = address(2);
  NetOptions options;
  options.token = 5;
  host.net->host(host.session, options, 0);
  client.demo.board->program_rom[0x100] ^= 1;  // a different set of the same release
  Session other(*client.demo.board, rom_set_identity(*client.demo.board, Release::New));
  client.net->join(other, host.self, NetRole::player, options, 0);
  for (uint32_t now = 0; now < 2000 && client.net->phase() != NetPhase::ended; now += 16) {
    client.net->tick(now);
    for (int i = 0; i < client.net->outbox_size(); ++i) {
      const NetOutgoing& o = client.net->outbox(i);
      host.net->receive(std::span<const uint8_t>(o.bytes, o.size), client.self, now);
    }
    client.net->clear_outbox();
    for (int i = 0; i < host.net->outbox_size(); ++i) {
      const NetOutgoing& o = host.net->outbox(i);
      client.net->receive(std::span<const uint8_t>(o.bytes, o.size), host.self, now);
    }
    host.net->clear_outbox();
  }
  EXPECT_EQ(client.net->end(), NetEnd::refused);
  NetEvent e;
  bool told = false;
  while (client.net->take_event(e)) told |= e.kind == NetEventKind::refused && e.reason == RefuseReason::rom_set;
  EXPECT_TRUE(told);
  EXPECT_EQ(host.net->phase(), NetPhase::waiting);  // the host still waits for a player
  bool host_told = false;
  while (host.net->take_event(e)) host_told |= e.kind == NetEventKind::refused_peer;
  EXPECT_TRUE(host_told);
}

}  // namespace

namespace {

// A hello with a forged sender address: the host answers with one small welcome and sends no state
// until the welcome is acknowledged with its token, and the seat is free again after a while.
TEST(Rollback, AForgedHelloGetsNoStateAndDoesNotKeepTheSeat) {
  Side host;
  host.self = address(1);
  NetOptions options;
  options.token = 0x77;
  host.net->host(host.session, options, 0);
  Packet hello;
  hello.type = PacketType::hello;
  hello.hello.state_format = kStateFormatVersion;
  hello.hello.recording_version = kRecordingVersion;
  hello.hello.rom_set = host.session.identity();
  uint8_t bytes[kMaxPacketBytes];
  const std::size_t n = encode_packet(hello, bytes);
  host.net->receive(std::span<const uint8_t>(bytes, n), address(99), 10);
  std::size_t sent = 0;
  for (uint32_t now = 10; now < 4000; now += 16) {
    host.net->tick(now);
    for (int i = 0; i < host.net->outbox_size(); ++i) sent += host.net->outbox(i).size;
    host.net->clear_outbox();
  }
  EXPECT_LT(sent, 2 * n);  // the welcome alone: no amplification towards the forged address
  EXPECT_EQ(host.net->phase(), NetPhase::loading);
  for (uint32_t now = 4000; now < 6000; now += 16) host.net->tick(now);
  EXPECT_EQ(host.net->phase(), NetPhase::waiting);  // the seat is free for the real player
}

}  // namespace
