// The Windows host's diagnostic lines on standard error (window and menu geometry, check marks,
// notice plates), which the automated walks read: printed only when VTRN_DIAGNOSTICS is set.
#pragma once

#include <cstdlib>

// Whether the diagnostic lines are wanted (VTRN_DIAGNOSTICS set and not "0").
inline bool diagnostics_enabled() {
  const char* value = std::getenv("VTRN_DIAGNOSTICS");
  return value != nullptr && value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
}
