// The interactive driver (start-up, main loop and shutdown arrive with the window code).
#include <cstdio>

#include "frontend/frontend.h"

int run_interactive(Board&, const std::filesystem::path&, const std::filesystem::path&, bool, bool) {
  std::fprintf(stderr, "interactive mode is not available in this build yet\n");
  return 1;
}
