// Rollback netplay: the frames (prediction, rollback, confirmation, the recording) and the
// packets (handshake, inputs, states, checks, spectators).
#include "netplay/netplay.h"

#include <algorithm>
#include <cstring>

namespace {

// Plays a two-player game over packets with rollback: each side steps its own board at once,
// predicts the other's input, and reruns from a saved state when the prediction was wrong.
// receive() decodes packets and hands them to the handlers, which fill the input rings and mark
// the earliest wrong frame. advance() then rolls back, runs the next frame, sends inputs and
// confirms frames, while tick() drives resends and timeouts. Outgoing packets gather in outbox_
// for the caller to drain. Spectators replay confirmed frames. host() or join() has to come first,
// since they set session_.
constexpr uint32_t kHelloEveryMs = 250;
constexpr uint32_t kInputsEveryMs = 50;      // keep-alive while no frame runs
constexpr uint32_t kChunkResendMs = 120;
constexpr uint32_t kChunksInFlight = 8;
// Length of a frame in milliseconds, about 60.1 frames a second; choose_delay and ahead_of_peer
// use it to turn measured times into frames.
constexpr double kFrameMs = 16.64;
// Session frames between state checks. Entries are matched by frame number, so both sides need the
// same value; with 60 the checks fall after frames 59, 119, 179 and so on.
constexpr uint32_t kSyncEvery = 60;

}  // namespace

// Rings and buffers get their memory here, before play. The input rings are indexed by frame %
// kNetInputRing and start as 0xFF, which is neutral input; reserving kMaxNetStateBytes lets states
// up to that size be captured or received without a new allocation.
Netplay::Netplay() {
  slots_.resize(kNetStateRing);
  for (auto* v : {&local_player_, &local_system_, &remote_player_, &remote_system_, &confirmed_p1_, &confirmed_p2_,
                  &confirmed_system_}) {
    v->assign(kNetInputRing, 0xFF);
  }
  transfer_.bytes.reserve(kMaxNetStateBytes);
  scratch_.reserve(kMaxNetStateBytes);
  for (Spectator& s : spectators_) s.transfer.bytes.reserve(kMaxNetStateBytes);
}

// Puts everything back to frame 0 for a new session. The session's own run-ahead and rewind go off
// first, because from here on this class steps and restores the board and keeps the states to go
// back to in slots_.
void Netplay::reset_common(Session& session, const NetOptions& options, uint32_t now_ms) {
  session_ = &session;
  session.set_run_ahead(0);
  session.configure_rewind(0, 0);
  options_ = options;
  if (options_.cheats.size() > kMaxNetCheats) options_.cheats.resize(kMaxNetCheats);
  stats_ = NetStats{};
  end_ = NetEnd::none;
  peer_ = NetAddress{};
  // These clocks all start at now, so a timeout cannot fire from times an earlier session left
  // behind.
  started_ms_ = last_heard_ms_ = last_hello_ms_ = last_inputs_ms_ = now_ms;
  peer_quiet_ = local_paused_ = peer_paused_ = false;
  current_ = local_next_ = remote_next_ = peer_ack_ = recorded_until_ = peer_frame_ = 0;
  first_wrong_ = kNone;
  delay_ = 0;
  host_left_ = false;
  have_peer_time_ = false;
  repair_frame_sent_ = kNone;
  for (SyncEntry& e : own_sync_) e = SyncEntry{};
  for (SyncEntry& e : peer_sync_) e = SyncEntry{};
  transfer_.active = false;
  finished_frame_ = kNone;
  finished_total_ = 0;
  start_frame_ = 0;
  for (Spectator& s : spectators_) s.used = false;
  recording_ = Recording{};
  // A zero count empties a ring wherever its head stands, so the heads need no reset.
  outbox_count_ = event_count_ = report_count_ = 0;
}

void Netplay::host(Session& session, const NetOptions& options, uint32_t now_ms) {
  reset_common(session, options, now_ms);
  side_ = NetSide::host;
  phase_ = NetPhase::waiting;
  // Zero means no token yet: receive() drops session packets while token_ is 0 and a joiner
  // rejects a welcome that carries it, so a zero option becomes 1.
  token_ = options.token != 0 ? options.token : 1;
}

void Netplay::join(Session& session, const NetAddress& address, NetRole role, const NetOptions& options,
                   uint32_t now_ms) {
  reset_common(session, options, now_ms);
  side_ = role == NetRole::spectator ? NetSide::spectator : NetSide::client;
  phase_ = NetPhase::joining;
  peer_ = address;
  token_ = 0;
  last_hello_ms_ = now_ms - kHelloEveryMs;  // the first hello goes at the first tick
}

// ---------------------------------------------------------------- outgoing

void Netplay::send(const Packet& packet, const NetAddress& to) {
  if (outbox_count_ >= kNetOutbox || !to.valid()) return;  // the caller drains every frame; resends cover it
  NetOutgoing& out = outbox_[outbox_count_++];
  out.to = to;
  out.size = static_cast<uint16_t>(encode_packet(packet, out.bytes));
  ++stats_.packets_sent;
  stats_.bytes_sent += out.size;
}

// Queues an event for take_event. The event carries end_ as it is at this moment, which is why
// finish() sets end_ before it queues the ended event.
void Netplay::event(NetEventKind kind, uint32_t frame, RefuseReason reason) {
  if (event_count_ >= kNetEvents) {  // the oldest gives way
    event_head_ = (event_head_ + 1) % kNetEvents;
    --event_count_;
  }
  NetEvent& e = events_[(event_head_ + event_count_++) % kNetEvents];
  e = NetEvent{};
  e.kind = kind;
  e.frame = frame;
  e.reason = reason;
  e.end = end_;
}

bool Netplay::take_event(NetEvent& e) {
  if (event_count_ == 0) return false;
  e = events_[event_head_];
  event_head_ = (event_head_ + 1) % kNetEvents;
  --event_count_;
  return true;
}

bool Netplay::take_report(NetFrameReport& r) {
  if (report_count_ == 0) return false;
  // The ring size must match the one advance() and confirm_frames() write reports with, or reads
  // and writes would wrap at different places.
  constexpr int n = kNetStateRing * 2;
  r = reports_[report_head_];
  report_head_ = (report_head_ + 1) % n;
  --report_count_;
  return true;
}

