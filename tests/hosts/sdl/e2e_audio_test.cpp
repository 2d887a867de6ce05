// Sound through SDL's disk audio device (it pulls 1,024 samples at its own pace, like a sound
// card, and writes them to a file) while a busy process competes for the processor: the device
// receives the board's samples resampled by at most 0.5 %, every break in them is one the program
// counted, and a break happens only where the machine held the program up. Every wait is for
// sound written, not for wall-clock time, and every timing check is judged against what the
// machine gave the program: its own and the X server's waits for a processor (run-queue delay in
// /proc/PID/task/*/schedstat) and the time the hypervisor took from the machine (steal in /proc/stat).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "romset/rom_set.h"
#include "support/program_window.h"
#include "support/rom_set_writer.h"
#include "support/sanitizer.h"
#include "support/temp_dir.h"
#include "ui/presentation/audio_rate.h"
#include "support/x_session.h"
#include "support/text_file.h"

namespace {

namespace fs = std::filesystem;

// Seconds of device sound each run waits for (the disk device writes in real time). The demo game
// plays three minutes, long enough for the host's audio clock and the frame clock to drift apart
// if the queue control did not follow; the instrumented build, whose timing is not judged, plays
// a shorter stretch of it.
#if VTRN_ADDRESS_SANITIZER
constexpr int kDemoSeconds = 20;
#else
constexpr int kDemoSeconds = 180;
#endif
constexpr int kToneSeconds = 10;

std::vector<int16_t> read_samples(const fs::path& path) {
  const std::string bytes = read_text(path);
  std::vector<int16_t> samples;
  samples.reserve(bytes.size() / 2);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | (static_cast<uint8_t>(bytes[i + 1]) << 8)));
  }
  return samples;
}

size_t first_nonzero(const std::vector<int16_t>& s, size_t from = 0) {
  while (from < s.size() && s[from] == 0) ++from;
  return from;
}

// The "[audio]" statistics line the program writes when it quits.
struct QueueReport {
  bool found = false;
  unsigned long long frames = 0;
  double min_ms = 0.0;
  double max_ms = 0.0;
  unsigned underruns = 0;
  double min_factor = 0.0;
  double max_factor = 0.0;
  double min_pacing = 0.0;
  double max_pacing = 0.0;
  double longest_gap_ms = 0.0;
  unsigned primes = 0;
  double min_target_ms = 0.0;
  double max_target_ms = 0.0;
  unsigned raises = 0;
  unsigned lowerings = 0;
  double min_offset_ms = 0.0;  // settled depth less the target in force
  double max_offset_ms = 0.0;
  double pull_ms = 0.0;        // what the device takes from the queue at a time
};

QueueReport queue_report(const std::string& err) {
  QueueReport r;
  const size_t at = err.rfind("[audio] ");
  if (at == std::string::npos) return r;
  r.found = std::sscanf(err.c_str() + at,
                        "[audio] %llu frame(s) queued, depth %lf-%lf ms after the first second, %u prime(s), "
                        "%u underrun(s), rate factor %lf-%lf, frame period scale %lf-%lf, longest gap between "
                        "frames %lf ms, target %lf-%lf ms (%u raise(s), %u lowering(s)), depth less target %lf to "
                        "%lf ms, device pull %lf ms",
                        &r.frames, &r.min_ms, &r.max_ms, &r.primes, &r.underruns, &r.min_factor, &r.max_factor,
                        &r.min_pacing, &r.max_pacing, &r.longest_gap_ms, &r.min_target_ms, &r.max_target_ms,
                        &r.raises, &r.lowerings, &r.min_offset_ms, &r.max_offset_ms, &r.pull_ms) == 17;
  return r;
}

// A change of the queue's target the program reported (VTRN_TRACE_AUDIO): when, why, and the
// break behind it.
struct TargetChange {
  double at_s = 0.0;  // the monotonic clock's time
  bool raised = false;
  bool underrun = false;
  double break_ms = 0.0;
};

