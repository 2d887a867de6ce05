// Changing the loaded ROM set from the menu, and applying the saved ROM mode at start-up.
#include "ui/romsets/rom_mode.h"

#include <iostream>
#include <string>

#include "game/set_loading.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "ui/playback/playback.h"
#include "ui/run/actions.h"
#include "ui/run/app_state.h"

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
  // A recording ends with the old set.
  const SetSteps steps{[&app] { finish_recording(app); }, &app.settings};
  SetFailure failure;
  if (!open_set(*app.session, SetRequest{archive, release, false, SetOpening::rom_mode}, steps, app.loaded_release,
                failure)) {
    show_set_failure(app, failure);
    return;
  }
  app.loaded_archive = archive;
  app.settings.rom_release = release;
  announce_set(release, archive, "ROM mode menu");
  app.host->clear_audio();
  refresh_slot_labels(app);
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
  // The DIP switches and cheats follow in the start-up's own step.
  SetFailure failure;
  if (open_set(*app.session, SetRequest{archive, release, false, SetOpening::saved_rom_mode}, SetSteps{},
               app.loaded_release, failure)) {
    app.loaded_archive = archive;
    announce_set(release, archive, "saved ROM mode");
    return;
  }
  show_set_failure(app, failure);
  app.settings.hold_for_this_run([&](Settings& s) { s.rom_release = loaded; });
}