// The first reason to end wins: later calls return at once, so end_ is not overwritten and a
// single ended event is queued for the session.
void Netplay::finish(NetEnd end) {
  if (phase_ == NetPhase::ended) return;
  phase_ = NetPhase::ended;
  end_ = end;
  event(NetEventKind::ended);
}

// Goodbye has no acknowledgement, so three copies go out to make the loss of one or two harmless.
// finish() leaves the outbox as it is, so the caller still has to drain it after this call for the
// goodbyes to leave.
void Netplay::leave(uint32_t) {
  if (phase_ == NetPhase::ended) return;
  Packet p;
  p.type = PacketType::goodbye;
  p.token = token_;
  for (int i = 0; i < 3; ++i) {
    send(p, peer_);
    for (const Spectator& s : spectators_) {
      if (s.used) send(p, s.address);
    }
  }
  finish(NetEnd::finished);
}

// ---------------------------------------------------------------- incoming

void Netplay::receive(std::span<const uint8_t> bytes, const NetAddress& from, uint32_t now_ms) {
  // The order of the checks matters. Handshake packets are sorted out first because their sender
  // has no token yet; what remains has to match a known address and then the token before it can
  // change anything or renew a last-heard time.
  Packet p;
  const DecodeResult result = decode_packet(bytes, p);
  if (result != DecodeResult::ok) {
    ++stats_.dropped;
    ++stats_.dropped_by_result[static_cast<int>(result)];
    return;
  }
  ++stats_.packets_received;
  if (phase_ == NetPhase::ended) return;

  if (side_ == NetSide::host && p.type == PacketType::hello) {
    handle_hello(p, from, now_ms);
    return;
  }
  if (side_ != NetSide::host && from == peer_ && (p.type == PacketType::welcome || p.type == PacketType::refuse)) {
    // Welcomes answer repeated hellos, so several may arrive. Once the first has moved the phase
    // on, another one must not restart the transfer.
    if (phase_ != NetPhase::joining) return;  // a repeat
    if (p.type == PacketType::refuse) {
      event(NetEventKind::refused, 0, p.refuse.reason);
      finish(NetEnd::refused);
      return;
    }
    handle_welcome(p, now_ms);
    return;
  }
  // Everything else comes from the peer or a spectator of this session, with its token.
  Spectator* spectator = nullptr;
  if (side_ == NetSide::host && !(from == peer_)) {
    for (Spectator& s : spectators_) {
      if (s.used && s.address == from) spectator = &s;
    }
    if (spectator == nullptr) {
      ++stats_.dropped;
      return;
    }
  } else if (!(from == peer_)) {
    ++stats_.dropped;
    return;
  }
  if (p.token != token_ || token_ == 0) {
    ++stats_.dropped;
    return;
  }
  if (spectator != nullptr) {
    spectator->last_heard_ms = now_ms;
    if (p.type == PacketType::state_ack && spectator->transfer.active && p.state_ack.frame == spectator->transfer.frame) {
      Transfer& t = spectator->transfer;
      if (!t.confirmed) {  // the spectator has the token: its address is its own
        t.confirmed = true;
        pump_transfer(t, spectator->address, now_ms, true);
      }
      // An acknowledgement on a chunk boundary moves the window and sends the chunks that have
      // just come into it. The last one may end inside a short chunk; it fails the test and is
      // taken by the max below, where there is nothing left to send.
      if (p.state_ack.received > t.done && p.state_ack.received % kStateChunkBytes == 0) {
        t.done = std::min(p.state_ack.received, t.total);
        pump_transfer(t, spectator->address, now_ms, true);
      }
      t.done = std::max(t.done, std::min(p.state_ack.received, t.total));
      if (spectator->transfer.done >= spectator->transfer.total) spectator->transfer.active = false;
    } else if (p.type == PacketType::frames_ack) {
      // Never further than the frames we have confirmed, never back.
      spectator->next_frame = std::max(spectator->next_frame, std::min(p.frames_ack.next_frame, recorded_until_));
    } else if (p.type == PacketType::goodbye) {
      spectator->used = false;
    } else {
      ++stats_.dropped;
    }
    return;
  }
  last_heard_ms_ = now_ms;
  if (peer_quiet_) {
    peer_quiet_ = false;
    event(NetEventKind::peer_back, current_);
  }
  // In this switch a return means the packet was used, while a break leads to the dropped counter
  // at the end.
  switch (p.type) {
    case PacketType::inputs:
      // The player plays: the start state has arrived, whichever acknowledgement of it was lost.
      if (side_ == NetSide::host && phase_ == NetPhase::loading && transfer_.confirmed) start_running();
      if (side_ == NetSide::spectator || phase_ != NetPhase::running) break;
      handle_inputs(p.inputs, now_ms);
      return;
    case PacketType::state_chunk:
      if (side_ == NetSide::host) break;
      handle_chunk(p.chunk, now_ms);
      return;
    case PacketType::state_ack:
      if (side_ != NetSide::host || !transfer_.active || p.state_ack.frame != transfer_.frame) break;
      if (!transfer_.confirmed) {
        // The player has the token (so the address of its hello is its own): the state goes now.
        if (phase_ == NetPhase::loading) stats_.rtt_ms = now_ms - transfer_started_ms_;
        transfer_.confirmed = true;
        pump_transfer(transfer_, peer_, now_ms, true);
      }
      if (p.state_ack.received > transfer_.done && p.state_ack.received % kStateChunkBytes == 0) {
        // The window moves on: the next chunks go at once.
        transfer_.done = std::min(p.state_ack.received, transfer_.total);
        pump_transfer(transfer_, peer_, now_ms, true);
      }
      transfer_.done = std::max(transfer_.done, std::min(p.state_ack.received, transfer_.total));
      // This also ends a repair sent during play; start_running then just clears the transfer,
      // because the phase is already running.
      if (transfer_.done >= transfer_.total) start_running();
      return;
    case PacketType::sync_check:
      if (side_ == NetSide::spectator || phase_ != NetPhase::running) break;
      handle_sync(p.sync, now_ms);
      return;
    case PacketType::frames:
      if (side_ != NetSide::spectator || phase_ != NetPhase::running) break;
      handle_frames(p.frames);
      return;
    case PacketType::goodbye:
      // A spectator first plays out the frames it has.
      if (side_ == NetSide::spectator && current_ < remote_next_) {
        host_left_ = true;
      } else {
        finish(NetEnd::peer_left);
      }
      return;
    default: break;
  }
  ++stats_.dropped;  // a packet out of place
}

