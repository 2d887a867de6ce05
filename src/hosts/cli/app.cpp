// The entry routine: options, ROM set choice and loading, then the headless or interactive run.
#include "hosts/cli/app.h"

#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

#include "board/board.h"
#include "game/set_loading.h"
#include "hosts/cli/command_line.h"
#include "hosts/cli/headless.h"
#include "hosts/cli/netplay_run.h"
#include "hosts/cli/rom_error.h"
#include "debug/console.h"
#include "debug/debugger.h"
#include "platform/read_file.h"
#include "platform/udp_socket.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"
#include "session/session.h"
#include "ui/playback/recording_file.h"
#include "ui/playback/state_files.h"

namespace {

// Takes the program from its arguments to an exit code. run_program settles the options, checks
// the recording files, loads the ROM set onto a powered-on board through open_set, and only then
// picks one way to run: a debug script, network play, a headless run or replay, or the front end's
// window. The order matters, because the release may be changed by the replay and again by the
// load, and later steps use the result. Refused options and unusable record, symbol or script
// files give 2; a refused set or replay gives 1.
void write_banner(std::ostream& out, Release release, const std::filesystem::path& rom_path) {
  out << "VTRN Standalone\n"
      << "  set: " << release_set_name(release) << "\n"
      << "  rom: " << utf8_of(rom_path) << "\n"
      << "  checksum: CRC-32\n"
      << "  core: dedicated Orvane System 2 (no multi-system frontend/UI)\n";
}

// A recording that cannot be replayed: standard error, and the error window when the program
// was to open its window (as for a ROM set that cannot be used).
int refuse_replay(const std::string& why, bool interactive, const FrontEndHooks* hooks) {
  std::cerr << "Replay refused: " << why << "\n" << std::flush;
  // Standard error has the reason already, so a build without hooks, or hooks without an error
  // box, still reports it.
  if (interactive && hooks != nullptr && hooks->show_startup_error != nullptr) {
    hooks->show_startup_error("Veltrona Korean", "리플레이를 재생할 수 없습니다.\n\n" + why);
  }
  return 1;
}

}  // namespace

