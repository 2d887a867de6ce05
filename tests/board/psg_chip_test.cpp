// Tone generator registers, levels and channel behaviour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "board/psg.h"

namespace {

constexpr double kOutputRate = 48000.0;

std::vector<float> run(Psg& psg, int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) out.push_back(psg.sample(kOutputRate));
  return out;
}

Psg chip_with(std::initializer_list<uint8_t> bytes, double clock = 4000000.0) {
  Psg psg(clock);
  for (uint8_t b : bytes) psg.write(b);
  return psg;
}

TEST(PsgChip, ResetStateIsSilent) {
  Psg psg(2000000.0);
  psg.write(0x90);
  psg.write(0x8A);
  psg.reset();
  EXPECT_DOUBLE_EQ(psg.clock_hz, 2000000.0);
  EXPECT_EQ(psg.tone_period[0], 0);
  EXPECT_EQ(psg.attenuation[0], 15);
  EXPECT_EQ(psg.noise_shift, 0x8000);
  for (float v : run(psg, 100)) EXPECT_EQ(v, 0.0f);
}

TEST(PsgChip, RegisterWrites) {
  struct Case {
    const char* what;
    std::initializer_list<uint8_t> bytes;
    int period0;
    int atten0;
  };
  const Case cases[] = {
      {"latch low nibble then data high six bits", {0x8F, 0x3F}, 0x3FF, 15},
      {"a later latch replaces only the low nibble", {0x8F, 0x3F, 0x80}, 0x3F0, 15},
      {"data byte keeps the low nibble", {0x85, 0x12}, 0x125, 15},
      {"data byte bits 6-7 are ignored for periods", {0x80, 0x7F}, 0x3F0, 15},
      {"attenuation latch", {0x93}, 0, 3},
      {"data byte after an attenuation latch changes it again", {0x93, 0x07}, 0, 7},
      {"other channels leave channel 0 alone", {0xA5, 0x3F, 0xB2, 0xC1, 0x22}, 0, 15},
  };
  for (const Case& c : cases) {
    Psg psg = chip_with(c.bytes);
    EXPECT_EQ(psg.tone_period[0], c.period0) << c.what;
    EXPECT_EQ(psg.attenuation[0], c.atten0) << c.what;
  }
  Psg psg = chip_with({0xA5, 0x3F, 0xB2, 0xC1, 0x22, 0xD9, 0xFC});
  EXPECT_EQ(psg.tone_period[1], 0x3F5);
  EXPECT_EQ(psg.attenuation[1], 2);
  EXPECT_EQ(psg.tone_period[2], 0x221);
  EXPECT_EQ(psg.attenuation[2], 9);
  EXPECT_EQ(psg.attenuation[3], 12);
}

TEST(PsgChip, AnyNoiseControlWriteRestartsTheShiftRegister) {
  for (uint8_t second : {uint8_t{0xE5}, uint8_t{0x06}}) {  // a latch byte, then a data byte
    Psg psg = chip_with({0xF0, 0xE4});  // the noise control register is latched last
    run(psg, 500);
    ASSERT_NE(psg.noise_shift, 0x8000);
    psg.write(second);
    EXPECT_EQ(psg.noise_shift, 0x8000) << int(second);
    EXPECT_EQ(psg.noise_control, second & 7) << int(second);
  }
}

// The output follows a change kPsgDelaySamples late and has settled kPsgStepLength samples after it.
float settled(Psg& psg) { return run(psg, kPsgStepLength + 1).back(); }

TEST(PsgChip, LevelsAreTwoDecibelSteps) {
  for (int a = 0; a < 16; ++a) {
    // Channel 1 at a low pitch: the first hundred samples are in the high half of its period.
    Psg psg = chip_with({0xA0, 0x20, static_cast<uint8_t>(0xB0 | a)});
    const float expected = a == 15 ? 0.0f : static_cast<float>(std::pow(10.0, (a * -2.0) / 20.0)) * 0.25f;
    EXPECT_FLOAT_EQ(settled(psg), expected) << "attenuation " << a;
  }
}