// Answers a hello, which the joiner repeats until it hears back. A repeat during loading gets the
// same welcome again without a new capture, since the first welcome may have been lost. A refusal
// goes out with token 0, as the joiner takes refusals by address and not by token.
void Netplay::handle_hello(const Packet& p, const NetAddress& from, uint32_t now_ms) {
  const HelloPacket& h = p.hello;
  Packet reply;
  reply.token = 0;
  reply.type = PacketType::refuse;
  const RomSetIdentity& ours = session_->identity();
  // The checks go from the broadest difference to the narrowest, so the reason names the first
  // thing that differs: a wrong release is reported as such and not as a ROM set mismatch.
  if (h.state_format != kStateFormatVersion || h.recording_version != kRecordingVersion) {
    reply.refuse.reason = RefuseReason::protocol;
  } else if (h.rom_set.release != ours.release) {
    reply.refuse.reason = RefuseReason::release;
  } else if (!(h.rom_set == ours)) {
    reply.refuse.reason = RefuseReason::rom_set;
  } else {
    reply.type = PacketType::welcome;
  }
  Spectator* spectator = nullptr;
  if (reply.type == PacketType::welcome) {
    if (h.role == NetRole::player) {
      const bool repeat = peer_.valid() && from == peer_;
      if (peer_.valid() && !repeat) {
        reply.type = PacketType::refuse;
        reply.refuse.reason = RefuseReason::full;
      } else if (repeat && phase_ == NetPhase::running) {
        return;  // a late copy of the hello
      }
    } else {
      for (Spectator& s : spectators_) {
        if (s.used && s.address == from) spectator = &s;
      }
      if (spectator == nullptr) {
        for (Spectator& s : spectators_) {
          if (!s.used && spectator == nullptr) spectator = &s;
        }
        // A spectator needs a confirmed state to start from, so before play runs its hello gets no
        // answer at all. Refusing it would end its attempt, while silence lets its next hello try
        // again.
        if (phase_ != NetPhase::running) return;  // not yet: the spectator asks again
        if (spectator == nullptr) {
          reply.type = PacketType::refuse;
          reply.refuse.reason = RefuseReason::full;
          spectator = nullptr;
        }
      }
    }
  }
  if (reply.type == PacketType::refuse) {
    send(reply, from);
    event(NetEventKind::refused_peer, 0, reply.refuse.reason);
    return;
  }
  WelcomePacket& w = reply.welcome;
  reply.token = token_;
  w.nonce = h.nonce;
  w.role = h.role;
  w.dip_a = options_.dip_a;
  w.dip_b = options_.dip_b;
  w.cheat_count = static_cast<uint8_t>(options_.cheats.size());
  std::copy(options_.cheats.begin(), options_.cheats.end(), w.cheats);
  w.input_delay = 0;
  if (h.role == NetRole::player) {
    const bool first = !peer_.valid();
    peer_ = from;
    if (first) {
      // The game starts from the host's board as it is now.
      session_->set_dip_switches(options_.dip_a, options_.dip_b);
      // base_frame_ is the board's frame count at session frame 0. A host whose board has run 1200
      // frames gets base_frame_ 1200 and a recording with a start state; a count of 0 is a
      // power-on start, and the recording needs none.
      base_frame_ = session_->board().frame_count;
      power_on_start_ = base_frame_ == 0;
      start_transfer(transfer_, 0, now_ms);
      transfer_started_ms_ = now_ms;
      recording_ = Recording{};
      recording_.rom_set = ours;
      // Relies on start_transfer having just captured the board into transfer_.bytes, so the
      // recording starts from the very bytes the player receives.
      if (!power_on_start_) recording_.start_state = transfer_.bytes;
      recording_.log.note_dips(options_.dip_a, options_.dip_b);
      phase_ = NetPhase::loading;
      last_heard_ms_ = now_ms;
    }
    w.start_frame = 0;
    w.state_bytes = transfer_.total;
    w.power_on = power_on_start_ ? 1 : 0;
    send(reply, from);  // the state follows once the player has acknowledged this
    return;
  }
  const bool fresh = !spectator->used;
  if (fresh) {
    spectator->used = true;
    spectator->address = from;
    // The state is captured at recorded_until_ and the frames start at the same number, so the
    // first frame sent is the one that follows the state. With 300 frames confirmed, the spectator
    // loads the state before frame 300 and then plays from frame 300.
    spectator->next_frame = recorded_until_;
    spectator->last_heard_ms = now_ms;
    start_transfer(spectator->transfer, recorded_until_, now_ms);
    event(NetEventKind::spectator_joined, recorded_until_);
  }
  w.start_frame = spectator->transfer.frame;
  w.state_bytes = spectator->transfer.total;
  w.power_on = 0;
  send(reply, from);
}

// Host: the player has the whole start state.
void Netplay::start_running() {
  transfer_.active = false;
  if (phase_ != NetPhase::loading) return;
  phase_ = NetPhase::running;
  event(NetEventKind::connected, 0);
}

void Netplay::handle_welcome(const Packet& p, uint32_t now_ms) {
  const WelcomePacket& w = p.welcome;
  // The nonce ties the welcome to this attempt: it goes out unchanged in each repeated hello, so
  // an answer to any of them fits, while a welcome meant for another attempt does not.
  if (w.nonce != options_.nonce || p.token == 0) {
    ++stats_.dropped;
    return;
  }
  token_ = p.token;
  stats_.rtt_ms = now_ms - last_hello_ms_;
  options_.dip_a = w.dip_a;
  options_.dip_b = w.dip_b;
  options_.cheats.assign(w.cheats, w.cheats + w.cheat_count);
  power_on_start_ = w.power_on != 0;
  transfer_.active = true;
  transfer_.frame = w.start_frame;
  transfer_.total = w.state_bytes;
  transfer_.done = 0;
  transfer_.arrived = 0;
  // clear() keeps the reserved capacity, so the incoming state reuses that memory.
  transfer_.bytes.clear();
  phase_ = NetPhase::loading;
  last_heard_ms_ = now_ms;
  // This first acknowledgement, with 0 bytes received, is what the host waits for: it sends no
  // chunk before it, because the token in it shows that the welcome reached this address.
  send_state_ack(now_ms);
}