int run_program(int argc, char** argv, const FrontEndHooks* hooks) {
  CommandLine line;
  int exit_code = 0;
  // False does not always mean an error: --help and --version also stop here, with exit code 0.
  if (!parse_command_line(argc, argv, line, exit_code, std::cout, std::cerr)) {
    std::cout.flush();
    return exit_code;
  }
  resolve_rom_location(line);
  // A folder alone does not lock the set: "roms" leaves this false, while "roms --old" or a named
  // archive makes it true.
  bool set_locked = line.mode_given || !line.rom_zip.empty();
  const bool interactive = line.headless_frames == 0;

  // A recording's file is checked before anything runs.
  RecordingFile record_file;
  if (!line.record.empty()) {
    std::string error;
    // The target is checked before it is opened, and || skips the open when the check refuses, so
    // a forbidden file is not touched.
    if (!recording_target_allowed(line.record, line.replay, line.overwrite, error) ||
        !record_file.open(line.record, error)) {
      std::cerr << "Recording refused: " << error << "\n" << std::flush;
      if (interactive && hooks != nullptr && hooks->show_startup_error != nullptr) {
        hooks->show_startup_error("Veltrona Korean", "녹화를 시작할 수 없습니다.\n\n" + error);
      }
      return 2;
    }
  }
  // A replay runs on the set it was recorded on: with no set named, that set is the one loaded.
  Recording replay;
  if (!line.replay.empty()) {
    std::string error;
    if (!read_recording(line.replay, replay, error)) return refuse_replay(error, interactive, hooks);
    // Replaces the release that resolve_rom_location picked from the folder's contents. An
    // explicit --new or --old stands, and a mismatch is then caught by the identity check after
    // the load.
    if (!line.mode_given) line.release = replay.rom_set.release;  // a named archive is tried as it first
    // Neither a release nor an archive was named, so the path follows from the recording's
    // release. Checking it here lets the message say which release is needed, which open_set's
    // general report would not.
    if (!set_locked) {
      std::error_code missing;
      const std::filesystem::path archive = rom_path_of(line);
      if (!std::filesystem::exists(archive, missing)) {
        return refuse_replay(std::string("the recording was made on the ") +
                                 (line.release == Release::Old ? "old" : "new") + " release of the ROM set; " +
                                 utf8_of(archive) + " is not there",
                             interactive, hooks);
      }
    }
    set_locked = true;  // the saved ROM mode does not replace the recording's set
  }

  auto board = std::make_unique<Board>();
  board->power_on();
  // The session refers to the board, so the board is declared first and outlives it. The empty
  // identity is replaced when open_set succeeds.
  Session session(*board, RomSetIdentity{});
  // An archive named without a release may hold the other one.
  const std::filesystem::path rom_path = rom_path_of(line);
  // The other release is tried only for an archive named without --new or --old. For a folder the
  // file name itself comes from the release, so there is nothing else to try in that file.
  const SetRequest request{rom_path, line.release, !line.mode_given && !line.rom_zip.empty(), SetOpening::start_up};
  SetFailure failure;
  // line.release is also the output: from here on it holds the release that really loaded, while
  // request keeps its own copy of the one asked for.
  if (!open_set(session, request, SetSteps{}, line.release, failure,
                line.roms_dir_given ? line.roms_dir : std::filesystem::path())) {
    show_rom_error(failure, hooks);
    return 1;
  }

  session.set_host_mute(line.mute);
  // The session knows the set's identity only after the load. An old-release recording started
  // with --new gets the first message; the same release with different contents gets the second.
  if (!line.replay.empty() && !(replay.rom_set == session.identity())) {
    return refuse_replay(replay.rom_set.release != line.release
                             ? std::string("the recording was made on the ") +
                                   (replay.rom_set.release == Release::Old ? "old" : "new") +
                                   " release of the ROM set, not the one running"
                             : "the recording was made on a different ROM set (member checksums differ)",
                         interactive, hooks);
  }
  write_banner(std::cout, line.release, rom_path);

  // The debugger: symbols beside the set and named ones, the print port, a script.
  const bool debugging = !line.debug_script.empty() || !line.symbols.empty() || line.dev;
  auto debugger = std::make_unique<Debugger>();
  DebugConsole console(session, *debugger, std::cout, std::cerr);
  std::string script;
  if (debugging) {
    const Release release = line.release;
    // Captures the path and the loaded release by value, and try_other is false, so a reload stays
    // on the same file and release. With chosen_archive, open_set skips its start-up existence
    // test and leaves a missing file to the loader.
    const auto reload = [&session, rom_path, release](std::string& why) {
      Release loaded = release;
      SetFailure refused;
      const SetRequest again{rom_path, release, false, SetOpening::chosen_archive};
      if (open_set(session, again, SetSteps{}, loaded, refused)) return true;
      why = refused.log_line;
      return false;
    };
    console.set_sources(rom_path, line.symbols, reload, line.watch);
    std::string error;
    if (!console.read_symbols(error)) {
      std::cerr << error << "\n";
      return 2;
    }
    debugger->set_print_port(line.dev);
    if (interactive) {
      // The window's run prints what the program writes on the print port as it comes.
      debugger->set_print_sink([](const std::string& text) { std::cerr << text << std::flush; });
    }
    session.attach_runner(debugger.get());
    if (!line.debug_script.empty()) {
      std::string reason;
      const ReadResult read = read_whole_file(line.debug_script, 16u << 20, script, reason);
      // An empty script is accepted; any other result than ok ends the run before a frame is
      // played.
      if (read != ReadResult::ok && read != ReadResult::empty) {
        std::cerr << "Debug script not read: " << utf8_of(line.debug_script) << ": " << reason << "\n";
        return 2;
      }
    }
  }
  // The script is filled by now, since naming one makes debugging true. This test comes before the
  // network and replay branches, so a script with a frame count takes the run.
  if (!line.debug_script.empty() && line.headless_frames > 0) {
    console.set_frame_limit(line.headless_frames);
    const int code = console.run_script(script, utf8_of(line.debug_script.filename()));
    std::cout.flush();
    return code;
  }

  // Null means no recording. The pointer is to a local that lives until run_program returns, which
  // covers the runs below.
  RecordingFile* const record = record_file.is_open() ? &record_file : nullptr;
  const bool netplay = !line.net_host_port.empty() || !line.net_connect.empty() || !line.net_watch.empty();
  if (line.headless_frames > 0 && netplay) {
    NetplayRunOptions net;
    // The parser accepts only one of the three options, so the order of these tests never has to
    // choose between two.
    net.role = !line.net_host_port.empty() ? NetplayRunOptions::Role::host
               : !line.net_connect.empty() ? NetplayRunOptions::Role::join
                                           : NetplayRunOptions::Role::watch;
    // The result can be ignored because the parser has already refused a --host value that
    // parse_port does not accept.
    if (!line.net_host_port.empty()) parse_port(line.net_host_port, net.port);
    net.address = !line.net_connect.empty() ? line.net_connect : line.net_watch;
    net.inputs = line.net_inputs;
    net.input_delay = line.net_delay;
    net.frames = line.headless_frames;
    const int code = run_headless_netplay(session, net, std::cout, std::cerr, record);
    // The state is written only after a successful run. A failed write turns 0 into 1, while a
    // run's own error code is passed on unchanged.
    if (code == 0 && !line.save_state.empty() && !write_final_state(session, line.save_state, std::cout, std::cerr)) {
      return 1;
    }
    return code;
  }
  if (line.headless_frames > 0) {
    // The recording is moved because nothing reads it afterwards; its release and identity were
    // compared above.
    const int code = !line.replay.empty()
                         ? run_headless_replay(session, std::move(replay), line.headless_frames, std::cout,
                                               std::cerr, record, line.hashes)
                         : run_headless(session, line.headless_frames, std::cout, record, &std::cerr, line.hashes,
                                        debugging ? debugger.get() : nullptr);
    if (code == 0 && !line.save_state.empty() && !write_final_state(session, line.save_state, std::cout, std::cerr)) {
      return 1;
    }
    return code;
  }

  std::cout.flush();
  // Only runs without --headless get here, as its frame count is at least 1.
  if (hooks == nullptr || hooks->run_interactive == nullptr) {
    std::cerr << "This build has no interactive front end; use --headless FRAMES\n";
    return 1;
  }
  // The window's developer mode switches the print port; the debugger costs nothing while idle.
  if (!debugging) {
    debugger->set_print_sink([](const std::string& text) { std::cerr << text << std::flush; });
    session.attach_runner(debugger.get());
  }
  return hooks->run_interactive(session, line.exe_dir, line.roms_dir, line.release, set_locked,
                                PlaybackFiles{line.record, line.replay, rom_path}, debugger.get());
}