std::vector<TargetChange> target_changes(const std::string& err) {
  std::vector<TargetChange> changes;
  for (size_t at = err.find("[audio] at "); at != std::string::npos; at = err.find("[audio] at ", at + 1)) {
    TargetChange c;
    double from = 0.0;
    double to = 0.0;
    const size_t line_end = err.find('\n', at);
    const size_t cause = err.find(" after a break of ", at);
    if (cause == std::string::npos || cause > line_end ||
        std::sscanf(err.c_str() + at, "[audio] at %lf s: ", &c.at_s) != 1 ||
        std::sscanf(err.c_str() + cause, " after a break of %lf ms, target %lf -> %lf ms", &c.break_ms, &from,
                    &to) != 3) {
      ADD_FAILURE() << "unreadable target change: " << err.substr(at, line_end - at);
      continue;
    }
    c.raised = to > from;
    c.underrun = err.compare(err.find(": ", at) + 2, 8, "underrun") == 0;
    changes.push_back(c);
  }
  return changes;
}

// The time, in ns, that what the program's sound depends on spent ready to run without a
// processor: the program's main thread and the X server it draws through (the run-queue delay
// the kernel keeps per thread), and the machine as a whole, stolen by the hypervisor (per processor).
int64_t run_queue_delay_ns(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long on_cpu = 0;
  long long waited = 0;
  return in >> on_cpu >> waited ? waited : 0;
}

int64_t machine_steal_ns() {
  std::ifstream stat("/proc/stat");
  std::string cpu;
  unsigned long long v[8] = {};
  if (!(stat >> cpu) || cpu != "cpu") return 0;
  for (unsigned long long& x : v) stat >> x;
  const double per_processor = static_cast<double>(v[7]) / static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
  return static_cast<int64_t>(per_processor * 1e9 / static_cast<double>(sysconf(_SC_CLK_TCK)));
}

// Samples of those waits over a run, taken every 50 ms.
class HoldUpMonitor {
 public:
  void sample(pid_t program, pid_t x_server) {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    const int64_t waited = run_queue_delay_ns(program) + run_queue_delay_ns(x_server) + machine_steal_ns();
    samples_.push_back({now, waited});
  }
  // The waits between the samples around [from_s, to_s] (monotonic clock), in ms.
  double waited_ms(double from_s, double to_s) const {
    if (samples_.empty()) return 0.0;
    size_t a = 0;
    while (a + 1 < samples_.size() && samples_[a + 1].at_s <= from_s) ++a;
    size_t b = a;
    while (b + 1 < samples_.size() && samples_[b].at_s < to_s) ++b;
    return static_cast<double>(samples_[b].waited_ns - samples_[a].waited_ns) / 1e6;
  }
  // The most the program was held up within any quarter second of the run, in ms.
  double longest_hold_up_ms() const {
    double longest = 0.0;
    for (size_t a = 0, b = 0; b < samples_.size(); ++b) {
      while (samples_[b].at_s - samples_[a].at_s > 0.25) ++a;
      longest = std::max(longest, static_cast<double>(samples_[b].waited_ns - samples_[a].waited_ns) / 1e6);
    }
    return longest;
  }
  double total_ms() const {
    return samples_.empty() ? 0.0 : static_cast<double>(samples_.back().waited_ns - samples_.front().waited_ns) / 1e6;
  }

 private:
  struct Sample {
    double at_s;
    int64_t waited_ns;
  };
  std::vector<Sample> samples_;
};

class AudioUnderLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(w_.prepare(error)) << error;
    // The software renderer: under Xvfb the OpenGL path is Mesa's CPU rasteriser, whose worker
    // threads must all finish each frame and so wait for the busy process's core; a real GPU
    // takes that work off the processor. The sound policy is what is judged here.
    std::ofstream(dir_ / "vtrnk.ini", std::ios::binary) << "[Display]\r\nRenderer=0\r\n";
    // A process that never sleeps, competing for the processor all along.
    ASSERT_TRUE(busy_.start("/bin/sh", {"-c", "while :; do :; done"}, {}, dir_ / "busy.out", dir_ / "busy.err"));
  }
  void TearDown() override { busy_.kill_now(); }

  // Plays the ROM set in roms/ until the device has written seconds of sound after the board's
  // first non-zero sample, then quits the program; returns the device's samples.
  std::vector<int16_t> play(int seconds) {
    const Environment env = {{"SDL_AUDIODRIVER", "disk"},
                             {"SDL_DISKAUDIOFILE", (dir_ / "audio.raw").string()},
                             {"VTRN_TRACE_AUDIO", "1"}};
    started_s_ = monotonic_seconds();
    std::string error;
    EXPECT_TRUE(w_.start({}, env, error)) << error;
    const size_t wanted = static_cast<size_t>(seconds) * 48000;
    // The file is read only until the sound has started (its first seconds); after that its size
    // says enough. (Reading all of it every poll would compete with the program near the end.)
    size_t sound_start = SIZE_MAX;
    const bool written = wait_until(seconds * 1000 + 120000, [&] {
      if (!program_.running()) return true;
      monitor_.sample(program_.pid, x_.pid);
      const std::uintmax_t size = fs::exists(dir_ / "audio.raw") ? fs::file_size(dir_ / "audio.raw") : 0;
      if (sound_start == SIZE_MAX && size > 0) {
        const std::vector<int16_t> s = read_samples(dir_ / "audio.raw");
        const size_t first = first_nonzero(s);
        if (first < s.size()) {
          sound_start = first;
          sound_started_s_ = monotonic_seconds();
        }
      }
      return sound_start != SIZE_MAX && size / 2 >= sound_start + wanted;
    });
    EXPECT_TRUE(written) << "the device did not write " << seconds << " s of sound in time";
    EXPECT_TRUE(program_.running()) << read_text(dir_ / "err.txt");
    ::kill(program_.pid, SIGTERM);  // SDL turns it into a quit request
    EXPECT_TRUE(program_.wait(30000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0);
    seconds_run_ = monotonic_seconds() - started_s_;
    return read_samples(dir_ / "audio.raw");
  }

  static double monotonic_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  // What the machine gave the program, and so which checks are judged.
  struct Judged {
    bool quiet = false;       // never held up for more than two frames in a quarter second: the
                              // queue's depth around its target and the 40 ms target are judged
    bool bridgeable = false;  // never held up for longer than the highest target bridges: the
                              // rate of underruns is judged
    unsigned breaks = 0;      // breaks in the sound the program counted (primes after the first)
  };

  // The queue statistics and the program's breaks, each judged against what the machine gave it;
  // says which checks were judged and why.
  Judged expect_queue_held() {
    Judged j;
    const std::string err = read_text(dir_ / "err.txt");
    const QueueReport r = queue_report(err);
    EXPECT_TRUE(r.found) << err;
    if (!r.found) return j;
    j.breaks = r.primes > 0 ? r.primes - 1 : 0;
    const double held = monitor_.longest_hold_up_ms();
    std::printf("[audio] %s\n", err.substr(err.rfind("[audio] ") + 8, err.find('\n', err.rfind("[audio] ")) -
                                                                            err.rfind("[audio] ") - 8).c_str());
    std::printf("[audio] the program and the X server waited %.0f ms in all for a processor in %.0f s, at most "
                "%.1f ms within a quarter second\n",
                monitor_.total_ms(), seconds_run_, held);
    EXPECT_GE(r.min_factor, 0.995);
    EXPECT_LE(r.max_factor, 1.005);
#if VTRN_ADDRESS_SANITIZER
    // The instrumented program is slow enough to stall itself: nothing about timing is judged.
    std::printf("[audio] instrumented build: timing checks left out (%zu target change(s))\n",
                target_changes(err).size());
    return j;
#else
    j.quiet = held <= 2 * 16.64;
    j.bridgeable = held <= kAudioTargetLadder[kAudioTargetSteps - 1] / 48.0;
    // Every stall that raised the target came from the machine: during the break the program or
    // the X server waited for a processor (start-up, before the sound, is the program's own).
    unsigned late_underruns = 0;
    for (const TargetChange& c : target_changes(err)) {
      if (!c.raised) continue;
      const double waited = monitor_.waited_ms(c.at_s - c.break_ms / 1000.0 - 0.05, c.at_s);
      const bool start_up = c.at_s < sound_started_s_ + 1.0;
      std::printf("[audio] %s after a break of %.1f ms at %.1f s: the machine held the program up %.1f ms%s\n",
                  c.underrun ? "underrun" : "queue nearly dry", c.break_ms, c.at_s - started_s_, waited,
                  start_up ? " (start-up)" : "");
      if (!start_up) {
        EXPECT_GE(waited, std::min(20.0, c.break_ms / 4.0)) << "a stall the machine did not cause";
      }
      if (c.underrun && c.at_s > sound_started_s_ + 10.0) ++late_underruns;
    }
    const double minutes = std::max(1.0, (seconds_run_ - 10.0) / 60.0);
    std::printf("[audio] %u underrun(s) after the first 10 s: %.2f per minute\n", late_underruns,
                late_underruns / minutes);
    if (j.bridgeable) {
      EXPECT_LE(late_underruns / minutes, 2.0) << "the queue did not learn to bridge the machine's stalls";
    } else {
      std::printf("[audio] the machine held the program up longer than any target bridges: the rate of underruns is "
                  "not judged\n");
    }
    // The depth read before each frame swings around the target by a device pull and a frame.
    const double swing = r.pull_ms + 16.64 + 5.0;
    if (j.quiet) {
      std::printf("[audio] quiet machine: judging the depth (within %.1f ms of the target) and the 40 ms target\n",
                  swing);
      EXPECT_GE(r.min_offset_ms, -swing);
      EXPECT_LE(r.max_offset_ms, swing);
      EXPECT_EQ(r.max_target_ms, kAudioTargetSamples / 48.0);
      EXPECT_EQ(r.underruns, 0u);
    } else {
      std::printf("[audio] the machine held the program up for more than two frames: the depth and the 40 ms target "
                  "are not judged\n");
    }
    return j;
#endif
  }

  ProgramWindow w_;
  TempDir& dir_ = w_.dir;
  XvfbServer& x_ = w_.x;
  ChildProcess& program_ = w_.program;
  ChildProcess busy_;
  HoldUpMonitor monitor_;
  double started_s_ = 0.0;
  double sound_started_s_ = 0.0;
  double seconds_run_ = 0.0;
};

