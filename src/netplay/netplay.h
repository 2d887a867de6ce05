// Rollback netplay over one session: two players (the host is player 1, the one who joins is
// player 2) and any spectators. Each player's input plays at once (after the input delay); the
// other's is predicted (their last one) until it arrives, and a wrong prediction loads the state
// of the first wrong frame and runs the frames since again, hidden. Confirmed frames (both inputs
// known) make the recording and every 60 frames both sides compare the CRC of their state; the
// host's state repairs a difference.
//
// No sockets and no clock here: the caller hands over each datagram that arrives and the time,
// and sends what outbox() holds. Everything is sized at start; a frame allocates nothing, and
// nothing a peer sends can make it allocate, write a file or run without bound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "netplay/packet.h"
#include "platform/udp_socket.h"
#include "session/session.h"

constexpr int kNetStateRing = 16;        // states kept for rollback (frames)
constexpr int kNetPredictionWindow = 12; // frames a player may run past the other's last input
constexpr int kNetInputRing = 1024;      // confirmed inputs kept for spectators
constexpr int kNetMaxSpectators = 8;
constexpr int kNetOutbox = 64;
constexpr int kNetEvents = 32;
constexpr uint32_t kNetPeerQuietMs = 3000;  // the game pauses after this long without a packet
constexpr uint32_t kNetPeerGoneMs = 30000;  // and the session ends after this long
constexpr uint32_t kNetJoinTimeoutMs = 10000;
constexpr uint32_t kNetUnansweredMs = 5000;  // a welcome not acknowledged frees the seat
constexpr int kNetAutoDelay = -1;

enum class NetSide : uint8_t { host, client, spectator };
enum class NetPhase : uint8_t { waiting, joining, loading, running, ended };
enum class NetEnd : uint8_t { none, finished, refused, no_answer, peer_lost, peer_left, failed };

// What happened, for the notices and the log.
enum class NetEventKind : uint8_t {
  connected,        // frame: the first session frame
  refused,          // reason: why the host refused us
  refused_peer,     // reason: why we refused someone
  peer_quiet,       // no packet for 3 s: the game waits
  peer_back,
  peer_paused,      // the other player paused / resumed
  peer_resumed,
  spectator_joined,
  desync,           // frame: the states differ after this frame
  repaired,         // frame: the host's state was loaded
  ended,            // end: why
};

struct NetEvent {
  NetEventKind kind = NetEventKind::connected;
  uint32_t frame = 0;
  RefuseReason reason = RefuseReason::protocol;
  NetEnd end = NetEnd::none;
};

// Counters for the indicator, the report and the tests.
struct NetStats {
  uint32_t rollbacks = 0;
  uint32_t longest_rollback = 0;
  uint32_t last_rollback = 0;     // frames rolled back by the last advance
  uint32_t frames_rolled_back = 0;
  uint32_t desyncs = 0;
  uint32_t repaired = 0;
  uint32_t stalls = 0;            // ticks waiting for the other's input
  uint32_t dropped = 0;           // packets dropped: malformed, unknown, from strangers, out of place
  uint32_t dropped_by_result[8] = {};
  uint32_t packets_sent = 0;
  uint64_t bytes_sent = 0;
  uint32_t packets_received = 0;
  uint32_t rtt_ms = 0;            // the last measured round trip
  int input_delay = 0;
};

// What the session was set to at the start, for both sides.
struct NetOptions {
  int input_delay = kNetAutoDelay;  // 0-4, or chosen from the measured round trip
  uint8_t dip_a = 0xFF;             // the host's; a client takes the host's
  uint8_t dip_b = 0xFF;
  std::vector<WorkRamWrite> cheats;  // the host's (at most kMaxNetCheats)
  uint32_t token = 0;                // the host's random session token
  uint32_t nonce = 0;                // a joiner's random hello nonce
};

// A report of a confirmed frame (what the headless run prints).
struct NetFrameReport {
  uint32_t frame = 0;  // session frames confirmed (1 = the first)
  uint16_t main_pc = 0;
  uint16_t sound_pc = 0;
  uint8_t bank = 0;
  uint8_t video = 0;
  uint8_t vram = 0;
  uint32_t samples = 0;
};

struct NetOutgoing {
  NetAddress to;
  uint16_t size = 0;
  uint8_t bytes[kMaxPacketBytes] = {};
};

class Netplay {
 public:
  // Sizes every buffer once.
  Netplay();

