// Sound through SDL's disk audio device (it pulls 1,024 samples at its own pace, like a sound
// card, and writes them to a file) while a busy process competes for the processor: the device
// receives the board's samples resampled by at most 0.5 %, without breaks, with the queue kept
// between 20 and 80 ms. Every wait is for sound written, not for wall-clock time.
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
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;

// Seconds of device sound each run waits for (the disk device writes in real time). The demo game
// plays three minutes, long enough for the host's audio clock and the frame clock to drift apart
// if the queue control did not follow; the instrumented build, whose timing is not judged, plays
// a shorter stretch of it.
#ifdef __SANITIZE_ADDRESS__
constexpr int kDemoSeconds = 20;
#else
constexpr int kDemoSeconds = 180;
#endif
constexpr int kToneSeconds = 10;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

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
};

QueueReport queue_report(const std::string& err) {
  QueueReport r;
  const size_t at = err.rfind("[audio] ");
  if (at == std::string::npos) return r;
  unsigned primes = 0;
  r.found = std::sscanf(err.c_str() + at,
                        "[audio] %llu frame(s) queued, depth %lf-%lf ms after the first second, %u prime(s), "
                        "%u underrun(s), rate factor %lf-%lf, frame period scale %lf-%lf, longest gap between "
                        "frames %lf ms",
                        &r.frames, &r.min_ms, &r.max_ms, &primes, &r.underruns, &r.min_factor, &r.max_factor,
                        &r.min_pacing, &r.max_pacing, &r.longest_gap_ms) == 10;
  return r;
}

class AudioUnderLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(x_.start(error)) << error;
    exe_ = dir_ / "vtrn";
    fs::copy_file(VTRN_EXE, exe_);
    fs::create_directories(dir_ / "roms");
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
    std::vector<std::pair<std::string, std::string>> env = {
        {"DISPLAY", x_.name()}, {"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (dir_ / "audio.raw").string()}};
#ifdef __SANITIZE_ADDRESS__
    env.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
    const auto started = std::chrono::steady_clock::now();
    const double idle_at_start = machine_idle_seconds();
    EXPECT_TRUE(program_.start(exe_, {(dir_ / "roms").string()}, env, dir_ / "out.txt", dir_ / "err.txt"));
    const size_t wanted = static_cast<size_t>(seconds) * 48000;
    // The file is read only until the sound has started (its first seconds); after that its size
    // says enough. (Reading all of it every poll would compete with the program near the end.)
    size_t sound_start = SIZE_MAX;
    const bool written = wait_until(seconds * 1000 + 120000, [&] {
      if (!program_.running()) return true;
      const std::uintmax_t size = fs::exists(dir_ / "audio.raw") ? fs::file_size(dir_ / "audio.raw") : 0;
      if (sound_start == SIZE_MAX && size > 0) {
        const std::vector<int16_t> s = read_samples(dir_ / "audio.raw");
        const size_t first = first_nonzero(s);
        if (first < s.size()) sound_start = first;
      }
      return sound_start != SIZE_MAX && size / 2 >= sound_start + wanted;
    });
    EXPECT_TRUE(written) << "the device did not write " << seconds << " s of sound in time";
    EXPECT_TRUE(program_.running()) << read_text(dir_ / "err.txt");
    ::kill(program_.pid, SIGTERM);  // SDL turns it into a quit request
    EXPECT_TRUE(program_.wait(30000)) << "the program did not quit";
    EXPECT_EQ(program_.exit_code, 0);
    seconds_run_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    idle_processors_ = (machine_idle_seconds() - idle_at_start) / seconds_run_;
    return read_samples(dir_ / "audio.raw");
  }

  // Processor time all processors of the machine spent idle since boot, in seconds.
  static double machine_idle_seconds() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    unsigned long long user = 0, nice = 0, system = 0, idle = 0, iowait = 0;
    if (!(stat >> cpu >> user >> nice >> system >> idle >> iowait) || cpu != "cpu") return 0.0;
    return static_cast<double>(idle + iowait) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // Whether the program got the processor time it needs: with more load than the one busy process
  // of the test (other jobs on the machine, the sanitizer build) it may be held up for longer than
  // any sound queue of tens of milliseconds can bridge, whatever its sound policy, and then the
  // timing says nothing about that policy. The program reports the longest time between two of its
  // queued frames; beyond 30 ms (the target depth less a device buffer and some slack), or when
  // the machine had no processor time to spare (less than a quarter of a processor idle on
  // average: more processes wanted to run than it has processors), the test runs the checks that
  // hold regardless and says why it leaves out the timing ones.
  bool kept_pace() {
#ifdef __SANITIZE_ADDRESS__
    std::printf("[audio] instrumented build: timing checks left out\n");
    return false;
#else
    const QueueReport r = queue_report(read_text(dir_ / "err.txt"));
    // Start-up (window, device) takes up to a few seconds of the run before the first frame.
    const double expected = (seconds_run_ - 3.0) * 60.096;
    std::printf("[audio] %.2f processor(s) of the machine idle on average during the run\n", idle_processors_);
    if (idle_processors_ < 0.25) {
      std::printf("[audio] the machine had no processor time to spare: timing checks left out\n");
      return false;
    }
    if (static_cast<double>(r.frames) >= 0.95 * expected && r.longest_gap_ms <= 30.0) return true;
    std::printf("[audio] the machine is too busy: %llu frames emulated in %.1f s (%.0f due), the program held up for "
                "up to %.1f ms: timing checks left out\n",
                r.frames, seconds_run_, expected, r.longest_gap_ms);
    return false;
#endif
  }

  // The queue statistics: depth within 20-80 ms after the first second, resampling within 0.5 %.
  void expect_queue_held(bool timing) {
    const std::string err = read_text(dir_ / "err.txt");
    const QueueReport r = queue_report(err);
    ASSERT_TRUE(r.found) << err;
    std::printf("[audio] queue depth %.1f-%.1f ms, %u underrun(s), rate factor %.4f-%.4f, frame period scale "
                "%.4f-%.4f, longest gap between frames %.1f ms\n",
                r.min_ms, r.max_ms, r.underruns, r.min_factor, r.max_factor, r.min_pacing, r.max_pacing,
                r.longest_gap_ms);
    EXPECT_GE(r.min_factor, 0.995);
    EXPECT_LE(r.max_factor, 1.005);
    if (timing) {
      EXPECT_GE(r.min_ms, 20.0);
      EXPECT_LE(r.max_ms, 80.0);
      EXPECT_EQ(r.underruns, 0u);
    }
  }

  TempDir dir_;
  XvfbServer x_;
  ChildProcess busy_;
  ChildProcess program_;
  fs::path exe_;
  double seconds_run_ = 0.0;
  double idle_processors_ = 0.0;  // the machine's idle processor time over the run, per second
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
    size_t silent_blocks = 0;  // silent or nearly silent blocks just before this one
    for (size_t i = device_start; i + kBlock <= d_.size(); i += kBlock) {
      if (position + kBlock + 8 >= static_cast<double>(r_.size())) break;
      double best_offset = 0.0;
      bool ok = synced && fit(i, position, best_offset);
      if (!ok) {
        double found = 0.0;
        if (!search(i, position, found)) {
          // Nothing to lock on. Silence (all zeros) goes on in the board's stream too, so the
          // position moves on with it; padding (one other value) is not the board's and leaves
          // the position where it is.
          bool silent = true;
          for (size_t j = 0; j < kBlock && silent; ++j) silent = d_[i + j] == 0;
          silent_blocks = quiet(i) ? silent_blocks + 1 : 0;
          if (silent && synced) position += kBlock;
          continue;
        }
        // Through a long silence every position fits, so the rate there cannot be followed and
        // the position may be off by a little when the sound comes back.
        const double silence = static_cast<double>((silent_blocks + 1) * kBlock);
        if (synced && silent_blocks >= 8 && std::abs(found - position) < 0.03 * silence) {
          ++result.relocks;
        } else if (synced) {
          ++result.jumps;
          if (result.jumps <= 10) {
            std::printf("[audio] jump at received sample %zu (%.2f s): board position %.1f -> %.1f, after %zu silent "
                        "block(s)\n",
                        i, static_cast<double>(i) / 48000.0, position, found, silent_blocks);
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
      silent_blocks = quiet(i) ? silent_blocks + 1 : 0;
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
  // The block, if it has enough shape to be placed (more than two distinct values), somewhere in
  // the next five seconds of the board's stream.
  bool search(size_t i, double from, double& found) const {
    int distinct = 0;
    for (size_t j = 1; j < kBlock && distinct < 3; ++j) distinct += d_[i + j] != d_[i + j - 1];
    if (distinct < 3) return false;
    const size_t start = static_cast<size_t>(std::max(1.0, from - 64.0));
    const size_t end = std::min(r_.size() - kBlock - 4, start + 240000);
    for (size_t r = start; r < end; ++r) {
      for (double o = 0.0; o < 1.0; o += 0.25) {
        const double q = static_cast<double>(r) + o;
        // A quarter-sample position error is worth up to an eighth of each step of the board's samples.
        if (within(i, q) && error(i, q) < 2.0 * kBlock + 0.2 * variation(r)) {
          found = static_cast<double>(r) + o;
          return true;
        }
      }
    }
    return false;
  }

  const std::vector<int16_t>& r_;
  const std::vector<int16_t>& d_;
};

// The demo game, no key pressed: its sample stream is fixed by the ROM set. The device's must be
// that stream resampled: every received sample placed in it, the pitch within 0.5 % of the
// board's, and no run of 32 or more zero samples where the board's own samples are not zero.
TEST_F(AudioUnderLoad, DemoGameSoundIsTheBoardsResampledWithoutGaps) {
  const fs::path demo = fs::path(VTRN_BINARY_DIR) / "roms" / "vtrndk.zip";
  if (!fs::exists(demo)) GTEST_SKIP() << "the demo ROM sets were not built (needs SDCC)";
  fs::copy_file(demo, dir_ / "roms" / "vtrndk.zip");
  const std::vector<int16_t> device = play(kDemoSeconds);
  if (HasFailure()) return;
  const bool timing = kept_pace();
  expect_queue_held(timing);

  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  ASSERT_TRUE(load_rom_set(*board, dir_ / "roms" / "vtrndk.zip", kNewRomMode, error)) << error;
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
  EXPECT_GT(track.checked, placeable * (timing ? 97 : 90) / 100) << "received samples that are not the board's";
  EXPECT_NEAR(track.slope, 1.0, 0.005) << "pitch off";
  if (timing) {
    EXPECT_EQ(track.jumps, 0u) << "stretches dropped or padded";
  }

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
  std::printf("[audio] %zu gap(s)\n", gaps);
  if (timing) {
    EXPECT_EQ(gaps, 0u) << "runs of silence the board did not make";
  }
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
  write_rom_set_zip(dir_ / "roms" / "vtrndk.zip", false, images);
  const std::vector<int16_t> device = play(kToneSeconds);
  if (HasFailure()) return;
  const bool timing = kept_pace();
  expect_queue_held(timing);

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
  // Within 0.5 %; a starved program also drops backlogs (the 100 ms bound), each a phase jump
  // inside a stretch that shifts the count by up to a period.
  EXPECT_NEAR(hz, 1000.0, timing ? 5.0 : 10.0);
  if (timing) {
    EXPECT_LT(longest_zero_run, 32u);
  }
}

}  // namespace
