// Headless netplay: a paced frame loop around the socket and the rollback session.
#include "hosts/cli/netplay_run.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "game/input_config.h"
#include "hosts/cli/headless.h"
#include "netplay/netplay.h"
#include "platform/clock.h"
#include "platform/udp_socket.h"
#include "session/session.h"
#include "ui/playback/recording_file.h"
#include "ui/playback/state_files.h"

namespace {

// Plays a game over UDP without a window, in passes paced 16.64 ms apart. A pass hands received
// datagrams to Netplay, ticks it, drains its events, advances at most one frame, prints the
// reports and sends the outbox, then listens on the socket until the deadline. The loop ends once
// the target is reached and the peers have it or the linger time is over, when the session ends,
// or when nobody joins a host in time. After it come the farewell packets, the totals and the
// final save of the recording.
constexpr int64_t kFrameNs = 16'640'000;
constexpr int kMaxDatagramsPerTick = 512;  // a flood cannot hold the loop
constexpr uint32_t kLingerMs = 3000;       // after the last frame, for the peer's last inputs

// The added 1 makes the clock start at 1, so that done_at can use 0 for "not set". The value wraps
// after about 49 days; times are compared by unsigned subtraction, which stays right across the
// wrap.
uint32_t now_ms() { return static_cast<uint32_t>(monotonic_now_ns() / 1'000'000) + 1; }

// The player-1 input byte and system byte of every frame of a recording.
bool read_player_one(const std::filesystem::path& path, std::vector<PlayerInputs>& frames, std::string& error) {
  Recording recording;
  if (!read_recording(path, recording, error)) return false;
  ReplayCursor cursor;
  // Kept across events, since a frame without an inputs event repeats the bytes held before it:
  // inputs, frame, frame yields two equal entries.
  PlayerInputs now;
  while (!cursor.finished(recording)) {
    ReplayEvent event;
    bool ran = false;
    bool any = false;
    while (cursor.next(recording, ran, event)) {
      any = true;
      if (event.tag == InputEvent::inputs) {
        now.p1 = event.operands[0];
        now.system = event.operands[2];
      } else if (event.tag == InputEvent::frame) {
        frames.push_back(now);
        ran = true;
      }
    }
    // A pass that yields no event would leave the cursor where it is, and the outer loop would
    // never end.
    if (!any) break;
  }
  return true;
}

// A draw of 0 is thrown away and repeated, so the session's token and nonce are both non-zero.
uint32_t random_nonzero() {
  std::random_device device;
  uint32_t v = 0;
  while (v == 0) v = static_cast<uint32_t>(device());
  return v;
}

}  // namespace