  // Host: waits for a player (and takes spectators) on the session; run-ahead is turned off.
  void host(Session& session, const NetOptions& options, uint32_t now_ms);
  // Join the host at address as a player or a spectator.
  void join(Session& session, const NetAddress& address, NetRole role, const NetOptions& options, uint32_t now_ms);

  // One datagram from the network.
  void receive(std::span<const uint8_t> bytes, const NetAddress& from, uint32_t now_ms);
  // Timers: resends, keep-alives, the quiet and gone peer. Call at least once per frame.
  void tick(uint32_t now_ms);

  // The local player's controls: their input byte and the system byte with only their own bits
  // pressed (see seat_controls). True when a frame ran: its picture and its samples are the
  // board's now. False while waiting for the other player, paused, or not running.
  bool advance(uint8_t player, uint8_t system, uint32_t now_ms);
  // True when this side runs ahead of the other by two frames or more: the caller lets one
  // frame's time pass without advancing.
  bool ahead_of_peer(uint32_t now_ms) const;

  // The local player's pause (both sides stand still while either has paused).
  void set_paused(bool paused) { local_paused_ = paused; }
  bool paused() const { return local_paused_ || peer_paused_; }
  bool peer_quiet() const { return peer_quiet_; }

  // No frame past this many session frames is confirmed (recorded), nor run by a spectator.
  void set_frame_limit(uint32_t frames) { frame_limit_ = frames; }

  // Sends a goodbye and ends the session.
  void leave(uint32_t now_ms);
  // Brings the board to the confirmed state after `frames` session frames (frames must be
  // confirmed and still held): the state a local replay of the recording ends at.
  bool settle_at(uint32_t frames);

  NetSide side() const { return side_; }
  NetPhase phase() const { return phase_; }
  NetEnd end() const { return end_; }
  // Session frames run on the shown timeline, and confirmed (both inputs known, recorded).
  uint32_t current_frame() const { return current_; }
  uint32_t confirmed_frames() const { return recorded_until_; }
  // True when the peer has acknowledged every input of ours before frame and every spectator
  // has the confirmed frames before it (so this side may leave).
  bool peers_have(uint32_t frame) const;
  const NetStats& stats() const { return stats_; }
  const Recording& recording() const { return recording_; }
  const NetAddress& peer() const { return peer_; }

  // Packets to send, and the events since the last take.
  int outbox_size() const { return outbox_count_; }
  const NetOutgoing& outbox(int i) const { return outbox_[i]; }
  void clear_outbox() { outbox_count_ = 0; }
  bool take_event(NetEvent& event);
  bool take_report(NetFrameReport& report);

 private:
  struct FrameSlot {
    BoardState state;          // the state before this frame
    uint8_t used_remote_player = 0xFF;
    uint8_t used_remote_system = 0xFF;
    bool has_check = false;
    BoardCheck check;          // the recording's check after this frame
    bool has_sync = false;
    uint32_t sync_crc = 0;     // the CRC of the state after this frame
    NetFrameReport report;
  };
  struct Transfer {
    bool active = false;
    uint32_t frame = 0;
    uint32_t total = 0;
    uint32_t done = 0;         // sender: acknowledged; receiver: arrived
    uint32_t sent = 0;         // sender: sent at least once
    bool confirmed = false;    // sender: the receiver has acknowledged with the token (its address is its own)
    uint64_t arrived = 0;      // receiver: which chunks have arrived (kMaxNetStateBytes / kStateChunkBytes of them)
    uint32_t last_send_ms = 0;
    std::vector<uint8_t> bytes;
  };
  struct Spectator {
    bool used = false;
    NetAddress address;
    uint32_t next_frame = 0;   // the first frame it still needs
    uint32_t last_heard_ms = 0;
    uint32_t last_send_ms = 0;
    Transfer transfer;
  };