// Where in the board's stream each received sample lies: the device's stream is the board's,
// resampled (linear interpolation) by a slowly varying factor within 0.5 %. The tracker walks both
// streams in blocks of 64 received samples, fits the block's position to a quarter of a sample
// and requires every received sample to lie within the board's samples around that position (2 of
// rounding). A block that does not continue the board's stream there is searched for further on: a
// stretch the program dropped or padded, counted.
struct TrackResult {
  size_t checked = 0;         // received samples matched
  size_t jumps = 0;           // stretches the tracker had to search for
  size_t relocks = 0;         // searches right after a silence, where the position cannot be followed
  double slope = 0.0;         // board samples per received sample, over the matched stretches
  std::vector<size_t> board_position;  // per received sample from the start (SIZE_MAX: unmatched)
};

class Tracker {
 public:
  Tracker(const std::vector<int16_t>& board, const std::vector<int16_t>& device) : r_(board), d_(device) {}

  TrackResult run(size_t device_start, size_t board_start) {
    TrackResult result;
    result.board_position.assign(d_.size(), SIZE_MAX);
    double position = static_cast<double>(board_start);
    double matched_board = 0.0;
    double matched_device = 0.0;
    bool synced = false;
    size_t silent_blocks = 8;  // the latest run of silent or nearly silent blocks (the sound starts out of one)
    size_t since_silence = 0;  // blocks since that run ended
    const auto note_block = [&](size_t i) {
      if (!quiet(i)) {
        ++since_silence;
        return;
      }
      if (since_silence > 0) silent_blocks = since_silence = 0;
      ++silent_blocks;
    };
    for (size_t i = device_start; i + kBlock <= d_.size(); i += kBlock) {
      if (position + kBlock + 8 >= static_cast<double>(r_.size())) break;
      double best_offset = 0.0;
      bool ok = synced && fit(i, position, best_offset);
      if (!ok) {
        double found = 0.0;
        if (!search(i, position, found)) {
          // Nothing to lock on. Silence (all zeros) where the board is silent too moves the
          // position on with it; silence where the board is not (the device ran dry) and padding
          // (one other value) are not the board's and leave the position where it is.
          bool silent = true;
          for (size_t j = 0; j < kBlock && silent; ++j) silent = d_[i + j] == 0;
          note_block(i);
          if (silent && synced && board_quiet(position)) position += kBlock;
          continue;
        }
        // Through a long silence every position fits, so the rate there cannot be followed and
        // the position may be off by a little when the sound comes back. The faint ringing ahead
        // of the step that ends the silence has small values that fit a few samples off too, so
        // the step's block, a block or two later, may still move the position: the same relock.
        const double silence = static_cast<double>((silent_blocks + since_silence + 1) * kBlock);
        // A place within the fit's own reach (two samples) is one the fit missed among its quarter
        // steps, not a stretch dropped or padded.
        if (synced && std::abs(found - position) <= 2.0) {
        } else if (synced && silent_blocks >= 8 && since_silence <= 2 && std::abs(found - position) < 0.03 * silence) {
          ++result.relocks;
        } else if (synced) {
          ++result.jumps;
          if (result.jumps <= 10) {
            std::printf("[audio] jump at received sample %zu (%.2f s): board position %.1f -> %.1f, %zu block(s) after "
                        "%zu silent block(s)\n",
                        i, static_cast<double>(i) / 48000.0, position, found, since_silence, silent_blocks);
          }
        }
        position = found;
        best_offset = 0.0;
        ok = true;
        synced = true;
      }
      position += best_offset;
      for (size_t j = 0; j < kBlock; ++j) {
        result.board_position[i + j] = static_cast<size_t>(position + static_cast<double>(j));
      }
      result.checked += kBlock;
      note_block(i);
      matched_board += kBlock + best_offset;
      matched_device += kBlock;
      position += kBlock;
    }
    result.slope = matched_device > 0 ? matched_board / matched_device : 0.0;
    return result;
  }

