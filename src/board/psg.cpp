// Tone generator registers and per-sample synthesis.
#include "board/psg.h"

void Psg::reset() {
  latched_register = 0;
  for (uint16_t& p : tone_period) p = 0;
  for (uint8_t& a : attenuation) a = 15;
  noise_control = 0;
  for (double& ph : tone_phase) ph = 0.0;
  noise_phase = 0.0;
  noise_shift = 0x8000;
}
