// Changing the loaded ROM set from the menu, and applying the saved ROM mode at start-up.
#include "ui/rom_mode.h"

#include <SDL.h>

#include <string>

#include "board/board.h"
#include "ui/app_state.h"
#include "ui/front_end.h"
#include "romset/rom_set.h"
#include "platform/utf8_path.h"
#include "ui/cheats.h"

void switch_rom_mode(App& app, int mode) {
  if (app.session == nullptr) return;
  mode = mode == kOldRomMode ? kOldRomMode : kNewRomMode;
  const std::filesystem::path archive = app.roms_dir / rom_set_for_mode(mode).archive_name;
  std::string error;
  if (!load_rom_set(app.session->board_for_loading(), archive, mode, error)) {
    show_error_dialog(app, "ROM load failed",
                      utf8_of(archive) + "\n\n" + error +
                          "\n\nCRC/checksum verification is disabled; member filename and size "
                          "are checked.");
    return;
  }
  app.loaded_old_set = mode == kOldRomMode;
  app.settings.rom_mode = mode;
  if (app.audio_device != 0) SDL_ClearQueuedAudio(app.audio_device);
  // The new set's session first (a recording ends with the old set), then its DIPs and cheats.
  playback_rom_changed(app);
  apply_dips_and_cheats(app.settings, *app.session);
  app.settings.save();
  update_window_title(app);
}

void apply_saved_rom_mode(App& app, bool set_locked) {
  const int loaded_mode = app.loaded_old_set ? kOldRomMode : kNewRomMode;
  if (set_locked || app.settings.rom_mode == loaded_mode || app.session == nullptr) {
    app.settings.rom_mode = loaded_mode;
    return;
  }
  const int mode = app.settings.rom_mode;
  const std::filesystem::path archive = app.roms_dir / rom_set_for_mode(mode).archive_name;
  std::string error;
  if (load_rom_set(app.session->board_for_loading(), archive, mode, error)) {
    app.loaded_old_set = mode == kOldRomMode;
    app.session->rom_set_changed(rom_set_identity(app.session->board(), mode));
    return;
  }
  show_error_dialog(app, "ROM load failed",
                    utf8_of(archive) + "\n\n" + error +
                        "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used.");
  app.settings.rom_mode = loaded_mode;
}
