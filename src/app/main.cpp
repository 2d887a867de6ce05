// Process entry: hands the UTF-8 command line to the entry routine, with the front end when built.
#include "app/app.h"

#if VTRN_HAVE_FRONTEND
#include "frontend/frontend.h"
#endif

int main(int argc, char** argv) {
#if VTRN_HAVE_FRONTEND
  const FrontEndHooks hooks{run_interactive_with, show_error_dialog};
  return run_program(argc, argv, &hooks);
#else
  return run_program(argc, argv, nullptr);
#endif
}