 private:
  static constexpr size_t kBlock = 64;

  // A block within a few steps of zero: silence, or the faint ringing just ahead of the step
  // that ends it. Its few values cannot tell where in the board's stream it lies.
  bool quiet(size_t i) const {
    for (size_t j = 0; j < kBlock; ++j) {
      if (std::abs(d_[i + j]) > 16) return false;
    }
    return true;
  }

  double board_at(double q) const {
    const size_t k = static_cast<size_t>(q);
    const double f = q - static_cast<double>(k);
    return r_[k] + f * (r_[k + 1] - r_[k]);
  }
  // Every received sample of the block within the board's samples around its position.
  bool within(size_t i, double position) const {
    for (size_t j = 0; j < kBlock; ++j) {
      const double q = position + static_cast<double>(j);
      if (q < 1.0) return false;
      const size_t k = static_cast<size_t>(q);
      const int lo = std::min({r_[k - 1], r_[k], r_[k + 1], r_[k + 2]});
      const int hi = std::max({r_[k - 1], r_[k], r_[k + 1], r_[k + 2]});
      if (d_[i + j] < lo - 2 || d_[i + j] > hi + 2) return false;
    }
    return true;
  }
  // The sum of the steps between the board's samples over a block from r.
  double variation(size_t r) const {
    double sum = 0.0;
    for (size_t j = 0; j <= kBlock; ++j) sum += std::abs(r_[r + j + 1] - r_[r + j]);
    return sum;
  }
  double error(size_t i, double position) const {
    double sum = 0.0;
    for (size_t j = 0; j < kBlock; ++j) sum += std::fabs(d_[i + j] - board_at(position + static_cast<double>(j)));
    return sum;
  }
  // The block continues at position, give or take two samples. Among equal fits (a block of
  // one value fits anywhere in a flat stretch) the one nearest the position wins, so flat
  // stretches do not pull the position off.
  bool fit(size_t i, double position, double& offset) const {
    double best = 1e300;
    offset = 0.0;
    for (double step = 0.0; step <= 2.0; step += 0.25) {
      for (double o : {step, -step}) {
        if (position + o < 1.0 || (step == 0.0 && o < 0.0)) continue;
        const double e = error(i, position + o);
        if (e < best) {
          best = e;
          offset = o;
        }
      }
    }
    return within(i, position + offset);
  }
  // The block, if it has enough shape to be placed (more than two distinct values), somewhere
  // from a few samples before the position to five seconds after it; the match nearest the
  // position wins (a periodic wave also matches a whole period away).
  bool search(size_t i, double from, double& found) const {
    int distinct = 0;
    for (size_t j = 1; j < kBlock && distinct < 3; ++j) distinct += d_[i + j] != d_[i + j - 1];
    if (distinct < 3) return false;
    const size_t centre = static_cast<size_t>(std::max(65.0, from));
    const size_t last = r_.size() - kBlock - 4;
    for (size_t d = 0; d < 240000; ++d) {
      for (const size_t r : {centre + d, d > 0 && d <= 64 ? centre - d : SIZE_MAX}) {
        if (r >= last) continue;
        for (double o = 0.0; o < 1.0; o += 0.25) {
          const double q = static_cast<double>(r) + o;
          // A quarter-sample position error is worth up to an eighth of each step of the board's samples.
          if (within(i, q) && error(i, q) < 2.0 * kBlock + 0.2 * variation(r)) {
            found = q;
            return true;
          }
        }
      }
    }
    return false;
  }