TEST(PsgChip, AllChannelsInPhaseGiveFullScale) {
  Psg psg = chip_with({0x80, 0x20, 0x90, 0xA0, 0x20, 0xB0, 0xC0, 0x20, 0xD0, 0xF0, 0xE4});
  // The noise output bit is 0 right after a restart, the tones start high.
  EXPECT_FLOAT_EQ(settled(psg), 0.5f);
  psg.write(0xFF);
  EXPECT_FLOAT_EQ(settled(psg), 0.75f);
}

TEST(PsgChip, AChangeIsCentredKDelaySamplesLate) {
  // A lone tone switched on: the band-limited step is half way on the kPsgDelaySamples-th sample
  // after the one that first used the new level, rises monotonically before it only from 0.
  Psg psg = chip_with({0x80, 0x20});
  const std::vector<float> before = run(psg, 3);
  for (float v : before) EXPECT_EQ(v, 0.0f);
  psg.write(0x90);
  const std::vector<float> after = run(psg, kPsgStepLength + 1);
  EXPECT_NEAR(after[kPsgDelaySamples - 1], 0.125f, 1e-6f);
  EXPECT_LT(std::fabs(after[kPsgDelaySamples / 2]), 0.25f * 0.02f);  // only the kernel's small ripple
  EXPECT_GT(after[kPsgDelaySamples + 1], 0.125f);
  EXPECT_FLOAT_EQ(after.back(), 0.25f);
}

TEST(PsgChip, PeriodZeroSoundsLikePeriodOne) {
  Psg zero = chip_with({0x80, 0x00, 0x90});
  Psg one = chip_with({0x81, 0x00, 0x90});
  Psg two = chip_with({0x82, 0x00, 0x90});
  const auto a = run(zero, 2000);
  EXPECT_EQ(a, run(one, 2000));
  EXPECT_NE(a, run(two, 2000));
}

TEST(PsgChip, NoiseModeThreeFollowsSilentChannelTwo) {
  // Channel 2 at period 16, 32 or 64 shifts the noise at the rate of modes 0, 1 and 2.
  const uint8_t periods[] = {16 >> 4, 32 >> 4, 64 >> 4};  // data bytes for periods 16, 32, 64
  for (int mode = 0; mode < 3; ++mode) {
    for (uint8_t white : {uint8_t{0}, uint8_t{4}}) {
      Psg fixed = chip_with({static_cast<uint8_t>(0xE0 | white | mode), 0xF0});
      Psg follow = chip_with({0xC0, periods[mode], 0xDF, static_cast<uint8_t>(0xE3 | white), 0xF0});
      Psg other = chip_with({0xC1, periods[mode], 0xDF, static_cast<uint8_t>(0xE3 | white), 0xF0});
      const auto expected = run(fixed, 4000);
      EXPECT_EQ(run(follow, 4000), expected) << "mode " << mode << " white " << int(white);
      EXPECT_NE(run(other, 4000), expected) << "mode " << mode << " white " << int(white);
    }
  }
}

TEST(PsgChip, PeriodicNoiseIsHighOneShiftInSixteenWhiteNoiseHalfTheTime) {
  // Mode 0 on the 4 MHz chip shifts 7,812.5 times a second: sample long enough for a stable ratio.
  Psg periodic = chip_with({0xE0, 0xF0});
  Psg white = chip_with({0xE4, 0xF0});
  int periodic_high = 0;
  int white_high = 0;
  const int n = 480000;
  for (int i = 0; i < n; ++i) {
    periodic_high += periodic.sample(kOutputRate) > 0.0f;
    white_high += white.sample(kOutputRate) > 0.0f;
  }
  EXPECT_NEAR(periodic_high / double(n), 1.0 / 16.0, 0.002);
  EXPECT_NEAR(white_high / double(n), 0.5, 0.02);
}

}  // namespace
