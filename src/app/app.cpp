// The entry routine: options, ROM set choice and loading, then the headless or interactive run.
#include "app/app.h"

#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "app/command_line.h"
#include "app/headless.h"
#include "app/rom_error.h"
#include "app/state_files.h"
#include "board/board.h"
#include "session/session.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"

namespace {

void write_banner(std::ostream& out, Release release, const std::filesystem::path& rom_path) {
  out << "VTRN Standalone\n"
      << "  set: " << release_set_name(release) << "\n"
      << "  rom: " << utf8_of(rom_path) << "\n"
      << "  checksum: disabled\n"
      << "  core: dedicated Orvane System 2 (no multi-system frontend/UI)\n";
}

}  // namespace

// Each step relies on the one before: loading fills a powered-on board, and the session is built
// on the loaded one. hooks may be null, which leaves only the headless runs usable.
int run_program(int argc, char** argv, const FrontEndHooks* hooks) {
  CommandLine line;
  int exit_code = 0;
  if (!parse_command_line(argc, argv, line, exit_code, std::cout, std::cerr)) {
    std::cout.flush();
    return exit_code;
  }
  resolve_rom_location(line);
  const bool set_locked = line.mode_given || !line.rom_zip.empty();

  // The ROM arrays and the frame buffer alone take more than 1.1 MB, so the board lives on the
  // heap. Powering on has to come before loading, because it zeroes the ROMs.
  auto board = std::make_unique<Board>();
  board->power_on();

  const std::filesystem::path rom_path = rom_path_of(line);
  std::error_code ec;
  // The error_code overload does not throw: a path that cannot be examined counts as missing and
  // is reported the same way.
  if (!std::filesystem::exists(rom_path, ec)) {
    show_rom_error(rom_path, {}, RomError::not_found, hooks);
    return 1;
  }

  std::string error;
  // The fourth argument is true only when rom_zip is filled and no mode was given.
  if (!load_rom_set_choosing(*board, rom_path, line.release, !line.mode_given && !line.rom_zip.empty(), error)) {
    show_rom_error(rom_path, error, RomError::load_failed, hooks);
    return 1;
  }

  Session session(*board, rom_set_identity(*board, line.release));
  session.set_host_mute(line.mute);
  write_banner(std::cout, line.release, rom_path);

  // A replay is run here only with a frame count; without one its path goes to the interactive
  // front end.
  if (line.headless_frames > 0 && !line.replay.empty()) {
    Recording recording;
    std::string replay_error;
    if (!read_recording(line.replay, recording, replay_error)) {
      std::cerr << "Replay refused: " << replay_error << "\n";
      return 1;
    }
    return run_headless_replay(session, std::move(recording), line.headless_frames, std::cout, std::cerr,
                               line.hashes);
  }
  if (line.headless_frames > 0) return run_headless(session, line.headless_frames, std::cout, line.hashes);

  std::cout.flush();
  if (hooks == nullptr || hooks->run_interactive == nullptr) {
    std::cerr << "This build has no interactive front end; use --headless FRAMES\n";
    return 1;
  }
  return hooks->run_interactive(session, line.exe_dir, line.roms_dir, line.release, set_locked,
                                PlaybackFiles{line.record, line.replay});
}
