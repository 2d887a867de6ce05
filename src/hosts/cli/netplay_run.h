// The headless netplay run: host, join or watch a game over UDP and play a number of confirmed
// frames, with the usual report lines and a last line of rollback and desync counts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

class RecordingFile;
class Session;

struct NetplayRunOptions {
  enum class Role : uint8_t { host, join, watch } role = Role::host;
  uint16_t port = 0;                  // host: the UDP port to listen on
  std::string address;                // join/watch: HOST:PORT
  std::filesystem::path inputs;       // this side's player plays a recording's player-1 inputs
  int input_delay = -1;               // 0-4, or -1 for the delay the round trip suggests
  uint32_t host_wait_ms = 60000;      // how long a host waits for a player
  int32_t frames = 0;                 // confirmed frames to play
  bool hashes = false;
};

// Runs the session; returns the exit code (0: every frame played; 1: refused, no answer, the
// peer gone, a recording that cannot be written). Messages go to err.
int run_headless_netplay(Session& session, const NetplayRunOptions& options, std::ostream& out, std::ostream& err,
                         RecordingFile* record);