  // The board's own stream is (nearly) silent over a block from position.
  bool board_quiet(double position) const {
    const size_t k = static_cast<size_t>(position);
    if (k + kBlock + 1 >= r_.size()) return false;
    for (size_t j = 0; j <= kBlock; ++j) {
      if (std::abs(r_[k + j]) > 16) return false;
    }
    return true;
  }

  const std::vector<int16_t>& r_;
  const std::vector<int16_t>& d_;
};

// The tracker itself, on streams made here from the demo game's between 15 and 20 s, where the
// sound comes back after a silence of a tenth of a second: resampled as the program resamples
// (at the edges of its 0.5 %, each with block boundaries at a different phase), every sample is
// placed and no break is counted; a frame's samples dropped in the middle of the sound, or a
// queue cleared and primed there, is counted. (A few samples lost are absorbed: the fit follows
// the position by up to two samples a block.)
TEST(AudioTracker, CountsStretchesDroppedOrPrimedAndNothingElse) {
  const fs::path demo = fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip";
  if (!fs::exists(demo)) GTEST_SKIP() << "the demo ROM sets were not built (needs SDCC)";
  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, demo, Release::New, error)) << error;
  std::vector<std::vector<int16_t>> frames;
  size_t frames_start = 0;  // where the first of them lies in the board's stream
  std::vector<int16_t> reference;
  while (reference.size() < 22 * 48000) {
    board->set_inputs(0xFF, 0xFF, 0xFF);
    board->run_frame();
    if (reference.size() >= 15 * 48000 && reference.size() < 20 * 48000) {
      if (frames.empty()) frames_start = reference.size();
      frames.push_back(board->samples);
    }
    reference.insert(reference.end(), board->samples.begin(), board->samples.end());
  }

  enum class Change { none, drop_frame, prime };
  struct Case {
    double factor;
    size_t phase;  // samples cut from the start of the device's stream
    Change change;
  };
  // The phases are those where the ringing ahead of a step, or a step into silence, once made the
  // tracker count a break that was not there.
  const Case cases[] = {
      {1.0 - kAudioMaxRateChange, 0, Change::none}, {1.0, 0, Change::none},
      {1.001, 57, Change::none},                    {1.002, 5, Change::none},
      {1.002, 51, Change::none},                    {1.003, 45, Change::none},
      {1.0 + kAudioMaxRateChange, 33, Change::none}, {1.0 + kAudioMaxRateChange, 35, Change::none},
      {1.0, 0, Change::drop_frame},                 {1.0 + kAudioMaxRateChange, 21, Change::prime},
  };
  for (const Case& c : cases) {
    const char* change = c.change == Change::none ? "none" : c.change == Change::drop_frame ? "a frame dropped" : "primed";
    SCOPED_TRACE(testing::Message() << "factor " << c.factor << ", phase " << c.phase << ", " << change);
    AudioRateControl control;
    std::vector<int16_t> device;
    for (const std::vector<int16_t>& frame : frames) resample_block(control, frame.data(), frame.size(), c.factor, device);
    const size_t at = 2 * 48000;  // 17 s: the middle of the sound
    if (c.change == Change::drop_frame) device.erase(device.begin() + at, device.begin() + at + 800);
    if (c.change == Change::prime) {
      device.erase(device.begin() + at, device.begin() + at + 1000);
      device.insert(device.begin() + at, 400, device[at]);
    }
    device.erase(device.begin(), device.begin() + static_cast<std::ptrdiff_t>(c.phase));
    const TrackResult track = Tracker(reference, device).run(0, frames_start + c.phase);
    if (c.change == Change::none) {
      EXPECT_EQ(track.jumps, 0u);
      EXPECT_GT(track.checked, device.size() * 99 / 100);
      EXPECT_NEAR(track.slope, 1.0 / c.factor, 0.0005);
    } else {
      EXPECT_GE(track.jumps, 1u);
    }
  }
}

