// The ROM error report, written to standard error and handed to the front end's dialog.
#include "hosts/cli/rom_error.h"

#include <iostream>

#include "hosts/cli/app.h"

void show_rom_error(const std::filesystem::path& rom_path, const std::string& detail, RomError kind,
                    const FrontEndHooks* hooks, const std::filesystem::path& named_folder) {
  const std::string text = rom_error_text(rom_path, detail, kind, named_folder);
  std::cerr << text << "\n" << std::flush;
  if (hooks != nullptr && hooks->show_startup_error != nullptr) hooks->show_startup_error("Veltrona Korean", text);
}
