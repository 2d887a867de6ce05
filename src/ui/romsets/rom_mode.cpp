// Changing the loaded ROM set from the menu, and applying the saved ROM mode at start-up.
#include "ui/romsets/rom_mode.h"

#include <iostream>
#include <string>

#include "board/board.h"
#include "ui/run/app_state.h"
#include "ui/run/actions.h"
#include "ui/playback/playback.h"
#include "romset/rom_set.h"
#include "platform/utf8_path.h"
#include "game/cheats.h"

namespace {

// Standard output names the running set: the start-up banner's lines again whenever another set
// takes its place, so the output never names a set that is not the one running.
void announce_set(Release release, const std::filesystem::path& archive, const char* why) {
  std::cout << "  set: " << release_set_name(release) << " (" << why << ")\n"
            << "  rom: " << utf8_of(archive) << "\n";
  std::cout.flush();
}

}  // namespace

void switch_rom_mode(App& app, Release release) {
  if (app.session == nullptr) return;
  const std::filesystem::path archive = app.roms_dir / release_archive_name(release);
  std::string error;
  if (!load_rom_set(app.session->board_for_loading(), archive, release, error)) {
    show_error(app, "ROM load failed",
               utf8_of(archive) + "\n\n" + error +
                          "\n\nEach member's name, size and CRC-32 are checked.");
    return;
  }
  app.loaded_release = release;
  app.loaded_archive = archive;
  app.settings.rom_release = release;
  announce_set(release, archive, "ROM mode menu");
  app.host->clear_audio();
  // The new set's session first (a recording ends with the old set), then its DIPs and cheats.
  playback_rom_changed(app);
  apply_dips_and_cheats(app.settings, *app.session);
  app.settings.save();
  update_window_title(app);
}

void apply_saved_rom_mode(App& app, bool set_locked) {
  const Release loaded = app.loaded_release;
  // A set given on the command line (or a replay's) runs this time; the saved mode stays.
  if (set_locked || app.settings.rom_release == loaded || app.session == nullptr) {
    app.settings.hold_for_this_run([&](Settings& s) { s.rom_release = loaded; });
    return;
  }
  const Release release = app.settings.rom_release;
  const std::filesystem::path archive = app.roms_dir / release_archive_name(release);
  std::string error;
  if (load_rom_set(app.session->board_for_loading(), archive, release, error)) {
    app.loaded_release = release;
    app.loaded_archive = archive;
    app.session->rom_set_changed(rom_set_identity(app.session->board(), release));
    announce_set(release, archive, "saved ROM mode");
    return;
  }
  show_error(app, "ROM load failed",
             utf8_of(archive) + "\n\n" + error +
                        "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used.");
  app.settings.hold_for_this_run([&](Settings& s) { s.rom_release = loaded; });
}