// The demo game, no key pressed: its sample stream is fixed by the ROM set. The device's must be
// that stream resampled: every received sample placed in it, the pitch within 0.5 % of the
// board's, and no run of 32 or more zero samples where the board's own samples are not zero.
TEST_F(AudioUnderLoad, DemoGameSoundIsTheBoardsResampledWithoutGaps) {
  const fs::path demo = fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip";
  if (!fs::exists(demo)) GTEST_SKIP() << "the demo ROM sets were not built (needs SDCC)";
  fs::copy_file(demo, dir_ / "roms" / "vtrndk.zip");
  const std::vector<int16_t> device = play(kDemoSeconds);
  if (HasFailure()) return;
  const Judged judged = expect_queue_held();

  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, dir_ / "roms" / "vtrndk.zip", Release::New, error)) << error;
  std::vector<int16_t> reference;
  while (reference.size() < device.size() + 10 * 48000) {
    board->set_inputs(0xFF, 0xFF, 0xFF);
    board->run_frame();
    reference.insert(reference.end(), board->samples.begin(), board->samples.end());
  }
  const size_t device_start = first_nonzero(device);
  const size_t board_start = first_nonzero(reference);
  ASSERT_LT(device_start, device.size());
  ASSERT_LT(board_start, reference.size()) << "the ROM set makes no sound to compare";

  const TrackResult track = Tracker(reference, device).run(device_start, board_start > 64 ? board_start - 64 : 1);
  const size_t heard = device.size() - device_start;
  std::printf("[audio] %zu of %zu received samples placed in the board's stream, %zu jump(s), %zu relock(s) after "
              "silence, pitch ratio %.5f\n",
              track.checked, heard, track.jumps, track.relocks, track.slope);
  // Silence and the padding of a primed queue (runs of 32 or more equal samples; underruns leave
  // them when the machine starves the program) cannot be placed; everything else must be.
  size_t placeable = 0;
  for (size_t i = device_start; i < device.size();) {
    size_t end = i + 1;
    while (end < device.size() && device[end] == device[i]) ++end;
    if (end - i < 32) placeable += end - i;
    i = end;
  }
  std::printf("[audio] %zu received samples outside runs of one value\n", placeable);
  // Each break the program counted (an underrun, a dropped backlog) leaves a stretch around it
  // that cannot be placed; a few of them cost a few tenths of a second at most.
  EXPECT_GT(track.checked, placeable * (judged.breaks <= 5 ? 97 : 90) / 100) << "received samples that are not the board's";
  EXPECT_NEAR(track.slope, 1.0, 0.005) << "pitch off";
  // A stretch dropped or padded is one of the program's counted breaks (each gives a jump where the
  // padding starts and one where the board's sound goes on), never one it did not notice.
  EXPECT_LE(track.jumps, 2u * judged.breaks) << "stretches dropped or padded that the program did not count";

  // Gaps: a run of 32 or more zeros the board did not make.
  size_t gaps = 0;
  for (size_t i = device_start; i < device.size();) {
    if (device[i] != 0) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < device.size() && device[end] == 0) ++end;
    if (end - i >= 32 && end < device.size()) {
      // Where the board was at the samples around the run, if placed.
      // The board's own silence ends within the run's last percent or so (the resampling and the
      // steps' ringing blur its edges), so its inside is what is compared.
      const size_t before = i > 0 ? track.board_position[i - 1] : SIZE_MAX;
      bool board_silent = before != SIZE_MAX;
      const size_t inside_end = before + (end - i) * 985 / 1000;
      for (size_t k = before + 32; board_silent && k < inside_end && k + 1 < reference.size(); ++k) {
        board_silent = reference[k + 1] == 0;
      }
      if (!board_silent) ++gaps;
    }
    i = end;
  }
  std::printf("[audio] %zu gap(s), %u break(s) counted by the program\n", gaps, judged.breaks);
  EXPECT_LE(gaps, static_cast<size_t>(judged.breaks)) << "runs of silence the board did not make";
}