void Netplay::send_state_ack(uint32_t now_ms) {
  last_ack_ms_ = now_ms;
  Packet ack;
  ack.type = PacketType::state_ack;
  ack.token = token_;
  ack.state_ack.frame = transfer_.frame;
  ack.state_ack.received = transfer_.done;
  send(ack, peer_);
}

// Receives one piece of a start state or of a repair. The test for a state already held comes
// before the one that begins a repair; in the other order a late duplicate chunk would open a
// finished transfer again.
void Netplay::handle_chunk(const StateChunkPacket& m, uint32_t now_ms) {
  // A state arrives in pieces; each is answered with how far they have all come.
  const bool start = phase_ == NetPhase::loading;
  if (!start && !transfer_.active && m.frame == finished_frame_ && m.total == finished_total_) {
    // A late copy of a state we have whole: say so again (the acknowledgement may have been lost).
    Packet ack;
    ack.type = PacketType::state_ack;
    ack.token = token_;
    ack.state_ack.frame = m.frame;
    ack.state_ack.received = m.total;
    send(ack, peer_);
    return;
  }
  if (!start && side_ == NetSide::client && (!transfer_.active || transfer_.frame != m.frame)) {
    // A repair the host begins: at most one state's worth of memory, reserved at start.
    transfer_.active = true;
    transfer_.frame = m.frame;
    transfer_.total = m.total;
    transfer_.done = 0;
    transfer_.arrived = 0;
    transfer_.bytes.clear();
  }
  if (!transfer_.active || m.frame != transfer_.frame || m.total != transfer_.total) {
    ++stats_.dropped;
    return;
  }
  // Chunks may come in any order: each is kept in its place and marked; done is how far they
  // have all come.
  const uint32_t index = m.offset / kStateChunkBytes;
  // A chunk counts when it starts on a chunk boundary and has the full length, or the length of
  // the rest at the end. For a state of two and a half chunks, the piece at offset two chunks must
  // be half a chunk long. arrived has one bit per chunk, hence the limit of 64.
  const bool whole_chunk = m.offset % kStateChunkBytes == 0 &&
                           m.length == std::min<uint32_t>(kStateChunkBytes, m.total - m.offset);
  if (whole_chunk && index < 64 && (transfer_.arrived & (uint64_t{1} << index)) == 0) {
    if (transfer_.bytes.size() < m.total) transfer_.bytes.resize(m.total);
    std::memcpy(transfer_.bytes.data() + m.offset, m.bytes, m.length);
    transfer_.arrived |= uint64_t{1} << index;
    // done moves over the unbroken run of chunks from the start. If chunks 0 and 2 are here, done
    // stands at one chunk; when chunk 1 arrives it passes both 1 and 2 and stands at three.
    while (transfer_.done < transfer_.total &&
           (transfer_.arrived & (uint64_t{1} << (transfer_.done / kStateChunkBytes))) != 0) {
      transfer_.done = std::min<uint32_t>(transfer_.total, transfer_.done + static_cast<uint32_t>(kStateChunkBytes));
    }
  }
  // Duplicates are answered too, since a repeated chunk may mean that the earlier acknowledgement
  // was lost.
  send_state_ack(now_ms);
  if (transfer_.done == transfer_.total) {
    transfer_.active = false;
    finished_frame_ = transfer_.frame;
    finished_total_ = transfer_.total;
    state_loaded(transfer_.frame, !start);
  }
}

// A whole state has arrived: it goes through the session's checked loader.
void Netplay::state_loaded(uint32_t frame, bool repair) {
  std::string error;
  if (repair) {
    // Any frame our input rings still hold: the frames since are run again from it at once.
    if (frame + kNetInputRing / 2 <= current_ || frame > local_next_) {
      ++stats_.dropped;  // too old to run forward from, or ahead of our own inputs
      return;
    }
    // The board is kept aside because a failed load may leave it partly changed.
    const BoardState before = session_->running_state();
    if (!session_->load_state(transfer_.bytes, error)) {
      session_->restore_running_state(before);
      ++stats_.dropped;
      return;
    }
    slot(frame).state = session_->running_state();
    if (frame > current_) current_ = frame;
    // Marking the repaired frame as wrong makes rollback_if_wrong rerun from the new state: with
    // current_ at 105 and a repair for 100, frames 100 to 104 run again. An earlier mark is
    // replaced, as the host's state already covers those frames. If the repair is for current_
    // itself, nothing is rerun and the loaded board stands.
    first_wrong_ = frame;
    ++stats_.repaired;
    event(NetEventKind::repaired, frame);
    rollback_if_wrong();
    return;
  }
  if (!session_->load_state(transfer_.bytes, error)) {
    finish(NetEnd::failed);
    return;
  }
  // The counters start together at the state's frame, 0 for the player and a later one for a
  // spectator. Taking that frame off the board's count gives the host's base again: a board at
  // 1500 with a state for frame 300 gives 1200.
  current_ = local_next_ = remote_next_ = recorded_until_ = start_frame_ = transfer_.frame;
  base_frame_ = session_->board().frame_count - transfer_.frame;
  if (side_ == NetSide::client) {
    recording_ = Recording{};
    recording_.rom_set = session_->identity();
    if (!power_on_start_) recording_.start_state = transfer_.bytes;
    recording_.log.note_dips(options_.dip_a, options_.dip_b);
    session_->set_dip_switches(options_.dip_a, options_.dip_b);
  }
  phase_ = NetPhase::running;
  event(NetEventKind::connected, transfer_.frame);
}

