// Applying the saved ROM mode at start-up (switch_rom_mode comes with the menu commands).
#include "ui/rom_mode.h"

#include <string>

#include "frontend/app_state.h"
#include "frontend/dialog.h"
#include "romset/rom_set.h"
#include "romset/utf8_path.h"

void apply_saved_rom_mode(App& app, bool set_locked) {
  const int loaded_mode = app.loaded_old_set ? kOldRomMode : kNewRomMode;
  if (set_locked || app.settings.rom_mode == loaded_mode || app.board == nullptr) {
    app.settings.rom_mode = loaded_mode;
    return;
  }
  const int mode = app.settings.rom_mode;
  const std::filesystem::path archive = app.roms_dir / rom_set_for_mode(mode).archive_name;
  std::string error;
  if (load_rom_set(*app.board, archive, mode, error)) {
    app.loaded_old_set = mode == kOldRomMode;
    return;
  }
  show_error_dialog(app, "ROM load failed",
                    utf8_of(archive) + "\n\n" + error +
                        "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used.");
  app.settings.rom_mode = loaded_mode;
}