  void reset_common(Session& session, const NetOptions& options, uint32_t now_ms);
  void send(const Packet& packet, const NetAddress& to);
  void event(NetEventKind kind, uint32_t frame = 0, RefuseReason reason = RefuseReason::protocol);
  void finish(NetEnd end);
  void handle_hello(const Packet& p, const NetAddress& from, uint32_t now_ms);
  void handle_welcome(const Packet& p, uint32_t now_ms);
  void handle_inputs(const InputsPacket& m, uint32_t now_ms);
  void handle_chunk(const StateChunkPacket& m, uint32_t now_ms);
  void handle_sync(const SyncCheckPacket& m, uint32_t now_ms);
  void handle_frames(const FramesPacket& m);
  void state_loaded(uint32_t frame, bool repair);
  void start_running();
  void start_transfer(Transfer& t, uint32_t frame, uint32_t now_ms);
  void pump_transfer(Transfer& t, const NetAddress& to, uint32_t now_ms, bool force);
  void send_inputs(uint32_t now_ms);
  void send_state_ack(uint32_t now_ms);
  void send_frames(Spectator& s, uint32_t now_ms);
  void rollback_if_wrong();
  void run_frame(uint32_t frame, const FrameInput& board_inputs);
  FrameInput board_inputs(uint32_t frame, bool& used_prediction, uint8_t& remote_player, uint8_t& remote_system) const;
  void confirm_frames();
  void capture_state_at(uint32_t frame, std::vector<uint8_t>& out);
  int choose_delay() const;
  FrameSlot& slot(uint32_t frame) { return slots_[frame % kNetStateRing]; }
  const FrameSlot& slot(uint32_t frame) const { return slots_[frame % kNetStateRing]; }

  Session* session_ = nullptr;
  NetSide side_ = NetSide::host;
  NetPhase phase_ = NetPhase::ended;
  NetEnd end_ = NetEnd::none;
  NetOptions options_;
  NetStats stats_;
  NetAddress peer_;
  uint32_t token_ = 0;
  uint64_t base_frame_ = 0;       // the board's frame count at session frame 0
  bool power_on_start_ = false;
  uint32_t started_ms_ = 0;
  uint32_t last_heard_ms_ = 0;
  uint32_t last_hello_ms_ = 0;
  uint32_t last_inputs_ms_ = 0;
  uint32_t transfer_started_ms_ = 0;
  uint32_t last_ack_ms_ = 0;
  bool peer_quiet_ = false;
  bool local_paused_ = false;
  bool peer_paused_ = false;
  bool host_left_ = false;
  uint32_t frame_limit_ = UINT32_MAX;  // a spectator's host said goodbye; the frames it sent still play
  int delay_ = 0;

  // Frames: current_ is the next frame to run; local inputs are known before local_next_, the
  // peer's before remote_next_ (the peer has ours before peer_ack_). first_wrong_ is the first
  // frame run with a prediction that turned out wrong (kNone: none).
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t current_ = 0;
  uint32_t start_frame_ = 0;  // the session frame this side started at
  uint32_t local_next_ = 0;
  uint32_t remote_next_ = 0;
  uint32_t peer_ack_ = 0;
  uint32_t first_wrong_ = kNone;
  uint32_t recorded_until_ = 0;
  uint32_t peer_frame_ = 0;        // the frame the peer said it runs next
  uint32_t peer_frame_ms_ = 0;     // when we heard it
  uint32_t peer_time_ms_ = 0;      // the peer's clock in its latest packet, and when it came
  uint32_t peer_time_at_ms_ = 0;
  bool have_peer_time_ = false;
  std::vector<FrameSlot> slots_;
  std::vector<uint8_t> local_player_, local_system_, remote_player_, remote_system_;
  std::vector<uint8_t> confirmed_p1_, confirmed_p2_, confirmed_system_;
  // The last sync checks of each side: frame and CRC.
  struct SyncEntry {
    uint32_t frame = kNone;
    uint32_t crc = 0;
  };
  SyncEntry own_sync_[8], peer_sync_[8];
  uint32_t repair_frame_sent_ = kNone;
  uint32_t finished_frame_ = kNone;  // the last state that arrived whole, and its size
  uint32_t finished_total_ = 0;

  Transfer transfer_;  // host: the start state or a repair to the player; client: the one arriving
  Spectator spectators_[kNetMaxSpectators];
  Recording recording_;
  std::vector<uint8_t> scratch_;  // a state being captured

  NetOutgoing outbox_[kNetOutbox];
  int outbox_count_ = 0;
  NetEvent events_[kNetEvents];
  int event_head_ = 0, event_count_ = 0;
  NetFrameReport reports_[kNetStateRing * 2];
  int report_head_ = 0, report_count_ = 0;
};

// A one-line text for an event (English; the interactive programs show their own).
std::string net_event_text(const NetEvent& event);
// Why a host refused, in words.
const char* refuse_reason_text(RefuseReason reason);