// Takes the timing, the pause flag, the acknowledgement and the new inputs out of one packet.
// Packets overlap on purpose, so a lost one is made good by the next.
void Netplay::handle_inputs(const InputsPacket& m, uint32_t now_ms) {
  // Timing: the peer's frame and its clock for the round trip.
  peer_frame_ = m.sender_frame;
  peer_frame_ms_ = now_ms;
  peer_time_ms_ = m.time_ms;
  peer_time_at_ms_ = now_ms;
  have_peer_time_ = true;
  if (m.echo_ms != 0) {
    // The peer returns our clock and says how long it held it. Sent at 1000, held 12 ms and back
    // at 1060 gives 1060 - 1000 - 12 = 48 ms. Values of 10000 and more are ignored, which also
    // catches a subtraction that wrapped below zero.
    const uint32_t rtt = now_ms - m.echo_ms - m.echo_hold_ms;
    if (rtt < 10000) stats_.rtt_ms = rtt;
  }
  const bool was_paused = peer_paused_;
  peer_paused_ = m.paused != 0;
  if (peer_paused_ != was_paused) event(peer_paused_ ? NetEventKind::peer_paused : NetEventKind::peer_resumed, current_);
  // Acknowledgement of ours: never back, never past what we sent.
  peer_ack_ = std::max(peer_ack_, std::min(m.ack_frame, local_next_));
  // Their inputs: those we did not have yet, in order, and no further than the ring holds.
  if (m.first_frame > remote_next_) return;  // a gap: the next packet starts where we are
  const uint32_t end = m.first_frame + m.count;
  // Inputs already held are skipped. With remote_next_ at 40 and a packet for frames 37 to 42,
  // indexes 3 to 5 are taken and remote_next_ becomes 43. The limit below keeps unconfirmed
  // entries from being overwritten; what it cuts off stays unacknowledged and is sent again.
  for (uint32_t f = remote_next_; f < end; ++f) {
    if (f >= recorded_until_ + kNetInputRing / 2) break;
    const int i = static_cast<int>(f - m.first_frame);
    const uint32_t k = f % kNetInputRing;
    remote_player_[k] = m.player[i];
    remote_system_[k] = m.system[i];
    // The frame has already run on a prediction, so the real input is compared with the one used.
    // Frames are visited in rising order and the mark only moves down, so it stays at the earliest
    // mismatch; kNone has to compare above real frame numbers for this.
    if (f < current_ && first_wrong_ > f) {
      const FrameSlot& s = slot(f);
      if (s.used_remote_player != m.player[i] || s.used_remote_system != m.system[i]) first_wrong_ = f;
    }
    remote_next_ = f + 1;
  }
}

void Netplay::handle_sync(const SyncCheckPacket& m, uint32_t now_ms) {
  // The eight entries are reused in turn: frame 60 goes to entry 1, and so does frame 540. The
  // frame is stored along with the checksum so that an older entry is not taken for the present
  // one. If our own check is not there yet, confirm_frames makes the comparison later.
  SyncEntry& e = peer_sync_[(m.frame / kSyncEvery) % 8];
  e.frame = m.frame;
  e.crc = m.crc;
  const SyncEntry& own = own_sync_[(m.frame / kSyncEvery) % 8];
  if (own.frame != m.frame || own.crc == m.crc) return;
  ++stats_.desyncs;
  event(NetEventKind::desync, m.frame);
  // The host's confirmed state puts the client right.
  if (side_ == NetSide::host && !transfer_.active && repair_frame_sent_ != recorded_until_) {
    repair_frame_sent_ = recorded_until_;
    start_transfer(transfer_, recorded_until_, now_ms);
    transfer_.confirmed = true;  // the player's address is proven
    pump_transfer(transfer_, peer_, now_ms, true);
  }
}

// For a spectator remote_next_ counts the confirmed frames it has received. The limit keeps frames
// not yet played from being overwritten in the ring, and the acknowledgement goes back even if
// nothing was new, because the host sends from the last acknowledged frame.
void Netplay::handle_frames(const FramesPacket& m) {
  if (m.first_frame > remote_next_) return;
  const uint32_t end = m.first_frame + m.count;
  for (uint32_t f = remote_next_; f < end; ++f) {
    if (f >= current_ + kNetInputRing / 2) break;
    const int i = static_cast<int>(f - m.first_frame);
    const uint32_t k = f % kNetInputRing;
    confirmed_p1_[k] = m.p1[i];
    confirmed_p2_[k] = m.p2[i];
    confirmed_system_[k] = m.system[i];
    remote_next_ = f + 1;
  }
  Packet ack;
  ack.type = PacketType::frames_ack;
  ack.token = token_;
  ack.frames_ack.next_frame = remote_next_;
  send(ack, peer_);
}

// ---------------------------------------------------------------- states sent over

void Netplay::capture_state_at(uint32_t frame, std::vector<uint8_t>& out) {
  if (frame >= current_) {
    session_->save_state(false, out);
    return;
  }
  const BoardState now = session_->running_state();
  session_->restore_running_state(slot(frame).state);
  session_->save_state(false, out);
  session_->restore_running_state(now);
}

void Netplay::start_transfer(Transfer& t, uint32_t frame, uint32_t now_ms) {
  capture_state_at(frame, t.bytes);
  t.active = true;
  t.frame = frame;
  t.total = static_cast<uint32_t>(t.bytes.size());
  t.done = 0;
  t.sent = 0;
  // Chunks wait for the receiver's first acknowledgement; handle_sync sets this itself for a
  // repair, which has no welcome before it.
  t.confirmed = false;
  t.last_send_ms = now_ms;
}

void Netplay::pump_transfer(Transfer& t, const NetAddress& to, uint32_t now_ms, bool force) {
  // A window of chunks from the first one not acknowledged: on the timer all of it again, when an
  // acknowledgement moves it on (force) only the chunks not sent yet.
  if (!t.active || !t.confirmed || (!force && now_ms - t.last_send_ms < kChunkResendMs)) return;
  t.last_send_ms = now_ms;
  const uint32_t window_end = std::min<uint32_t>(t.total, t.done + kChunksInFlight * kStateChunkBytes);
  Packet p;
  p.type = PacketType::state_chunk;
  p.token = token_;
  // With eight chunks in flight, the first call sends chunks 0 to 7. An acknowledgement of chunk 0
  // moves the window to 1 to 8 and sends just chunk 8; after 120 ms without a send, the timer
  // sends 1 to 8 again.
  for (uint32_t offset = force ? std::max(t.done, t.sent) : t.done; offset < window_end;) {
    StateChunkPacket& c = p.chunk;
    c.frame = t.frame;
    c.total = t.total;
    c.offset = offset;
    c.length = static_cast<uint16_t>(std::min<uint32_t>(kStateChunkBytes, t.total - offset));
    std::memcpy(c.bytes, t.bytes.data() + offset, c.length);
    send(p, to);
    offset += c.length;
  }
  t.sent = std::max(t.sent, window_end);
}

// ---------------------------------------------------------------- timers

