// SN76489-style tone generator: three square-wave tones and one noise channel.
#pragma once

#include <cstdint>

struct Psg {
  double clock_hz = 0.0;
  uint8_t latched_register = 0;
  uint16_t tone_period[3] = {0, 0, 0};
  uint8_t attenuation[4] = {15, 15, 15, 15};
  uint8_t noise_control = 0;
  double tone_phase[3] = {0.0, 0.0, 0.0};
  double noise_phase = 0.0;
  uint16_t noise_shift = 0x8000;

  Psg() = default;
  // Builds a chip clocked at clock_hz in its reset state.
  explicit Psg(double clock) : clock_hz(clock) {}
  // Returns to the reset state; the clock is kept.
  void reset();
  // Takes one byte from the sound CPU (latch or data byte).
  void write(uint8_t value);
  // Advances by one output sample at the given rate and returns the output in -1..+1.
  float sample(double rate);
};
