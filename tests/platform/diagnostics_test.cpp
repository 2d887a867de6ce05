// The diagnostic and trace switches: each is on for any value of its own variable but nothing and
// "0", and a switch never answers for another one's variable.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <optional>
#include <string>

#include "platform/diagnostics.h"
#include "support/scoped_env.h"

namespace {

struct SwitchCase {
  std::optional<std::string> value;  // nullopt: the variable is not set
  bool on;
};

constexpr const char* kVariables[] = {"VTRN_DIAGNOSTICS", "VTRN_TRACE_INPUT", "VTRN_TRACE_AUDIO"};

// Whether each switch is on, in the order of kVariables.
std::array<bool, 3> switches() {
  return {diagnostics_enabled(), trace_enabled(Trace::Input), trace_enabled(Trace::Audio)};
}

TEST(DiagnosticSwitches, EachReadsItsOwnVariable) {
  const SwitchCase cases[] = {
      {std::nullopt, false}, {"", false}, {"0", false}, {"1", true}, {"yes", true}, {"00", true}, {"0 ", true},
  };
  for (std::size_t which = 0; which < std::size(kVariables); ++which) {
    for (const SwitchCase& c : cases) {
      ScopedEnv env;
      for (const char* variable : kVariables) env.unset(variable);
      if (c.value) env.set(kVariables[which], *c.value);
      const std::array<bool, 3> on = switches();
      for (std::size_t k = 0; k < on.size(); ++k) {
        EXPECT_EQ(on[k], k == which && c.on)
            << kVariables[which] << "=" << c.value.value_or("(unset)") << ": " << kVariables[k];
      }
    }
  }
}

}  // namespace
