// Tone generator registers and band-limited synthesis.
//
// The chip's output is a sum of square waves and a noise bit: a level that jumps at known times.
// Every jump becomes a band-limited step (the integral of a windowed-sinc low-pass kernel) placed
// at its exact time between output samples, so each output sample is the chip's output filtered
// below half the sample rate: tones above it come out as their average level instead of folding
// back into the audible range, and audible tones keep their pitch and level.
#include "board/psg.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

// Output level per 4-bit attenuation: 2 dB per step (10^(-a/10)), 15 is silence. Written out
// rather than computed so that every C library gives the same bits.
constexpr std::array<float, 16> kAmplitude = {
    0x1p+0f,       0x1.96b23p-1f,  0x1.430cd8p-1f, 0x1.009b9cp-1f, 0x1.97a968p-2f, 0x1.43d136p-2f,
    0x1.013798p-2f, 0x1.98a136p-3f, 0x1.44960cp-3f, 0x1.01d3f2p-3f, 0x1.99999ap-4f, 0x1.455b5ap-4f,
    0x1.0270acp-4f, 0x1.9a9294p-5f, 0x1.46212p-5f,  0.0f};

// Clock divisor of a 10-bit tone period; periods 0 and 1 both divide by 32.
double period_divisor(uint16_t period) { return period >= 2 ? 32.0 * period : 32.0; }

// +1 or -1 times the channel's amplitude; silent channels add nothing.
double channel_term(bool high, uint8_t attenuation) {
  const double amplitude = kAmplitude[attenuation];
  return high ? amplitude : -amplitude;
}

constexpr int kPhases = 128;  // step positions tabulated per output sample (interpolated between)
constexpr int kTaps = kPsgStepLength + 1;
static_assert(kTaps <= kPsgStepSlots && (kPsgStepSlots & (kPsgStepSlots - 1)) == 0);

// Modified Bessel function of the first kind, order 0 (for the Kaiser window).
double bessel_i0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// sin(pi * t) from additions, multiplications and divisions alone (each exactly rounded on every
// platform), so the step table below has the same bits wherever it is built; the C library's sin
// differs in its last bits between libraries. t is brought to r in [-1/2, 1/2] (exactly: t has
// few significant bits), then the Taylor series of sin(pi r) runs until its terms vanish.
double sin_pi(double t) {
  const double n = std::floor(t + 0.5);
  const double r = t - n;
  const double x = 3.14159265358979323846 * r;
  const double x2 = x * x;
  double term = x;
  double sum = x;
  for (int k = 1; k < 14; ++k) {
    term *= -x2 / ((2.0 * k) * (2.0 * k + 1.0));
    sum += term;
  }
  const bool odd = std::fmod(n, 2.0) != 0.0;
  return odd ? -sum : sum;
}

// The low-pass kernel: a sinc with its cut-off at half the sample rate under a Kaiser window
// (beta 7: about 70 dB of stop-band rejection from about 27 kHz at 48 kHz), centred on t = 0.
double kernel(double t) {
  constexpr double kHalf = kPsgStepLength / 2.0;
  constexpr double kBeta = 7.0;
  if (std::fabs(t) >= kHalf) return 0.0;
  const double r = t / kHalf;
  const double window = bessel_i0(kBeta * std::sqrt(1.0 - r * r)) / bessel_i0(kBeta);
  const double pi_t = 3.14159265358979323846 * t;
  return (t == 0.0 ? 1.0 : sin_pi(t) / pi_t) * window;
}

// Per step position phi (0..1 sample, kPhases + 1 rows) the step's contribution to each of the
// next kTaps output samples; each row sums to 1.
struct StepTable {
  double rows[kPhases + 1][kTaps];
};

StepTable make_step_table() {
  // The kernel's running integral S(x), x in samples from the step's start, on a fine grid.
  constexpr int kFine = 16;
  const int points = kPsgStepLength * kPhases;
  std::vector<double> integral(static_cast<size_t>(points) + 1, 0.0);
  const double h = 1.0 / (kPhases * kFine);
  double sum = 0.0;
  for (int m = 0; m < points; ++m) {
    for (int f = 0; f < kFine; ++f) {
      // Midpoint rule on the fine grid.
      const double x = (m * kFine + f + 0.5) * h;
      sum += kernel(x - kPsgStepLength / 2.0) * h;
    }
    integral[static_cast<size_t>(m) + 1] = sum;
  }
  const double total = integral[static_cast<size_t>(points)];
  auto step = [&](int grid) {  // S at grid / kPhases samples, normalised to end at exactly 1
    if (grid <= 0) return 0.0;
    if (grid >= points) return 1.0;
    return integral[static_cast<size_t>(grid)] / total;
  };
  StepTable table{};
  for (int p = 0; p <= kPhases; ++p) {
    for (int j = 0; j < kTaps; ++j) {
      table.rows[p][j] = step((j * kPhases) + p) - step(((j - 1) * kPhases) + p);
    }
  }
  return table;
}