// A steady 1 kHz tone (a ROM set of ours whose sound program sets one tone and loops): the device
// plays it at its pitch within 0.5 %, never broken by silence.
TEST_F(AudioUnderLoad, SteadyToneKeepsItsPitchAndNeverBreaks) {
  RomSetImages images = generated_rom_images();
  images.program_rom = {0xF3, 0x76};  // di; halt
  // di; ld a,0x8D; ld (0xC000),a; ld a,0x07; ld (0xC000),a (period 125 on the 4 MHz chip);
  // ld a,0x90; ld (0xC000),a (attenuation 0); jr $
  images.sound_rom = {0xF3, 0x3E, 0x8D, 0x32, 0x00, 0xC0, 0x3E, 0x07, 0x32, 0x00,
                      0xC0, 0x3E, 0x90, 0x32, 0x00, 0xC0, 0x18, 0xFE};
  write_rom_set_zip(dir_ / "roms" / "vtrndk.zip", Release::New, images);
  const std::vector<int16_t> device = play(kToneSeconds);
  if (HasFailure()) return;
  const Judged judged = expect_queue_held();

  const size_t start = first_nonzero(device) + 48000;  // past the start of the tone
  ASSERT_LT(start + 48000, device.size());
  // The pitch from the rising edges within unbroken stretches of at least half a second (a
  // stretch ends where 32 or more samples repeat one value: silence or the padding of a primed
  // queue, which only a starved program leaves).
  size_t longest_zero_run = 0;
  size_t run = 0;
  size_t same = 0;
  double periods = 0.0;
  double span = 0.0;
  long first = -1;
  long last = -1;
  long edges = 0;
  const auto close_stretch = [&] {
    if (edges > 1 && last - first >= 24000) {
      periods += static_cast<double>(edges - 1);
      span += static_cast<double>(last - first);
    }
    first = last = -1;
    edges = 0;
  };
  for (size_t i = start; i < device.size(); ++i) {
    run = device[i] == 0 ? run + 1 : 0;
    longest_zero_run = std::max(longest_zero_run, run);
    same = device[i] == device[i - 1] ? same + 1 : 0;
    if (same == 32) close_stretch();
    if (device[i - 1] < 0 && device[i] >= 0) {
      if (first < 0) first = static_cast<long>(i);
      last = static_cast<long>(i);
      ++edges;
    }
  }
  close_stretch();
  ASSERT_GT(periods, 1000.0);
  const double hz = periods * 48000.0 / span;
  std::printf("[audio] steady tone at %.2f Hz (board: 1000 Hz), longest run of zeros %zu\n", hz, longest_zero_run);
  // Within 0.5 %; a break the program counted (an underrun, a dropped backlog) is a phase jump
  // inside a stretch that shifts the count by up to a period.
  EXPECT_NEAR(hz, 1000.0, judged.breaks == 0 ? 5.0 : 10.0);
  if (judged.breaks == 0) {
    EXPECT_LT(longest_zero_run, 32u) << "silence in the tone that the program did not count";
  }
}

}  // namespace
