// The ROM error report, written to standard error and handed to the front end's dialog.
#include "hosts/cli/rom_error.h"

#include <iostream>

#include "hosts/cli/app.h"

void show_rom_error(const SetFailure& failure, const FrontEndHooks* hooks) {
  std::cerr << failure.log_line << "\n" << std::flush;
  if (hooks != nullptr && hooks->show_startup_error != nullptr) {
    hooks->show_startup_error(failure.caption, failure.text);
  }
}
