// Process entry: hands the UTF-8 command line to the entry routine, with the front end when built.
#include "hosts/cli/app.h"

#if VTRN_HAVE_FRONTEND
#include "hosts/sdl/frontend.h"
#endif
#ifdef _WIN32
#include <string>

#include "hosts/cli/console.h"
#if VTRN_HAVE_FRONTEND
// SDL's WinMain calls this main with the command line converted to UTF-8.
#include <SDL_main.h>
#endif
#endif

int main(int argc, char** argv) {
#ifdef _WIN32
  prepare_console(argc, argv);
  // argv[0] is what the user typed; the program's folder comes from its real path.
  std::string self = program_path_utf8();
  if (argc > 0 && !self.empty()) argv[0] = self.data();
#endif
#if VTRN_HAVE_FRONTEND
  const FrontEndHooks hooks{run_interactive_with, show_startup_error};
  return run_program(argc, argv, &hooks);
#else
  return run_program(argc, argv, nullptr);
#endif
}