int run_headless_netplay(Session& session, const NetplayRunOptions& options, std::ostream& out, std::ostream& err,
                         RecordingFile* record) {
  std::vector<PlayerInputs> script;
  std::string error;
  // Read before a socket is opened, so an unusable inputs file ends the run before a peer hears
  // from it.
  if (!options.inputs.empty() && !read_player_one(options.inputs, script, error)) {
    err << "Inputs refused: " << error << "\n";
    return 1;
  }
  UdpSocket socket;
  NetAddress host_address;
  if (options.role == NetplayRunOptions::Role::host) {
    if (!socket.listen(options.port, error)) {
      err << "Netplay: " << error << "\n";
      return 1;
    }
  } else if (!resolve_address(options.address, host_address, error) || !socket.open_for(host_address, error)) {
    err << "Netplay: " << error << "\n";
    return 1;
  }
  auto net = std::make_unique<Netplay>();
  NetOptions net_options;
  net_options.input_delay = options.input_delay;
  net_options.dip_a = session.board().dip_a;
  net_options.dip_b = session.board().dip_b;
  net_options.token = random_nonzero();
  net_options.nonce = random_nonzero();
  const uint32_t started = now_ms();
  if (options.role == NetplayRunOptions::Role::host) {
    net->host(session, net_options, started);
    err << "Netplay: hosting on UDP port " << socket.local_port() << "\n";
  } else {
    net->join(session, host_address, options.role == NetplayRunOptions::Role::watch ? NetRole::spectator : NetRole::player,
              net_options, started);
  }
  err.flush();
  net->set_frame_limit(static_cast<uint32_t>(options.frames));

  const uint32_t target = static_cast<uint32_t>(options.frames);
  const bool watching = options.role == NetplayRunOptions::Role::watch;
  const int seat = options.role == NetplayRunOptions::Role::host ? 1 : 2;
  std::vector<uint8_t> buffer(kMaxPacketBytes + 1);
  uint32_t inputs_taken = 0;
  uint32_t done_at = 0;
  int64_t deadline = monotonic_now_ns();
  int exit_code = 0;
  for (;;) {
    uint32_t now = now_ms();
    for (int i = 0; i < kMaxDatagramsPerTick; ++i) {
      NetAddress from;
      const long size = socket.receive(buffer.data(), kMaxPacketBytes, from);
      if (size < 0) break;
      net->receive(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(size)), from, now);
    }
    net->tick(now);
    NetEvent event;
    while (net->take_event(event)) {
      // The end is reported further down, where it is known whether the target was reached; an end
      // after the target is no error.
      if (event.kind == NetEventKind::ended) continue;
      err << "Netplay: " << net_event_text(event) << "\n";
    }

    // A spectator is measured by the frame it has reached, a player by the frames that are
    // confirmed.
    const uint32_t confirmed = watching ? net->current_frame() : net->confirmed_frames();
    // When this side is ahead of its peer it skips advancing for this pass, while packets are
    // still exchanged.
    if (confirmed < target && !net->ahead_of_peer(now)) {
      uint8_t player = 0xFF, system = 0xFF;
      // Once the script is used up, or when there is none, the default PlayerInputs are played.
      const PlayerInputs local = inputs_taken < script.size() ? script[inputs_taken] : PlayerInputs{};
      seat_controls(local, seat, player, system);
      // The index moves only when the frame was accepted. If entry 5 is refused, entry 5 is
      // offered again in the next pass, so no scripted input is lost.
      if (net->advance(player, system, now)) ++inputs_taken;
    }
    NetFrameReport report;
    while (net->take_report(report)) {
      // Reports past the target are taken off the queue without being printed, so the output ends
      // at the frame asked for.
      if (report.frame > target) continue;
      if (report.frame == 1 || report.frame == target || report.frame % 60 == 0) {
        write_report_values(out, static_cast<int32_t>(report.frame), report.main_pc, report.sound_pc, report.bank,
                            report.video, report.vram, report.samples);
      }
    }
    if (record != nullptr && record->is_open() && net->phase() == NetPhase::running) {
      std::string message;
      // The result is not looked at here; the save after the loop reports a failure and sets the
      // exit code.
      record->save_if_due(net->recording(), message);
    }
    for (int i = 0; i < net->outbox_size(); ++i) {
      const NetOutgoing& o = net->outbox(i);
      socket.send(o.bytes, o.size, o.to);
    }
    // Cleared only after the sends, which use references into the outbox; without it the next pass
    // would send the same packets again.
    net->clear_outbox();

    now = now_ms();
    if (net->phase() == NetPhase::ended) {
      // Counted afresh, because the advance in this pass may have confirmed more frames than the
      // value taken before it.
      const bool complete = (watching ? net->current_frame() : net->confirmed_frames()) >= target;
      if (!complete) {
        err << "Netplay: " << net_event_text(NetEvent{NetEventKind::ended, 0, RefuseReason::protocol, net->end()})
            << " after " << net->confirmed_frames() << " confirmed frames\n";
        exit_code = 1;
      }
      break;
    }
    if (net->phase() == NetPhase::waiting && now - started > options.host_wait_ms) {
      err << "Netplay: nobody joined within " << options.host_wait_ms / 1000 << " s\n";
      exit_code = 1;
      break;
    }
    if (confirmed >= target) {
      // Set once, when the target is first seen as reached. The passes go on receiving and sending
      // after that, so a peer still short of inputs can get them, until peers_have agrees or
      // kLingerMs has passed.
      if (done_at == 0) done_at = now;
      if (net->peers_have(target) || now - done_at > kLingerMs) break;
    }
    // Until the next frame's time: datagrams are taken as they come, frames run on the clock.
    deadline += kFrameNs;
    // A lag of up to four frames (66.56 ms) is made up by passes that do not wait. Beyond that the
    // missed time is dropped, instead of running a long burst of frames.
    if (deadline - monotonic_now_ns() < -4 * kFrameNs) deadline = monotonic_now_ns();  // far behind: pace anew
    for (;;) {
      const int64_t rest = deadline - monotonic_now_ns();
      if (rest <= 0) break;
      // The socket wait takes whole milliseconds, so the remainder is slept: with 5,400,000 ns
      // left it waits up to 5 ms, then sleeps the last 0.4 ms.
      if (rest < 1'000'000) {
        sleep_for_ns(rest);
        break;
      }
      if (socket.wait(static_cast<int>(rest / 1'000'000))) {
        // Stamped with the time of arrival rather than the time the pass began, which may be most
        // of a frame earlier.
        const uint32_t at = now_ms();
        for (int i = 0; i < kMaxDatagramsPerTick; ++i) {
          NetAddress from;
          const long size = socket.receive(buffer.data(), kMaxPacketBytes, from);
          if (size < 0) break;
          net->receive(std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(size)), from, at);
        }
      }
    }
  }
  if (exit_code == 0 && !watching) net->settle_at(target);
  net->leave(now_ms());
  // The loop that normally empties the outbox is over, so what leave put there has to be sent
  // here.
  for (int i = 0; i < net->outbox_size(); ++i) socket.send(net->outbox(i).bytes, net->outbox(i).size, net->outbox(i).to);
  net->clear_outbox();

  const NetStats& s = net->stats();
  if (exit_code == 0) {
    out << "netplay: " << (watching ? net->current_frame() : net->confirmed_frames()) << " frames, " << s.rollbacks
        << " rollbacks (longest " << s.longest_rollback << "), " << s.repaired << " desyncs repaired\n";
  }
  out.flush();
  err << "Netplay: round trip " << s.rtt_ms << " ms, input delay " << s.input_delay << ", " << s.packets_sent
      << " packets sent (" << s.bytes_sent << " bytes), " << s.packets_received << " received, " << s.dropped
      << " dropped, " << s.desyncs << " desyncs\n";
  // A run that failed makes no final save; its file keeps what save_if_due last wrote.
  if (record != nullptr && record->is_open() && exit_code == 0) {
    std::string message;
    const RecordingSaveResult saved = record->save_now(net->recording(), message);
    if (saved == RecordingSaveResult::saved || saved == RecordingSaveResult::saved_again) {
      err << "Recording saved: " << record->path().string() << " (" << record->frames_saved() << " frames)\n";
    } else {
      err << "Recording not saved: " << message << "\n";
      exit_code = 1;
    }
  }
  err.flush();
  return exit_code;
}