void Netplay::tick(uint32_t now_ms) {
  if (phase_ == NetPhase::ended) return;
  if (phase_ == NetPhase::joining) {
    if (now_ms - started_ms_ > kNetJoinTimeoutMs) {
      finish(NetEnd::no_answer);
      return;
    }
    if (now_ms - last_hello_ms_ >= kHelloEveryMs) {
      last_hello_ms_ = now_ms;
      Packet p;
      p.type = PacketType::hello;
      p.hello.role = side_ == NetSide::spectator ? NetRole::spectator : NetRole::player;
      p.hello.state_format = kStateFormatVersion;
      p.hello.recording_version = kRecordingVersion;
      p.hello.rom_set = session_->identity();
      p.hello.nonce = options_.nonce;
      send(p, peer_);
    }
    return;
  }
  // The host sends no chunk until it has been acknowledged once, so a lost first acknowledgement
  // would stall loading if it were not repeated.
  if (phase_ == NetPhase::loading && side_ != NetSide::host && now_ms - last_ack_ms_ >= 200) send_state_ack(now_ms);
  if (peer_.valid()) {
    const uint32_t quiet = now_ms - last_heard_ms_;
    if (quiet > kNetPeerGoneMs) {
      finish(NetEnd::peer_lost);
      return;
    }
    // The flag makes this a single event for each silence. It also holds advance() back until
    // receive() hears the peer and clears it.
    if (quiet > kNetPeerQuietMs && !peer_quiet_) {
      peer_quiet_ = true;
      event(NetEventKind::peer_quiet, current_);
    }
  }
  if (side_ == NetSide::host) {
    // A hello whose sender never answers the welcome (a forged address) does not keep the seat.
    if (phase_ == NetPhase::loading && !transfer_.confirmed && now_ms - transfer_started_ms_ > kNetUnansweredMs) {
      // With peer_ empty and the phase back at waiting, the next player's hello counts as the
      // first one and captures the board anew.
      peer_ = NetAddress{};
      transfer_.active = false;
      phase_ = NetPhase::waiting;
      return;
    }
    pump_transfer(transfer_, peer_, now_ms, false);
    for (Spectator& s : spectators_) {
      if (!s.used) continue;
      const bool unanswered = s.transfer.active && !s.transfer.confirmed && now_ms - s.last_heard_ms > kNetUnansweredMs;
      if (unanswered || now_ms - s.last_heard_ms > kNetPeerGoneMs) {
        s.used = false;
        continue;
      }
      pump_transfer(s.transfer, s.address, now_ms, false);
      // Frames follow once the state has been acknowledged whole, as they can be played only on
      // top of it.
      if (!s.transfer.active) send_frames(s, now_ms);
    }
  }
  // send_inputs resets this timer, so the branch matters when no frames run, in a pause or a
  // stall. It repeats the unacknowledged inputs and keeps the peer from taking this side for gone.
  if (phase_ == NetPhase::running && side_ != NetSide::spectator && now_ms - last_inputs_ms_ >= kInputsEveryMs) {
    send_inputs(now_ms);
  }
  // A spectator sends no inputs, so this acknowledgement is its sign of life to the host, and it
  // also repeats an earlier one that may have been lost.
  if (side_ == NetSide::spectator && phase_ == NetPhase::running && now_ms - last_inputs_ms_ >= 250) {
    last_inputs_ms_ = now_ms;
    Packet ack;
    ack.type = PacketType::frames_ack;
    ack.token = token_;
    ack.frames_ack.next_frame = remote_next_;
    send(ack, peer_);
  }
}

void Netplay::send_inputs(uint32_t now_ms) {
  last_inputs_ms_ = now_ms;
  Packet p;
  p.type = PacketType::inputs;
  p.token = token_;
  InputsPacket& m = p.inputs;
  // Starts at the first input the peer has not acknowledged, limited to what a packet holds: with
  // peer_ack_ 50 and local_next_ 56 it carries frames 50 to 55. The comparison before the
  // subtraction avoids an unsigned wrap in the first frames.
  const uint32_t from = std::max(peer_ack_, local_next_ > kMaxInputsPerPacket ? local_next_ - kMaxInputsPerPacket : 0u);
  m.first_frame = from;
  m.count = static_cast<uint8_t>(local_next_ - from);
  for (uint32_t f = from; f < local_next_; ++f) {
    m.player[f - from] = local_player_[f % kNetInputRing];
    m.system[f - from] = local_system_[f % kNetInputRing];
  }
  m.ack_frame = remote_next_;
  m.sender_frame = current_;
  // An echo of 0 means no time to echo, so a clock that reads 0 is sent as 1.
  m.time_ms = now_ms == 0 ? 1 : now_ms;
  if (have_peer_time_) {
    m.echo_ms = peer_time_ms_;
    const uint32_t hold = now_ms - peer_time_at_ms_;
    m.echo_hold_ms = static_cast<uint16_t>(std::min<uint32_t>(hold, 65535));
  }
  m.paused = local_paused_ ? 1 : 0;
  send(p, peer_);
}

void Netplay::send_frames(Spectator& s, uint32_t now_ms) {
  // With nothing new, a packet without frames still goes out every 250 ms, so that the spectator
  // does not count the host as lost.
  if (s.next_frame >= recorded_until_ && now_ms - s.last_send_ms < 250) return;
  if (recorded_until_ > s.next_frame + kNetInputRing / 2) {  // too far behind to catch up
    s.used = false;
    return;
  }
  s.last_send_ms = now_ms;
  Packet p;
  p.type = PacketType::frames;
  p.token = token_;
  FramesPacket& m = p.frames;
  m.first_frame = s.next_frame;
  const uint32_t end = std::min(recorded_until_, s.next_frame + kMaxInputsPerPacket);
  m.count = static_cast<uint8_t>(end - s.next_frame);
  // next_frame moves on acknowledgement and not on sending, so unacknowledged frames are sent
  // again by the next call.
  for (uint32_t f = s.next_frame; f < end; ++f) {
    const uint32_t k = f % kNetInputRing;
    m.p1[f - s.next_frame] = confirmed_p1_[k];
    m.p2[f - s.next_frame] = confirmed_p2_[k];
    m.system[f - s.next_frame] = confirmed_system_[k];
  }
  send(p, s.address);
}

// ---------------------------------------------------------------- frames

