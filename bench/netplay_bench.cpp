// Cost of rollback netplay on a busy board (the main CPU never idles, the sound CPU plays): a
// rollback of 8 frames (load the state of the first wrong frame, 8 hidden frames, the present
// one) beside 9 plain frames, and the traffic of two players at a 60 ms round trip (packets per
// second and bytes per frame of each side, from a simulated network of 30 ms each way).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/programs/test_rom.h"
#include "netplay/netplay.h"
#include "session/session.h"

namespace {

std::unique_ptr<Board> busy_board(benchmark::State& state) {
  const test_rom::Images images = test_rom::make_images("busy_main", "", "", "busy_sound");
  if (images.program_rom[0] == 0xFF) {
    state.SkipWithError("assembled busy_main program not found in the build tree");
    return nullptr;
  }
  auto board = std::make_unique<Board>();
  board->power_on();
  test_rom::install(*board, images);
  for (int i = 0; i < 30; ++i) board->run_frame();  // past start-up
  return board;
}

NetAddress address(int port) {
  NetAddress a;
  std::string error;
  resolve_address("127.0.0.1:" + std::to_string(port), a, error);
  return a;
}

// Host and client over a simulated link; delivers every datagram after delay_ms.
struct Pair {
  std::unique_ptr<Board> host_board, client_board;
  std::unique_ptr<Session> host_session, client_session;
  std::unique_ptr<Netplay> host = std::make_unique<Netplay>(), client = std::make_unique<Netplay>();
  NetAddress host_address = address(1), client_address = address(2);
  struct Flight {
    uint32_t due;
    bool to_host;
    std::vector<uint8_t> bytes;
  };
  std::vector<Flight> flights;
  uint32_t now = 1000;
  uint32_t delay_ms = 0;

  bool make(benchmark::State& state) {
    host_board = busy_board(state);
    client_board = busy_board(state);
    if (!host_board || !client_board) return false;
    host_session = std::make_unique<Session>(*host_board, RomSetIdentity{});
    client_session = std::make_unique<Session>(*client_board, RomSetIdentity{});
    NetOptions options;
    options.token = 77;
    options.nonce = 78;
    options.input_delay = 0;
    host->host(*host_session, options, now);
    client->join(*client_session, host_address, NetRole::player, options, now);
    for (int i = 0; i < 200 && host->phase() != NetPhase::running; ++i) exchange();
    for (int i = 0; i < 200 && client->phase() != NetPhase::running; ++i) exchange();
    return host->phase() == NetPhase::running && client->phase() == NetPhase::running;
  }
  void post(Netplay& from, bool to_host) {
    for (int i = 0; i < from.outbox_size(); ++i) {
      const NetOutgoing& o = from.outbox(i);
      flights.push_back({now + delay_ms, to_host, std::vector<uint8_t>(o.bytes, o.bytes + o.size)});
    }
    from.clear_outbox();
  }
  void exchange() {
    now += 16;
    post(*host, false);
    post(*client, true);
    std::vector<Flight> later;
    for (Flight& f : flights) {
      if (f.due > now) {
        later.push_back(std::move(f));
      } else if (f.to_host) {
        host->receive(f.bytes, client_address, now);
      } else {
        client->receive(f.bytes, host_address, now);
      }
    }
    flights = std::move(later);
    host->tick(now);
    client->tick(now);
  }
};

void BM_NineFrames(benchmark::State& state) {
  auto board = busy_board(state);
  if (!board) return;
  Session session(*board, RomSetIdentity{});
  for (auto _ : state) {
    for (int i = 0; i < 9; ++i) session.step(FrameInput{}, FrameMode::normal);
    benchmark::DoNotOptimize(board->work_ram[0]);
  }
}
BENCHMARK(BM_NineFrames)->Unit(benchmark::kMicrosecond);

// The client runs 8 frames on a prediction of the host's input; then the host's real inputs
// arrive, wrong from the first of them: the measured advance loads that frame's state, runs the
// 8 frames again hidden and then the present frame.
void BM_Rollback8(benchmark::State& state) {
  Pair pair;
  if (!pair.make(state)) {
    if (!state.error_occurred()) state.SkipWithError("the pair did not connect");
    return;
  }
  Netplay& client = *pair.client;
  uint8_t host_player = 0xFF;
  uint32_t remote_next = 0;  // the first frame of the host's the client does not have
  uint32_t rolled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const uint32_t from = client.current_frame();
    for (int i = 0; i < 8; ++i) client.advance(0xFF, 0xFF, pair.now);
    client.clear_outbox();
    // The host's inputs: as predicted up to `from` (its last input went on), then 8 frames of
    // another one.
    const uint8_t before = host_player;
    host_player = static_cast<uint8_t>(host_player == 0xFF ? 0xFE : 0xFF);
    Packet p;
    p.type = PacketType::inputs;
    p.token = 77;
    p.inputs.first_frame = remote_next;
    p.inputs.count = static_cast<uint8_t>(from + 8 - remote_next);
    for (uint32_t f = remote_next; f < from + 8; ++f) {
      p.inputs.player[f - remote_next] = f < from ? before : host_player;
      p.inputs.system[f - remote_next] = 0xFF;
    }
    remote_next = from + 8;
    p.inputs.ack_frame = client.current_frame();
    p.inputs.sender_frame = client.current_frame();
    uint8_t bytes[kMaxPacketBytes];
    const std::size_t n = encode_packet(p, bytes);
    client.receive(std::span<const uint8_t>(bytes, n), pair.host_address, pair.now);
    state.ResumeTiming();
    client.advance(0xFF, 0xFF, pair.now);
    state.PauseTiming();
    rolled = client.stats().last_rollback;
    client.clear_outbox();
    state.ResumeTiming();
  }
  if (rolled != 8) state.SkipWithError("the rollback was not 8 frames long");
  state.counters["frames_rolled_back"] = rolled;
}
BENCHMARK(BM_Rollback8)->Unit(benchmark::kMicrosecond);

// Traffic of a session of 1,200 frames at a 60 ms round trip (simulated; the time measured is
// the simulation's, the counters are the figures).
void BM_TrafficAt60msRoundTrip(benchmark::State& state) {
  double packets_per_second = 0;
  double bytes_per_frame = 0;
  for (auto _ : state) {
    Pair pair;
    pair.delay_ms = 30;
    if (!pair.make(state)) {
      if (!state.error_occurred()) state.SkipWithError("the pair did not connect");
      return;
    }
    const uint32_t start_packets = pair.client->stats().packets_sent;
    const uint64_t start_bytes = pair.client->stats().bytes_sent;
    const uint32_t start_ms = pair.now;
    const uint32_t start_frame = pair.client->current_frame();
    for (int i = 0; i < 1200; ++i) {
      pair.host->advance(static_cast<uint8_t>(i / 20 % 2 ? 0xFE : 0xFF), 0xFF, pair.now);
      pair.client->advance(static_cast<uint8_t>(i / 13 % 2 ? 0xFD : 0xFF), 0xFF, pair.now);
      pair.exchange();
    }
    const double seconds = (pair.now - start_ms) / 1000.0;
    const double frames = pair.client->current_frame() - start_frame;
    packets_per_second = (pair.client->stats().packets_sent - start_packets) / seconds;
    bytes_per_frame = static_cast<double>(pair.client->stats().bytes_sent - start_bytes) / std::max(frames, 1.0);
  }
  state.counters["packets_per_s"] = packets_per_second;
  state.counters["bytes_per_frame"] = bytes_per_frame;
}
BENCHMARK(BM_TrafficAt60msRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
