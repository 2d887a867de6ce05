// The 48 kHz sample stream: timing against the sound CPU's cycles, mixing, muting and pitch.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "board_harness.h"
#include "board/board_internal.h"

namespace {

using board_test::make_board;
using board_test::sound_write;

constexpr uint64_t kFrameFixed = uint64_t{kCyclesPerFrame} << 32;

// Writes chip bytes through the sound CPU's bus at the given sound CPU cycle.
void chip_write(Board& b, uint16_t address, uint8_t value, uint32_t cycle) {
  b.sound_cpu.cycles = cycle;
  sound_write(b, address, value);
}

// Produces samples for whole frames the way the scheduler does (advance to the end, then rebase).
std::vector<int> frame_counts(Board& b, int frames, uint32_t end_cycle) {
  std::vector<int> counts;
  for (int f = 0; f < frames; ++f) {
    b.samples.clear();
    advance_sound(b, end_cycle);
    b.sample_phase -= kFrameFixed;
    counts.push_back(static_cast<int>(b.samples.size()));
  }
  return counts;
}

TEST(PsgStream, FirstSampleIsDueAtCycle84) {
  auto b = make_board();
  advance_sound(*b, 83);
  EXPECT_TRUE(b->samples.empty());
  advance_sound(*b, 84);
  ASSERT_EQ(b->samples.size(), 1u);
  EXPECT_EQ(b->samples[0], 0);
  advance_sound(*b, 166);
  EXPECT_EQ(b->samples.size(), 1u);
  advance_sound(*b, 167);
  EXPECT_EQ(b->samples.size(), 2u);
}

TEST(PsgStream, FramesHold798Or799Samples) {
  auto b = make_board();
  // 66,560 cycles at 83 1/3 per sample: 798.72 on average.
  const std::vector<int> counts = frame_counts(*b, 300, kCyclesPerFrame);
  EXPECT_EQ(counts[0], 798);
  EXPECT_EQ(counts[1], 799);
  int total = 0;
  for (int c : counts) {
    EXPECT_TRUE(c == 798 || c == 799) << c;
    total += c;
  }
  EXPECT_NEAR(total / 300.0, 798.72, 0.01);
}

// Samples due up to and including sample index `count - 1`.
void advance_to_count(Board& b, size_t count) {
  uint32_t cycle = b.sound_cpu.cycles;
  while (b.samples.size() < count) advance_sound(b, ++cycle);
  b.sound_cpu.cycles = cycle;
}

TEST(PsgStream, WriteAtCycle100IsHeardFromTheSampleDueAt166) {
  // The output is band-limited and kPsgDelaySamples late: a level change made for the sample due
  // at 166 2/3 (index 1) is half way on index 1 + kPsgDelaySamples - 1; one made a sample later
  // would be half way a sample later.
  for (const uint32_t write_cycle : {100u, 167u}) {
    auto b = make_board();
    chip_write(*b, 0xC000, 0x80, 10);  // channel 0 period 0x200 on the 4 MHz chip, still silent
    chip_write(*b, 0xC000, 0x20, 20);
    chip_write(*b, 0xC000, 0x90, write_cycle);  // attenuation 0
    const size_t first = write_cycle == 100 ? 1 : 2;  // the first sample made after the write
    ASSERT_EQ(b->samples.size(), first);
    advance_to_count(*b, 1 + first + kPsgStepLength);
    for (size_t i = 0; i < first; ++i) EXPECT_EQ(b->samples[i], 0);
    EXPECT_EQ(b->samples[first + kPsgDelaySamples - 1], 900) << write_cycle;
    EXPECT_LT(b->samples[first + kPsgDelaySamples - 2], 900) << write_cycle;
    EXPECT_GT(b->samples[first + kPsgDelaySamples], 900) << write_cycle;
    EXPECT_EQ(b->samples[first + kPsgStepLength], 1800) << write_cycle;
  }
}

TEST(PsgStream, LoneChannelLevelsPerChip) {
  struct Case {
    uint16_t address;
    int level;
  };
  for (const Case c : {Case{0xA000, 1200}, Case{0xC000, 1800}, Case{0xBFFF, 1200}, Case{0xDFFF, 1800}}) {
    auto b = make_board();
    chip_write(*b, c.address, 0xA4, 0);  // channel 1, period 0x104
    chip_write(*b, c.address, 0x10, 0);
    chip_write(*b, c.address, 0xB0, 0);
    advance_sound(*b, 400000);
    // Between its band-limited edges the wave settles exactly at +-level, its two most frequent
    // values; the edges' ringing stays within the low-pass kernel's overshoot (about 9 % of the
    // 2 x level step).
    std::map<int, size_t> counts;
    for (int16_t s : b->samples) {
      ++counts[s];
      ASSERT_LE(std::abs(s), c.level * 6 / 5) << std::hex << c.address;
    }
    std::vector<std::pair<size_t, int>> by_count;
    for (const auto& [value, count] : counts) by_count.emplace_back(count, value);
    std::sort(by_count.rbegin(), by_count.rend());
    ASSERT_GE(by_count.size(), 2u);
    EXPECT_EQ((std::set<int>{by_count[0].second, by_count[1].second}), (std::set<int>{-c.level, c.level}))
        << std::hex << c.address;
  }
}

TEST(PsgStream, ChipsMixFortySixtyPercent) {
  auto b = make_board();
  // Three tones of each chip at full level and high: 0.4 and 0.6 of a 0.75 tone sum.
  for (uint16_t chip : {uint16_t{0xA000}, uint16_t{0xC000}}) {
    for (int byte : {0x80, 0x20, 0x90, 0xA0, 0x20, 0xB0, 0xC0, 0x20, 0xD0}) chip_write(*b, chip, static_cast<uint8_t>(byte), 0);
  }
  advance_to_count(*b, kPsgStepLength + 1);
  EXPECT_EQ(b->samples.back(), 9000);
  // Only the 2 MHz chip: 0.4 of 0.75.
  const uint32_t now = b->sound_cpu.cycles;
  chip_write(*b, 0xC000, 0x9F, now);
  chip_write(*b, 0xC000, 0xBF, now);
  chip_write(*b, 0xC000, 0xDF, now);
  advance_to_count(*b, 2 * (kPsgStepLength + 1));
  EXPECT_EQ(b->samples.back(), 3600);
}

TEST(PsgStream, MuteKeepsTheCountAndTheChipsRunning) {
  auto loud = make_board();
  auto host_muted = make_board();
  auto board_muted = make_board();
  host_muted->host_mute = true;
  board_muted->board_mute = true;
  for (Board* b : {loud.get(), host_muted.get(), board_muted.get()}) {
    chip_write(*b, 0xC000, 0x83, 0);
    chip_write(*b, 0xC000, 0x11, 0);
    chip_write(*b, 0xC000, 0x90, 0);
    advance_sound(*b, 50000);
  }
  ASSERT_FALSE(loud->samples.empty());
  for (Board* b : {host_muted.get(), board_muted.get()}) {
    EXPECT_EQ(b->samples.size(), loud->samples.size());
    for (int16_t s : b->samples) ASSERT_EQ(s, 0);
    EXPECT_EQ(b->psg_b.tone_phase[0], loud->psg_b.tone_phase[0]);
  }
  // Unmuted again, the stream continues in phase with the board that was never muted.
  host_muted->host_mute = false;
  loud->samples.clear();
  host_muted->samples.clear();
  advance_sound(*loud, 60000);
  advance_sound(*host_muted, 60000);
  EXPECT_EQ(host_muted->samples, loud->samples);
}

// Frequency from the first and last rising edges of the produced samples, leaving out the start of
// the tone (the band-limited step from silence ripples around zero before it rises).
double measured_frequency(const std::vector<int16_t>& samples) {
  int first = -1;
  int last = -1;
  int edges = 0;
  for (size_t i = 2 * kPsgStepLength; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) {
      if (first < 0) first = static_cast<int>(i);
      last = static_cast<int>(i);
      ++edges;
    }
  }
  if (edges < 2) return 0.0;
  return (edges - 1) * 48000.0 / (last - first);
}

TEST(PsgStream, PitchFollowsPeriodAndChipClock) {
  for (int period : {8, 16, 100, 256, 333, 1023}) {
    for (uint16_t chip : {uint16_t{0xA000}, uint16_t{0xC000}}) {
      auto b = make_board();
      chip_write(*b, chip, static_cast<uint8_t>(0xC0 | (period & 0x0F)), 0);  // channel 2
      chip_write(*b, chip, static_cast<uint8_t>(period >> 4), 0);
      chip_write(*b, chip, 0xD0, 0);
      advance_sound(*b, 8000000);  // two seconds
      const double clock = chip == 0xA000 ? 2000000.0 : 4000000.0;
      const double expected = clock / (32.0 * period);
      EXPECT_NEAR(measured_frequency(b->samples), expected, expected * 0.005) << "period " << period << " chip " << std::hex << chip;
    }
  }
}

}  // namespace