FrameInput Netplay::board_inputs(uint32_t frame, bool& predicted, uint8_t& remote_player,
                                   uint8_t& remote_system) const {
  const uint32_t k = frame % kNetInputRing;
  predicted = frame >= remote_next_;
  if (!predicted) {
    remote_player = remote_player_[k];
    remote_system = remote_system_[k];
  } else if (remote_next_ > 0) {  // their last input goes on
    remote_player = remote_player_[(remote_next_ - 1) % kNetInputRing];
    remote_system = remote_system_[(remote_next_ - 1) % kNetInputRing];
  } else {
    remote_player = remote_system = 0xFF;
  }
  const uint8_t mine = local_player_[k];
  FrameInput in;
  in.p1 = side_ == NetSide::host ? mine : remote_player;
  in.p2 = side_ == NetSide::host ? remote_player : mine;
  // Inputs are active low, so AND merges what both sides press: 0xFE and 0xFB give 0xFA, with both
  // bits down.
  in.system = static_cast<uint8_t>(local_system_[k] & remote_system);
  in.cheats = options_.cheats;
  return in;
}

// The board is saved before the step, so slot(f).state is the board just before frame f, which
// rollback, capture and settle_at rely on. A rerun overwrites the checks and the report as well,
// so nothing from a wrong prediction remains in the slot.
void Netplay::run_frame(uint32_t frame, const FrameInput& input) {
  FrameSlot& s = slot(frame);
  s.state = session_->running_state();
  session_->step(input, FrameMode::normal);
  const Board& board = session_->board();
  // This check goes by the board's own frame count and the sync below by the session frame. With a
  // base of 1190, frame 9 brings the board to 1200 and gets a check, while the first sync comes
  // after frame 59.
  s.has_check = board.frame_count % 60 == 0;  // where a recording of the session checks
  if (s.has_check) s.check = board_check(board);
  s.has_sync = (frame + 1) % kSyncEvery == 0;
  if (s.has_sync) {
    session_->save_state(false, scratch_);
    s.sync_crc = crc32_of(scratch_.data(), scratch_.size());
  }
  s.report = NetFrameReport{frame + 1,
                            board.main_cpu.pc,
                            board.sound_cpu.pc,
                            board.rom_bank,
                            board.video_mode,
                            board.vram_select,
                            static_cast<uint32_t>(board.samples.size())};
}

// Restores the board before the earliest wrong frame and reruns up to current_. Frames whose
// remote input is still unknown are predicted again, now from a newer input, and the values used
// are stored anew so that handle_inputs compares against this run.
void Netplay::rollback_if_wrong() {
  if (first_wrong_ == kNone || first_wrong_ >= current_) {
    first_wrong_ = kNone;
    return;
  }
  const uint32_t from = first_wrong_;
  first_wrong_ = kNone;
  session_->restore_running_state(slot(from).state);
  for (uint32_t f = from; f < current_; ++f) {
    bool predicted = false;
    uint8_t rp = 0xFF, rs = 0xFF;
    const FrameInput in = board_inputs(f, predicted, rp, rs);
    run_frame(f, in);
    slot(f).used_remote_player = rp;
    slot(f).used_remote_system = rs;
  }
  const uint32_t length = current_ - from;
  ++stats_.rollbacks;
  stats_.last_rollback = length;
  stats_.frames_rolled_back += length;
  stats_.longest_rollback = std::max(stats_.longest_rollback, length);
}

// Runs the next frame if it can and returns whether one ran. For a player the order is fixed:
// correct the past, place the local input, run, send, confirm; a new frame on an uncorrected board
// would carry the error on.
bool Netplay::advance(uint8_t player, uint8_t system, uint32_t now_ms) {
  stats_.last_rollback = 0;
  if (phase_ != NetPhase::running) return false;
  if (side_ == NetSide::spectator) {
    // The confirmed frames as they come; a spectator more than a few frames behind catches up
    // two frames at a time (the first one unheard).
    const int frames = remote_next_ > current_ + 6 ? 2 : 1;
    bool ran = false;
    for (int i = 0; i < frames && current_ < remote_next_ && current_ < frame_limit_; ++i) {
      const uint32_t k = current_ % kNetInputRing;
      FrameInput in;
      in.p1 = confirmed_p1_[k];
      in.p2 = confirmed_p2_[k];
      in.system = confirmed_system_[k];
      in.cheats = options_.cheats;
      run_frame(current_, in);
      if (report_count_ < kNetStateRing * 2) {
        reports_[(report_head_ + report_count_++) % (kNetStateRing * 2)] = slot(current_).report;
      }
      ++current_;
      recorded_until_ = current_;
      ran = true;
    }
    if (host_left_ && current_ >= remote_next_) finish(NetEnd::peer_left);
    return ran;
  }
  // The delay is chosen at the start and once more after a second of play, when the round trip
  // has been measured on the inputs themselves; it only grows (inputs already sent stay sent).
  if (current_ == start_frame_ || current_ == 60) {
    delay_ = std::max(delay_, choose_delay());
    stats_.input_delay = delay_;
  }
  rollback_if_wrong();
  // Local inputs run delay_ frames ahead; the first frames of the session are neutral.
  while (local_next_ < current_ + static_cast<uint32_t>(delay_)) {
    local_player_[local_next_ % kNetInputRing] = 0xFF;
    local_system_[local_next_ % kNetInputRing] = 0xFF;
    ++local_next_;
  }
  const bool waiting = paused() || peer_quiet_ || current_ >= remote_next_ + kNetPredictionWindow;
  if (waiting) {
    ++stats_.stalls;
    // Inputs may have arrived during the stall, so frames already run can still be confirmed here.
    confirm_frames();
    return false;
  }
  if (local_next_ == current_ + static_cast<uint32_t>(delay_)) {
    local_player_[local_next_ % kNetInputRing] = player;
    local_system_[local_next_ % kNetInputRing] = system;
    ++local_next_;
  }
  bool predicted = false;
  uint8_t rp = 0xFF, rs = 0xFF;
  const FrameInput in = board_inputs(current_, predicted, rp, rs);
  run_frame(current_, in);
  slot(current_).used_remote_player = rp;
  slot(current_).used_remote_system = rs;
  ++current_;
  send_inputs(now_ms);
  confirm_frames();
  return true;
}

int Netplay::choose_delay() const {
  if (options_.input_delay >= 0) return std::min(options_.input_delay, 4);
  // Half the round trip covered by delay; the rest is predicted.
  const int frames = static_cast<int>(stats_.rtt_ms / (2.0 * kFrameMs));
  return std::clamp(frames, 0, 4);
}

