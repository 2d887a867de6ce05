// Changing the loaded ROM set from the menu, and applying the saved ROM mode at start-up.
#include "ui/romsets/rom_mode.h"

#include <iostream>
#include <string>

#include "game/set_loading.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "ui/playback/playback.h"
#include "ui/run/play_state.h"
#include "ui/run/host.h"
#include "ui/run/status.h"

namespace {

// Standard output names the running set: the start-up banner's lines again whenever another set
// takes its place, so the output never names a set that is not the one running.
void announce_set(Release release, const std::filesystem::path& archive, const char* why) {
  std::cout << "  set: " << release_set_name(release) << " (" << why << ")\n"
            << "  rom: " << utf8_of(archive) << "\n";
  std::cout.flush();
}

}  // namespace

void switch_rom_mode(Play& play, Release release) {
  if (play.session == nullptr) return;
  const std::filesystem::path archive = play.roms_dir / release_archive_name(release);
  // A recording ends with the old set.
  const SetSteps steps{[&play] { finish_recording(play); }, &play.settings};
  SetFailure failure;
  if (!open_set(*play.session, SetRequest{archive, release, false, SetOpening::rom_mode}, steps, play.loaded_release,
                failure)) {
    show_set_failure(play, failure);
    return;
  }
  play.loaded_archive = archive;
  play.settings.rom_release = release;
  announce_set(release, archive, "ROM mode menu");
  play.host->clear_audio();
  refresh_slot_labels(play);
  play.settings.save();
  update_window_title(play);
}

void apply_saved_rom_mode(Play& play, bool set_locked) {
  const Release loaded = play.loaded_release;
  // A set given on the command line (or a replay's) runs this time; the saved mode stays.
  if (set_locked || play.settings.rom_release == loaded || play.session == nullptr) {
    play.settings.hold_for_this_run([&](Settings& s) { s.rom_release = loaded; });
    return;
  }
  const Release release = play.settings.rom_release;
  const std::filesystem::path archive = play.roms_dir / release_archive_name(release);
  // The DIP switches and cheats follow in the start-up's own step.
  SetFailure failure;
  if (open_set(*play.session, SetRequest{archive, release, false, SetOpening::saved_rom_mode}, SetSteps{},
               play.loaded_release, failure)) {
    play.loaded_archive = archive;
    announce_set(release, archive, "saved ROM mode");
    return;
  }
  show_set_failure(play, failure);
  play.settings.hold_for_this_run([&](Settings& s) { s.rom_release = loaded; });
}
