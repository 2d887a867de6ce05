// Changing the loaded ROM set from the menu, and applying the saved ROM mode at start-up.
#include "ui/rom_mode.h"

#include <SDL.h>

#include <string>

#include "board/board.h"
#include "ui/app_state.h"
#include "ui/front_end.h"
#include "romset/rom_set.h"
#include "romset/utf8_path.h"
#include "ui/cheats.h"

// Loads another release's archive into the existing board, either on request or at start-up from
// the saved setting. Both functions build the path from roms_dir and update loaded_release only
// after load_rom_set succeeds, reporting a failure in a dialog. The switch also reapplies sound,
// DIP switch and cheat settings and saves them; the start-up path does neither.
void switch_rom_mode(App& app, Release release) {
  if (app.board == nullptr) return;
  const std::filesystem::path archive = app.roms_dir / release_archive_name(release);
  std::string error;
  if (!load_rom_set(*app.board, archive, release, error)) {
    show_error_dialog(app, "ROM load failed",
                      utf8_of(archive) + "\n\n" + error +
                          "\n\nCRC/checksum verification is disabled; member filename and size "
                          "are checked.");
    return;
  }
  app.loaded_release = release;
  app.settings.rom_release = release;
  app.board->host_mute = !app.settings.sound_enabled;
  // Sound still queued from the previous set would otherwise play on after the switch; SDL never
  // uses 0 as an opened device's id.
  if (app.audio_device != 0) SDL_ClearQueuedAudio(app.audio_device);
  app.board->set_dip_switches(app.settings.dip_a, app.settings.dip_b);
  if (app.settings.cheats_enabled) apply_cheats(app.settings, *app.board);
  app.settings.save();
  playback_rom_changed(app);
  update_window_title(app);
}

// On every return rom_release equals loaded_release, whether the saved set was loaded, skipped or
// failed.
void apply_saved_rom_mode(App& app, bool set_locked) {
  const Release loaded = app.loaded_release;
  if (set_locked || app.settings.rom_release == loaded || app.board == nullptr) {
    app.settings.rom_release = loaded;
    return;
  }
  const Release release = app.settings.rom_release;
  const std::filesystem::path archive = app.roms_dir / release_archive_name(release);
  std::string error;
  if (load_rom_set(*app.board, archive, release, error)) {
    app.loaded_release = release;
    return;
  }
  show_error_dialog(app, "ROM load failed",
                    utf8_of(archive) + "\n\n" + error +
                        "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used.");
  app.settings.rom_release = loaded;
}