const StepTable& step_table() {
  static const StepTable table = make_step_table();
  return table;
}

// Adds a jump of delta to the output, phi samples before the end of the sample being made
// (0 < phi <= 1; 1 = at the start of its period).
void add_step(Psg& psg, double phi, double delta) {
  const StepTable& table = step_table();
  const double position = phi * kPhases;
  int row = static_cast<int>(position);
  if (row >= kPhases) row = kPhases - 1;
  const double fraction = position - row;
  const double* a = table.rows[row];
  const double* b = table.rows[row + 1];
  for (int j = 0; j < kTaps; ++j) {
    const uint32_t slot = (psg.step_head + static_cast<uint32_t>(j)) & (kPsgStepSlots - 1);
    psg.step_pending[slot] += delta * (a[j] + fraction * (b[j] - a[j]));
  }
  psg.step_level += delta;
}

// The sum of the four channel terms the registers and phases give right now.
double instant_level(const Psg& psg) {
  double level = 0.0;
  for (int i = 0; i < 3; ++i) level += channel_term(psg.tone_phase[i] < 0.5, psg.attenuation[i]);
  return level + channel_term((psg.noise_shift & 1) != 0, psg.attenuation[3]);
}

}  // namespace

void Psg::reset() {
  latched_register = 0;
  for (uint16_t& p : tone_period) p = 0;
  for (uint8_t& a : attenuation) a = 15;
  noise_control = 0;
  for (double& ph : tone_phase) ph = 0.0;
  noise_phase = 0.0;
  noise_shift = 0x8000;
  step_level = 0.0;
  step_output = 0.0;
  for (double& s : step_pending) s = 0.0;
  step_head = 0;
}

void Psg::write(uint8_t value) {
  const bool latch = (value & 0x80) != 0;
  if (latch) latched_register = static_cast<uint8_t>((value >> 4) & 7);
  const uint8_t reg = latched_register;
  if (reg == 6) {
    noise_control = value & 7;
    noise_shift = 0x8000;
  } else if (reg & 1) {
    attenuation[reg >> 1] = value & 0x0F;
  } else {
    uint16_t& period = tone_period[reg >> 1];
    if (latch) {
      period = static_cast<uint16_t>((period & 0x3F0) | (value & 0x0F));
    } else {
      period = static_cast<uint16_t>(((value & 0x3F) << 4) | (period & 0x0F));
    }
  }
}

float Psg::sample(double rate) {
  // Register writes since the last sample change the level at the start of this sample's period.
  const double level = instant_level(*this);
  if (level != step_level) add_step(*this, 1.0, level - step_level);

  // Tones: an edge wherever the phase passes a half or a whole period within this sample.
  for (int i = 0; i < 3; ++i) {
    const double step = clock_hz / period_divisor(tone_period[i]) / rate;
    const double start = tone_phase[i];
    const double end = start + step;
    const double amplitude = kAmplitude[attenuation[i]];
    if (amplitude != 0.0) {
      bool high = start < 0.5;
      for (double edge = high ? 0.5 : 1.0; edge <= end; edge += 0.5) {
        add_step(*this, 1.0 - (edge - start) / step, high ? -2.0 * amplitude : 2.0 * amplitude);
        high = !high;
      }
    }
    tone_phase[i] = end - std::floor(end);
  }

  // Noise: an edge at every shift that changes the output bit.
  double shift_rate;
  switch (noise_control & 3) {
    case 0: shift_rate = clock_hz / 512.0; break;
    case 1: shift_rate = clock_hz / 1024.0; break;
    case 2: shift_rate = clock_hz / 2048.0; break;
    default: shift_rate = clock_hz / period_divisor(tone_period[2]); break;
  }
  const double step = shift_rate / rate;
  const double start = noise_phase;
  const double noise_amplitude = kAmplitude[attenuation[3]];
  double y = step + noise_phase;
  const bool white = (noise_control & 4) != 0;
  for (double shift_at = 1.0; y >= 1.0; shift_at += 1.0) {
    y -= 1.0;
    const unsigned r = noise_shift;
    unsigned next;
    if (white) {
      next = (r >> 1) | (((r ^ (r >> 3)) & 1u) << 15);
    } else {
      next = (r >> 1) | ((r & 1u) << 15);
    }
    noise_shift = static_cast<uint16_t>(next == 0 ? 0x8000 : next);
    if (noise_amplitude != 0.0 && ((r ^ noise_shift) & 1u) != 0) {
      add_step(*this, 1.0 - (shift_at - start) / step,
               (noise_shift & 1u) != 0 ? 2.0 * noise_amplitude : -2.0 * noise_amplitude);
    }
  }
  noise_phase = y;

  step_output += step_pending[step_head];
  step_pending[step_head] = 0.0;
  step_head = (step_head + 1) & (kPsgStepSlots - 1);
  return static_cast<float>(step_output * 0.25);
}
