// Two headless programs play over loopback through a relay of our own that delays, drops and
// reorders their packets; a spectator watches the host. Both recordings must be the same file and
// replay with every check, the final states must equal a local replay's, and a player with
// another release is refused at the handshake.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/udp_socket.h"
#include "session/input_log.h"
#include "ui/playback/state_files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

// A free UDP port at this moment (other programs on this machine take ports too).
uint16_t free_port() {
  UdpSocket probe;
  std::string error;
  if (!probe.listen(0, error)) return 0;
  return probe.local_port();
}

NetAddress loopback(uint16_t port) {
  NetAddress a;
  std::string error;
  resolve_address("127.0.0.1:" + std::to_string(port), a, error);
  return a;
}

// Forwards datagrams between the host and whoever else writes to it, each one late by a delay
// with jitter (so some overtake others), some dropped, and none at all during a burst.
class Relay {
 public:
  struct Faults {
    int delay_ms = 60;
    int jitter_ms = 10;
    double loss = 0.05;
    int burst_start_ms = 8000;  // from the first packet
    int burst_ms = 500;
  };

  Relay(uint16_t host_port, Faults faults) : host_(loopback(host_port)), faults_(faults) {
    std::string error;
    socket_.listen(0, error);
    port_ = socket_.local_port();
    thread_ = std::thread([this] { run(); });
  }
  ~Relay() {
    stop_ = true;
    thread_.join();
  }
  uint16_t port() const { return port_; }
  int forwarded() const { return forwarded_; }
  int dropped() const { return dropped_; }

 private:
  struct Held {
    std::chrono::steady_clock::time_point due;
    NetAddress to;
    std::vector<uint8_t> bytes;
  };

  void run() {
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Held> held;
    std::vector<uint8_t> buffer(2048);
    NetAddress player;
    std::chrono::steady_clock::time_point first{};
    while (!stop_) {
      socket_.wait(2);
      const auto now = std::chrono::steady_clock::now();
      NetAddress from;
      long size;
      while ((size = socket_.receive(buffer.data(), buffer.size() - 1, from)) >= 0) {
        if (first == std::chrono::steady_clock::time_point{}) first = now;
        const bool from_host = from == host_;
        if (!from_host) player = from;
        const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - first).count();
        const bool burst = since >= faults_.burst_start_ms && since < faults_.burst_start_ms + faults_.burst_ms;
        if (burst || unit(random) < faults_.loss || (from_host && !player.valid())) {
          ++dropped_;
          continue;
        }
        const int jitter = static_cast<int>((unit(random) * 2.0 - 1.0) * faults_.jitter_ms);
        held.push_back({now + std::chrono::milliseconds(faults_.delay_ms + jitter), from_host ? player : host_,
                        std::vector<uint8_t>(buffer.begin(), buffer.begin() + size)});
      }
      for (std::size_t i = 0; i < held.size();) {
        if (held[i].due <= now) {
          socket_.send(held[i].bytes.data(), held[i].bytes.size(), held[i].to);
          ++forwarded_;
          held[i] = std::move(held.back());
          held.pop_back();
        } else {
          ++i;
        }
      }
    }
  }

  UdpSocket socket_;
  NetAddress host_;
  Faults faults_;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> forwarded_{0};
  std::atomic<int> dropped_{0};
  std::thread thread_;
};

std::string read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The report lines of a run (frame lines and the netplay line), without the banner.
std::vector<std::string> frame_lines(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    const std::size_t end = out.find('\n', start);
    const std::string line = out.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line.rfind("  frame ", 0) == 0) lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::string state_line(const std::string& out) {
  const std::size_t at = out.find("  state: ");
  return at == std::string::npos ? "" : out.substr(at, out.find('\n', at) - at);
}

// A recording whose player 1 puts in a coin, starts and then moves and fires in a pattern of its
// own (period and phase differ per side), for --inputs.
std::filesystem::path scripted_inputs(const TempDir& dir, const std::string& name, int period, int phase) {
  Recording recording;
  for (int f = 0; f < 3200; ++f) {
    uint8_t p1 = 0xFF;
    uint8_t system = 0xFF;
    if (f >= 120 && f < 126) system = static_cast<uint8_t>(~0x01);  // coin
    if (f >= 200 && f < 206) system = static_cast<uint8_t>(~0x10);  // start
    const int t = (f + phase) % period;
    if (f > 240) p1 = static_cast<uint8_t>(~(1u << ((t * 4) / period)) & (t % 7 == 0 ? 0xEF : 0xFF));
    recording.log.note_inputs(p1, 0xFF, system);
    recording.log.note_frame();
  }
  const std::filesystem::path path = dir / (name + ".vrp");
  std::string error;
  EXPECT_TRUE(write_recording(path, recording, error)) << error;
  return path;
}

ProcessResult run_vtrn(const std::vector<std::string>& args) {
  ProcessOptions options;
  options.cwd = VTRN_BINARY_DIR;
  return run_process(VTRN_EXE, args, options);
}

