// Whether the diagnostic lines for bug reports and the automated walks are wanted.
#pragma once

#include <cstdlib>
#include <cstring>

// VTRN_DIAGNOSTICS set and neither empty nor "0".
inline bool diagnostic_lines_wanted() {
  const char* value = std::getenv("VTRN_DIAGNOSTICS");
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}