// Frames both sides' inputs are known for, run with them, go into the recording in order.
void Netplay::confirm_frames() {
  const uint32_t until = std::min({current_, remote_next_, frame_limit_});
  if (first_wrong_ != kNone && first_wrong_ < until) return;  // a rollback comes first
  for (; recorded_until_ < until; ++recorded_until_) {
    const uint32_t f = recorded_until_;
    // The check, the report and the checksum come from the slot, taken when the frame ran, as the
    // board itself may be several frames further by now.
    const FrameSlot& s = slot(f);
    bool predicted = false;
    uint8_t rp = 0xFF, rs = 0xFF;
    const FrameInput in = board_inputs(f, predicted, rp, rs);
    InputLog& log = recording_.log;
    log.note_inputs(in.p1, in.p2, in.system);
    for (const WorkRamWrite& w : options_.cheats) log.note_poke(w.address, w.value, w.mask);
    log.note_frame();
    for (const WorkRamWrite& w : options_.cheats) log.note_poke(w.address, w.value, w.mask);
    if (s.has_check) {
      // The same bytes note_check writes, from the check taken when the frame ran.
      log.events.push_back(static_cast<uint8_t>(InputEvent::check));
      // Writes the lowest byte first, so 0x1234 in two bytes becomes 34 12. The fields below add
      // 20 bytes after the event byte.
      auto put = [&log](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) log.events.push_back(static_cast<uint8_t>(v >> (8 * i)));
      };
      put(s.check.frame, 8);
      put(s.check.picture, 4);
      put(s.check.sound, 4);
      put(s.check.ram, 4);
    }
    // The agreed inputs are kept for send_frames, which feeds the spectators from these rings.
    const uint32_t k = f % kNetInputRing;
    confirmed_p1_[k] = in.p1;
    confirmed_p2_[k] = in.p2;
    confirmed_system_[k] = in.system;
    if (report_count_ < kNetStateRing * 2) {
      reports_[(report_head_ + report_count_++) % (kNetStateRing * 2)] = s.report;
    }
    if (s.has_sync) {
      SyncEntry& own = own_sync_[((f + 1) / kSyncEvery) % 8];
      own.frame = f + 1;
      own.crc = s.sync_crc;
      Packet p;
      p.type = PacketType::sync_check;
      p.token = token_;
      p.sync.frame = f + 1;
      p.sync.crc = s.sync_crc;
      send(p, peer_);
      const SyncEntry& theirs = peer_sync_[((f + 1) / kSyncEvery) % 8];
      // The peer's check can come before this side has confirmed the frame; handle_sync only
      // stored it then, so the comparison is made here.
      if (theirs.frame == f + 1 && theirs.crc != s.sync_crc) handle_sync(SyncCheckPacket{theirs.frame, theirs.crc}, 0);
    }
  }
}

bool Netplay::ahead_of_peer(uint32_t now_ms) const {
  if (phase_ != NetPhase::running || side_ == NetSide::spectator || peer_frame_ms_ == 0) return false;
  // Where the peer is now: its last word plus the time since, less half the round trip it took.
  const double peer_now =
      peer_frame_ + (static_cast<double>(now_ms - peer_frame_ms_) + stats_.rtt_ms / 2.0) / kFrameMs;
  // Example: the peer reported frame 100, 20 ms ago, with a round trip of 40 ms. That makes (20 +
  // 20) / 16.64 = 2.4 frames more, so it is near 102.4, and a current_ of 105 is ahead by 2.6 and
  // returns true.
  return static_cast<double>(current_) - peer_now >= 2.0;
}

// frame is a count here: for 300 the player and each spectator in use must have acknowledged
// frames 0 to 299. Nobody depends on a spectator's frames, so it answers true.
bool Netplay::peers_have(uint32_t frame) const {
  if (side_ == NetSide::spectator) return true;
  if (peer_ack_ < frame) return false;
  for (const Spectator& s : spectators_) {
    if (s.used && s.next_frame < frame) return false;
  }
  return true;
}

// Puts the board where it stood after the given number of frames, if these are confirmed and the
// state is still in the ring. With current_ at 100, settle_at(97) restores the board before frame
// 97; current_ itself does not change.
bool Netplay::settle_at(uint32_t frames) {
  if (frames > recorded_until_ || frames + kNetStateRing <= current_) return false;
  if (frames < current_) session_->restore_running_state(slot(frames).state);
  return true;
}

// ---------------------------------------------------------------- texts

const char* refuse_reason_text(RefuseReason reason) {
  switch (reason) {
    case RefuseReason::protocol: return "the other program is another version";
    case RefuseReason::release: return "the other side runs the other release of the game";
    case RefuseReason::rom_set: return "the other side's ROM set differs (member checksums)";
    case RefuseReason::full: return "the game already has two players (or no room for another spectator)";
  }
  return "refused";
}

std::string net_event_text(const NetEvent& e) {
  switch (e.kind) {
    case NetEventKind::connected: return "connected";
    case NetEventKind::refused: return std::string("refused: ") + refuse_reason_text(e.reason);
    case NetEventKind::refused_peer: return std::string("refused a peer: ") + refuse_reason_text(e.reason);
    // The seconds here and in the peer_lost text are written out and not taken from
    // kNetPeerQuietMs and kNetPeerGoneMs, so a change there needs one here too.
    case NetEventKind::peer_quiet: return "no packets from the other side for 3 s: waiting";
    case NetEventKind::peer_back: return "the other side is back";
    case NetEventKind::peer_paused: return "paused by the other player";
    case NetEventKind::peer_resumed: return "resumed by the other player";
    case NetEventKind::spectator_joined: return "a spectator joined";
    case NetEventKind::desync: return "desync after frame " + std::to_string(e.frame);
    case NetEventKind::repaired: return "repaired from the host's state at frame " + std::to_string(e.frame);
    case NetEventKind::ended:
      switch (e.end) {
        case NetEnd::refused: return "refused";
        case NetEnd::no_answer: return "no answer from the host";
        case NetEnd::peer_lost: return "the other side is gone (30 s without packets)";
        case NetEnd::peer_left: return "the other side left";
        case NetEnd::failed: return "the host's state did not load";
        default: return "session ended";
      }
  }
  return "";
}
