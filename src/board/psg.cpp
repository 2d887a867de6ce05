// Tone generator registers and per-sample synthesis.
#include "board/psg.h"

#include <array>
#include <cmath>

namespace {

// Output level per 4-bit attenuation: 2 dB per step, 15 is silence.
std::array<float, 16> make_amplitudes() {
  std::array<float, 16> table{};
  for (int a = 0; a < 15; ++a) {
    table[a] = static_cast<float>(std::pow(10.0, (a * -2.0) / 20.0));
  }
  table[15] = 0.0f;
  return table;
}

const std::array<float, 16> kAmplitude = make_amplitudes();

// Clock divisor of a 10-bit tone period; periods 0 and 1 both divide by 32.
double period_divisor(uint16_t period) { return period >= 2 ? 32.0 * period : 32.0; }

// +1 or -1 times the channel's amplitude; silent channels add nothing.
float channel_term(bool high, uint8_t attenuation) {
  if (attenuation >= 15) return 0.0f;
  return high ? kAmplitude[attenuation] : -kAmplitude[attenuation];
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
  float tones = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const double x = clock_hz / period_divisor(tone_period[i]) / rate + tone_phase[i];
    tone_phase[i] = x - std::floor(x);
    tones += channel_term(tone_phase[i] < 0.5, attenuation[i]);
  }

  double shift_rate;
  switch (noise_control & 3) {
    case 0: shift_rate = clock_hz / 512.0; break;
    case 1: shift_rate = clock_hz / 1024.0; break;
    case 2: shift_rate = clock_hz / 2048.0; break;
    default: shift_rate = clock_hz / period_divisor(tone_period[2]); break;
  }
  double y = shift_rate / rate + noise_phase;
  const bool white = (noise_control & 4) != 0;
  while (y >= 1.0) {
    y -= 1.0;
    const unsigned r = noise_shift;
    unsigned next;
    if (white) {
      next = (r >> 1) | (((r ^ (r >> 3)) & 1u) << 15);
    } else {
      next = (r >> 1) | ((r & 1u) << 15);
    }
    noise_shift = static_cast<uint16_t>(next == 0 ? 0x8000 : next);
  }
  noise_phase = y;

  const float noise = channel_term((noise_shift & 1) != 0, attenuation[3]);
  return (noise + tones) * 0.25f;
}
