// Loading a chosen ROM set archive while the game runs.
#include "ui/romsets/open_set.h"

#include <algorithm>
#include <cstdio>

#include "game/set_loading.h"
#include "platform/utf8_path.h"
#include "ui/playback/playback.h"
#include "ui/run/play_state.h"
#include "session/session.h"
#include "ui/run/host.h"
#include "ui/run/status.h"

void remember_recent_set(std::vector<std::string>& recent, const std::string& path) {
  // A line break would end the settings line the path is kept in.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return;
  recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentSetCount) recent.resize(kRecentSetCount);
}

int recent_set_index(int id) {
  const int index = id - kRecentSetItemFirst;
  return index >= 0 && index < static_cast<int>(kRecentSetCount) ? index : -1;
}

bool is_open_item(int id) { return id == kOpenSetItem || recent_set_index(id) >= 0; }

std::string recent_set_label(size_t index, const std::string& utf8_path) {
  const std::filesystem::path path = path_from_utf8(utf8_path);
  return std::to_string(index + 1) + " " + utf8_of(path.filename()) + "  (" + utf8_of(path.parent_path()) + ")";
}

bool open_rom_archive(Play& play, const std::filesystem::path& archive) {
  if (play.session == nullptr) return false;
  const std::filesystem::path absolute = std::filesystem::absolute(archive);
  // An archive of the other release is tried as that one; a recording ends with the old set.
  const SetRequest request{absolute, play.loaded_release, true, SetOpening::chosen_archive};
  const SetSteps steps{[&play] { finish_recording(play); }, &play.settings};
  SetFailure failure;
  if (!open_set(*play.session, request, steps, play.loaded_release, failure)) {
    show_set_failure(play, failure);
    return false;
  }
  play.loaded_archive = absolute;
  // A set opened once does not become the saved ROM mode of later starts.
  play.settings.hold_for_this_run([&](Settings& s) { s.rom_release = play.loaded_release; });
  play.roms_dir = absolute.parent_path();
  play.host->clear_audio();
  refresh_slot_labels(play);
  remember_recent_set(play.settings.recent_sets, utf8_of(absolute));
  play.settings.save();
  update_window_title(play);
  std::fprintf(stderr, "opened the ROM set %s\n", utf8_of(absolute).c_str());
  return true;
}
