// SN76489-style tone generator: three square-wave tones and one noise channel, band-limited to
// the audible range so that ultrasonic tones do not fold back into hearing.
#pragma once

#include <cstdint>

// Length in output samples of the band-limited step that replaces every output edge; the output
// lags the chip by half of it (kPsgDelaySamples).
constexpr int kPsgStepLength = 32;
constexpr int kPsgDelaySamples = kPsgStepLength / 2;
constexpr int kPsgStepSlots = 64;  // ring of pending step contributions (a power of two above the length)

struct Psg {
  double clock_hz = 0.0;
  uint8_t latched_register = 0;
  uint16_t tone_period[3] = {0, 0, 0};
  uint8_t attenuation[4] = {15, 15, 15, 15};
  uint8_t noise_control = 0;
  double tone_phase[3] = {0.0, 0.0, 0.0};
  double noise_phase = 0.0;
  uint16_t noise_shift = 0x8000;
  // Band-limited output: the sum of the channel terms the output has been stepped to so far, the
  // running output, and the step contributions still due to the next kPsgStepSlots samples
  // (slot step_head is the next sample's).
  double step_level = 0.0;
  double step_output = 0.0;
  double step_pending[kPsgStepSlots] = {};
  uint32_t step_head = 0;

  Psg() = default;
  // Builds a chip clocked at clock_hz in its reset state.
  explicit Psg(double clock) : clock_hz(clock) {}
  // Returns to the reset state; the clock is kept.
  void reset();
  // Takes one byte from the sound CPU (latch or data byte).
  void write(uint8_t value);
  // Advances by one output sample at the given rate and returns the output in about -1..+1: the
  // chip's output low-pass filtered below half the rate, kPsgDelaySamples late.
  float sample(double rate);
};
