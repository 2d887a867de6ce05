// Loading a set onto the session's board, the steps after it, and the failure report.
#include "game/set_loading.h"

#include <system_error>

#include "game/cheats.h"
#include "platform/utf8_path.h"
#include "romset/rom_error_text.h"
#include "romset/rom_set.h"
#include "session/session.h"

namespace {

// Puts a ROM set on the session's board and moves the session over to it, or turns a failure into
// a report worded for the moment. open_set checks, loads and then runs the follow-up steps in a
// fixed order; both failing exits fill the report before any of those steps has run.
SetFailure report(const SetRequest& request, const std::string& error, RomError kind,
                  const std::filesystem::path& named_folder) {
  const std::string path = utf8_of(request.archive);
  switch (request.opening) {
    case SetOpening::chosen_archive:
      return {"ROM 불러오기 실패",
              "ROM 파일을 불러오지 못했습니다.\n\n" + path + "\n\n" + error + "\n\n실행 중인 게임은 그대로 계속됩니다.",
              "error: cannot open the ROM set " + path + ": " + error, error};
    case SetOpening::rom_mode:
      return {"ROM load failed",
              path + "\n\n" + error + "\n\nEach member's name, size and CRC-32 are checked.",
              "error: cannot load " + path + ": " + error, error};
    case SetOpening::saved_rom_mode:
      return {"ROM load failed",
              path + "\n\n" + error + "\n\nSaved ROM mode could not be loaded; the already loaded ROM will be used.",
              "error: cannot load the saved ROM mode's " + path + ": " + error, error};
    case SetOpening::start_up:
    case SetOpening::release_option:
      break;
  }
  const std::string text = rom_error_text(request.archive, error, kind, named_folder);
  return {"Veltrona Korean", text, text, error};
}

}  // namespace

bool open_set(Session& session, const SetRequest& request, const SetSteps& steps, Release& loaded,
              SetFailure& failure, const std::filesystem::path& named_folder) {
  if (request.opening == SetOpening::start_up) {
    std::error_code ec;
    // With ec, exists returns false on a lookup error instead of throwing, so that case is also
    // reported as not found.
    if (!std::filesystem::exists(request.archive, ec)) {
      failure = report(request, {}, RomError::not_found, named_folder);
      return false;
    }
  }
  // A working copy for the loader; loaded is written only on success, so the caller's variable
  // keeps its value after a failure.
  Release release = request.release;
  std::string error;
  if (!load_rom_set_choosing(session.board_for_loading(), request.archive, release, request.try_other, error)) {
    failure = report(request, error, RomError::load_failed, named_folder);
    return false;
  }
  // Calling an empty std::function throws, hence the test.
  if (steps.before_switch) steps.before_switch();
  // The identity is taken after the load, so it describes the new set.
  session.rom_set_changed(rom_set_identity(session.board(), release));
  if (steps.game != nullptr) apply_dips_and_cheats(*steps.game, session);
  loaded = release;
  return true;
}
