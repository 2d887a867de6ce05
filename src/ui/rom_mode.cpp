#include "ui/rom_mode.h"

#include <SDL.h>

#include <string>

#include "board/board.h"
#include "frontend/app_state.h"
#include "frontend/dialog.h"
#include "frontend/menu_hooks.h"
#include "frontend/front_actions.h"
#include "romset/rom_set.h"
#include "ui/cheats.h"

namespace {

constexpr const char* kRomFailedCaption = "ROM load failed";

int loaded_mode(const App& app) { return app.loaded_old_set ? kOldRomMode : kNewRomMode; }

std::filesystem::path archive_for(const App& app, int mode) {
  return app.roms_dir / rom_set_for_mode(mode).archive_name;
}

std::string path_utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace

void switch_rom_mode(App& app, int mode) {
  if (app.board == nullptr) return;
  mode = mode == kOldRomMode ? kOldRomMode : kNewRomMode;
  const std::filesystem::path archive = archive_for(app, mode);
  std::string error;
  if (!load_rom_set(*app.board, archive, mode, error)) {
    show_error_dialog(app, kRomFailedCaption,
                      path_utf8(archive) + "\n\n" + error +
                          "\n\nCRC/checksum verification is disabled; member filename and size "
                          "are checked.");
    return;
  }
  app.loaded_old_set = mode == kOldRomMode;
  app.settings.rom_mode = mode;
  app.board->host_mute = !app.settings.sound_enabled;
  if (app.audio_device != 0) SDL_ClearQueuedAudio(app.audio_device);
  app.board->set_dip_switches(app.settings.dip_a, app.settings.dip_b);
  if (app.settings.cheats_enabled) apply_cheats(app.settings, *app.board);
  app.settings.save();
  update_window_title(app);
}

void apply_saved_rom_mode(App& app, bool set_locked) {
  const int loaded = loaded_mode(app);
  if (set_locked || app.settings.rom_mode == loaded || app.board == nullptr) {
    app.settings.rom_mode = loaded;
    return;
  }
  const int wanted = app.settings.rom_mode;
  const std::filesystem::path archive = archive_for(app, wanted);
  std::string error;
  if (load_rom_set(*app.board, archive, wanted, error)) {
    app.loaded_old_set = wanted == kOldRomMode;
    return;
  }
  show_error_dialog(app, kRomFailedCaption,
                    path_utf8(archive) + "\n\n" + error +
                        "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be "
                        "used.");
  app.settings.rom_mode = loaded;
}