// Scripted inputs for each side: a recording made by a local run whose player 1 moves.
TEST(NetplayOverRelay, TwoPlayersThroughDelayLossAndABurstAgreeWithALocalReplay) {
  TempDir dir;
  constexpr int kFrames = 3000;
  const std::string frames = std::to_string(kFrames);
  const uint16_t host_port = free_port();
  ASSERT_NE(host_port, 0);
  Relay relay(host_port, Relay::Faults{});

  const std::string host_inputs = scripted_inputs(dir, "host-script", 37, 0).string();
  const std::string client_inputs = scripted_inputs(dir, "client-script", 23, 11).string();
  ProcessResult host, client, spectator;
  std::thread host_thread([&] {
    host = run_vtrn({"roms/vtrndk.zip", "--host", std::to_string(host_port), "--headless", frames, "--record",
                     (dir / "host.vrp").string(), "--save-state", (dir / "host.vst").string(), "--delay", "2", "--inputs", host_inputs});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::thread client_thread([&] {
    client = run_vtrn({"roms/vtrndk.zip", "--connect", "127.0.0.1:" + std::to_string(relay.port()), "--headless",
                       frames, "--record", (dir / "client.vrp").string(), "--save-state",
                       (dir / "client.vst").string(), "--delay", "1", "--inputs", client_inputs});
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  std::thread spectator_thread([&] {
    spectator = run_vtrn({"roms/vtrndk.zip", "--watch", "127.0.0.1:" + std::to_string(host_port), "--headless",
                          frames, "--save-state", (dir / "spectator.vst").string()});
  });
  host_thread.join();
  client_thread.join();
  spectator_thread.join();

  ASSERT_EQ(host.exit_code, 0) << host.err;
  ASSERT_EQ(client.exit_code, 0) << client.err;
  ASSERT_EQ(spectator.exit_code, 0) << spectator.err;
  EXPECT_GT(relay.dropped(), 0);
  EXPECT_NE(host.out.find("netplay: " + frames + " frames, "), std::string::npos) << host.out;
  EXPECT_NE(client.out.find("netplay: " + frames + " frames, "), std::string::npos) << client.out;
  // The same confirmed frames on both sides, line for line.
  EXPECT_EQ(frame_lines(host.out), frame_lines(client.out));
  EXPECT_EQ(frame_lines(host.out).size(), static_cast<std::size_t>(kFrames / 60 + 1));
  // One recording: the same file from both sides.
  const std::string host_recording = read_bytes(dir / "host.vrp");
  ASSERT_FALSE(host_recording.empty());
  const std::string client_recording = read_bytes(dir / "client.vrp");
  EXPECT_TRUE(host_recording == client_recording)
      << "the recordings differ (" << host_recording.size() << " and " << client_recording.size() << " bytes)";
  // The end states agree with each other, with the spectator's and with a local replay.
  EXPECT_FALSE(state_line(host.out).empty());
  EXPECT_EQ(state_line(host.out), state_line(client.out));
  EXPECT_EQ(state_line(host.out), state_line(spectator.out));
  // The spectator joined late: the frames it reports are the players' frames from then on.
  const std::vector<std::string> watched = frame_lines(spectator.out);
  ASSERT_FALSE(watched.empty());
  const std::vector<std::string> played = frame_lines(host.out);
  EXPECT_TRUE(std::equal(watched.rbegin(), watched.rend(), played.rbegin())) << spectator.out;
  const ProcessResult replay = run_vtrn({"roms/vtrndk.zip", "--replay", (dir / "host.vrp").string(), "--headless",
                                         frames, "--save-state", (dir / "replay.vst").string()});
  ASSERT_EQ(replay.exit_code, 0) << replay.err;
  EXPECT_NE(replay.out.find("  replay: " + frames + " of " + frames + " recorded frames, 50 checks matched"),
            std::string::npos)
      << replay.out;
  EXPECT_EQ(state_line(replay.out), state_line(host.out));
  EXPECT_EQ(frame_lines(replay.out), frame_lines(host.out));
}

// A player with the other release is told why, and the host goes on waiting for a right one.
TEST(NetplayOverRelay, AnotherReleaseIsRefusedAtTheHandshakeOnBothSides) {
  const uint16_t host_port = free_port();
  ASSERT_NE(host_port, 0);
  ProcessResult host, wrong, right;
  std::thread host_thread([&] { host = run_vtrn({"roms/vtrndk.zip", "--host", std::to_string(host_port), "--headless", "30"}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  wrong = run_vtrn({"roms/vtrnkod.zip", "--connect", "127.0.0.1:" + std::to_string(host_port), "--headless", "30"});
  right = run_vtrn({"roms/vtrndk.zip", "--connect", "[::1]:" + std::to_string(host_port), "--headless", "30"});
  host_thread.join();
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_NE(wrong.err.find("Netplay: refused: the other side runs the other release of the game"), std::string::npos)
      << wrong.err;
  EXPECT_NE(host.err.find("Netplay: refused a peer: the other side runs the other release of the game"),
            std::string::npos)
      << host.err;
  EXPECT_EQ(host.exit_code, 0) << host.err;
  EXPECT_EQ(right.exit_code, 0) << right.err;
  EXPECT_NE(right.out.find("netplay: 30 frames"), std::string::npos) << right.out;
}

}  // namespace
