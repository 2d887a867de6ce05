// The diagnostic and trace switches, read from the environment.
#include "platform/diagnostics.h"

#include <cstdlib>
#include <cstring>

namespace {

// The variable is looked up again on each call. Only the exact text "0" counts as off, so "00" and
// "false" both switch on.
bool switched_on(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

}  // namespace

bool diagnostics_enabled() { return switched_on("VTRN_DIAGNOSTICS"); }

bool trace_enabled(Trace trace) {
  switch (trace) {
    case Trace::Input: return switched_on("VTRN_TRACE_INPUT");
    case Trace::Audio: return switched_on("VTRN_TRACE_AUDIO");
  }
  return false;
}
