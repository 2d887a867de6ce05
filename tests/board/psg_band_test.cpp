// Band limiting of the tone generators, measured on the board's 48 kHz stream: ultrasonic tones
// leave nothing audible but their average, audible tones keep their pitch and level.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "board_harness.h"
#include "board/board_internal.h"

namespace {

using board_test::make_board;
using board_test::sound_write;

constexpr double kRate = 48000.0;
constexpr double kFullScale = 12000.0;
constexpr double kPi = 3.14159265358979323846;
constexpr size_t kLength = 16384;

// kLength samples of the stream with one tone on channel 0 of a chip at attenuation 0, taken after
// the first 2,000 samples (the start of the tone has settled by then).
std::vector<double> tone_stream(uint16_t chip, int period) {
  auto b = make_board();
  b->sound_cpu.cycles = 0;
  sound_write(*b, chip, static_cast<uint8_t>(0x80 | (period & 0x0F)));
  sound_write(*b, chip, static_cast<uint8_t>((period >> 4) & 0x3F));
  sound_write(*b, chip, 0x90);
  std::vector<double> out;
  uint32_t cycle = 0;
  while (b->samples.size() < 2000 + kLength) {
    cycle += 1000;
    advance_sound(*b, cycle);
  }
  for (size_t i = 2000; i < 2000 + kLength; ++i) out.push_back(b->samples[i]);
  return out;
}

// 4-term Blackman-Harris window (side lobes below -92 dB).
double window(size_t i) {
  const double x = 2.0 * kPi * static_cast<double>(i) / static_cast<double>(kLength);
  return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
}

double window_sum() {
  double sum = 0.0;
  for (size_t i = 0; i < kLength; ++i) sum += window(i);
  return sum;
}

// Amplitude spectrum (sinusoid peak amplitude per bin, in sample units) of a windowed block.
std::vector<double> spectrum(const std::vector<double>& samples) {
  std::vector<std::complex<double>> a(kLength);
  for (size_t i = 0; i < kLength; ++i) a[i] = samples[i] * window(i);
  // In-place radix-2 FFT.
  for (size_t i = 1, j = 0; i < kLength; ++i) {
    size_t bit = kLength >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= kLength; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (size_t i = 0; i < kLength; i += len) {
      std::complex<double> wk = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
  const double scale = 2.0 / window_sum();
  std::vector<double> amplitude(kLength / 2);
  for (size_t k = 0; k < kLength / 2; ++k) amplitude[k] = std::abs(a[k]) * scale;
  return amplitude;
}

// Amplitude of the windowed block at one frequency (Hz).
double amplitude_at(const std::vector<double>& samples, double frequency) {
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < kLength; ++i) {
    sum += samples[i] * window(i) * std::polar(1.0, -2.0 * kPi * frequency * static_cast<double>(i) / kRate);
  }
  return std::abs(sum) * 2.0 / window_sum();
}

double decibels(double amplitude) { return 20.0 * std::log10(amplitude / kFullScale); }

struct Chip {
  const char* name;
  uint16_t address;
  double clock;
  double level;  // a lone tone's square-wave amplitude in the stream
};
constexpr Chip kChip2MHz{"2 MHz chip", 0xA000, 2000000.0, 1200.0};
constexpr Chip kChip4MHz{"4 MHz chip", 0xC000, 4000000.0, 1800.0};

TEST(PsgBand, UltrasonicTonesLeaveNothingAudible) {
  struct Case {
    Chip chip;
    int period;
  };
  // Every period whose fundamental lies above 20 kHz: without band limiting each folds back
  // into hearing (period 0 or 1 on the 4 MHz chip, 125 kHz, came out as a 19 kHz whistle).
  const Case cases[] = {{kChip4MHz, 0}, {kChip4MHz, 1}, {kChip4MHz, 2}, {kChip4MHz, 3}, {kChip4MHz, 4},
                        {kChip4MHz, 5}, {kChip4MHz, 6}, {kChip2MHz, 0}, {kChip2MHz, 1}, {kChip2MHz, 2},
                        {kChip2MHz, 3}};
  const double bin_hz = kRate / kLength;
  for (const Case& c : cases) {
    const std::vector<double> amplitude = spectrum(tone_stream(c.chip.address, c.period));
    double worst = -400.0;
    double worst_hz = 0.0;
    for (size_t k = static_cast<size_t>(std::ceil(20.0 / bin_hz)); static_cast<double>(k) * bin_hz <= 20000.0; ++k) {
      const double db = decibels(amplitude[k] + 1e-30);
      if (db > worst) {
        worst = db;
        worst_hz = static_cast<double>(k) * bin_hz;
      }
    }
    std::printf("[band] %s period %d: strongest audible component %.1f dB FS at %.0f Hz\n", c.chip.name, c.period,
                worst, worst_hz);
    EXPECT_LT(worst, -60.0) << c.chip.name << " period " << c.period << ": " << worst << " dB FS at " << worst_hz
                            << " Hz";
  }
}

TEST(PsgBand, AudibleTonesKeepPitchAndLevel) {
  struct Case {
    Chip chip;
    int period;
  };
  // About 440 Hz and 4 kHz on each chip.
  const Case cases[] = {{kChip4MHz, 284}, {kChip4MHz, 31}, {kChip2MHz, 142}, {kChip2MHz, 16}};
  for (const Case& c : cases) {
    const std::vector<double> samples = tone_stream(c.chip.address, c.period);
    const double expected_hz = c.chip.clock / (32.0 * c.period);
    // The fundamental of a square wave of amplitude A has amplitude 4A / pi.
    const double expected_db = decibels(4.0 * c.chip.level / kPi);
    EXPECT_NEAR(decibels(amplitude_at(samples, expected_hz)), expected_db, 0.2)
        << c.chip.name << " period " << c.period;
    // The strongest component within 2 % of the expected pitch sits on it (0.05 % steps).
    double best_hz = 0.0;
    double best = 0.0;
    for (int step = -40; step <= 40; ++step) {
      const double hz = expected_hz * (1.0 + step * 0.0005);
      const double a = amplitude_at(samples, hz);
      if (a > best) {
        best = a;
        best_hz = hz;
      }
    }
    EXPECT_NEAR(best_hz / expected_hz, 1.0, 0.0006) << c.chip.name << " period " << c.period;
  }
}

}  // namespace
