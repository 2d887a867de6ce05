// Option parsing, usage text, ROM folder resolution and the automatic release choice.
#include "hosts/cli/command_line.h"

#include <charconv>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_access.h"
#include "platform/install_layout.h"
#include "platform/udp_socket.h"
#include "platform/utf8_path.h"
#include "board/save_state.h"
#include "romset/rom_set.h"
#include "ui/keys/hot_keys.h"

namespace {

// The part of the file name from its last '.', lower-cased; empty when the name has no '.' after
// its first character.
std::string lower_extension(const std::filesystem::path& path) {
  const std::string name = utf8_of(path.filename());
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot);
  for (char& ch : ext) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return ext;
}

// FRAMES: a base-10 number, nothing else, in 1..10,000,000.
bool parse_frames(std::string_view text, int32_t& frames) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, value, 10);
  if (text.empty() || ec != std::errc() || stop != end || value < 1 || value > 10'000'000) return false;
  frames = static_cast<int32_t>(value);
  return true;
}

bool path_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

}  // namespace

std::filesystem::path absolute_form(const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path full = path.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(path, ec);
  if (ec) return path;
  // "." and empty components go; "x/.." goes only where x is a real folder. After a symbolic link
  // (or a name that is not there) ".." means the link target's parent, which the text does not
  // show, so from there on the path stays as written and the system resolves it.
  std::filesystem::path out = full.root_path();
  bool literal = false;
  for (const std::filesystem::path& part : full.relative_path()) {
    const std::string name = part.string();
    if (literal) {
      out /= part;
    } else if (name.empty() || name == ".") {
      continue;
    } else if (name == "..") {
      const std::filesystem::file_status status = std::filesystem::symlink_status(out, ec);
      if (out == out.root_path()) {
        continue;  // the parent of the root is the root
      } else if (!ec && std::filesystem::is_directory(status)) {
        out = out.parent_path();
      } else {
        out /= part;
        literal = true;
      }
    } else {
      out /= part;
    }
  }
  // A trailing separator ("dir/") keeps the folder's name as the last component.
  if (!out.has_filename() && out != out.root_path()) out = out.parent_path();
  return out;
}

std::filesystem::path default_roms_folder(const std::filesystem::path& exe_dir) {
  const std::filesystem::path beside = exe_dir / "roms";
  if (path_exists(beside)) return beside;
  // An installed program (P/bin/vtrn) has its ROM sets in P/share/vtrn/roms.
  const std::filesystem::path data = installed_data_folder(exe_dir);
  if (!data.empty() && path_exists(data / "roms")) return data / "roms";
  return beside;
}

std::filesystem::path program_folder(const char* argv0) {
  // The running program's own file, so that a start through the search path (argv[0] without a
  // folder) or through a link still finds the files beside the program.
  const std::filesystem::path running = running_executable_path();
  if (!running.empty()) return running.parent_path();
  return absolute_form(path_from_utf8(argv0 != nullptr ? argv0 : "")).parent_path();
}

namespace {

// "HOST:PORT" or "[IPV6]:PORT" (a port of digits; no folder separators): the address --watch
// takes, as opposed to a ROM folder or archive named after a bare --watch.
bool looks_like_host_port(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size() || colon + 6 < text.size()) return false;
  if (text.find('/') != std::string_view::npos || text.find('\\') != std::string_view::npos) return false;
  for (const char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
  }
  const std::string_view host = text.substr(0, colon);
  return host.front() == '[' ? host.back() == ']' : host.find(':') == std::string_view::npos;
}

}  // namespace

void print_usage(std::ostream& out, const char* program) {
  const std::string p = program != nullptr ? program : "vtrn";
  out << "VTRN Standalone - Orvane System 2 / Korean VTRN dedicated emulator\n\n"
      << "Usage:\n"
      << "  " << p << " [ROMS_DIRECTORY|ROM_ZIP] [--new|--old] [--mute] [--console]\n"
      << "  " << p << " --help | --version\n"
      << "  " << p << " [ROMS_DIRECTORY|ROM_ZIP] [--new|--old] --headless FRAMES [--hashes] [--save-state FILE]\n"
      << "  " << p << " [ROMS_DIRECTORY|ROM_ZIP] [--new|--old] [--record FILE [--overwrite]] [--replay FILE]\n"
      << "  " << p << " [ROMS_DIRECTORY|ROM_ZIP] [--new|--old] [--replay FILE] [--record FILE] --headless FRAMES\n"
      << "  " << p << " ROM_ZIP [--symbols FILE]... [--dev] [--watch] [--debug-script FILE] [--headless FRAMES]\n"
      << "  " << p << " [ROMS_DIRECTORY|ROM_ZIP] (--host PORT | --connect HOST:PORT | --watch HOST:PORT)\n"
      << "       [--delay 0-4] [--inputs FILE] [--record FILE] [--headless FRAMES]   (play over the network)\n\n"
      << "Examples:\n"
      << "  " << p << "\n"
      << "  " << p << " roms --old\n"
      << "  " << p << " roms/vtrndk.zip --new --headless 300\n"
      << "  " << p << " roms --record session.vrp      (then: --replay session.vrp --headless 3000)\n"
      << "  " << p << " --replay session.vrp --record first.vrp --headless 600   (the first 10 s of it)\n"
      << "  " << p << " build/roms/vtrntest.zip --dev --debug-script checks.txt --headless 600\n"
      << "  " << p << " --host 7845 --headless 3600   (then on the other machine: --connect HOST:7845 --headless 3600)\n"
      << "  (--record never writes over an existing file unless --overwrite is given, nor over the replay)\n\n"
      << "Keys:\n"
      << "  Arrow keys  P1 move        Z/X  P1 buttons\n"
      << "  5           Coin 1        1     Start 1\n"
      << "  6           Coin 2        2     Start 2\n"
      << usage_key_lines()
      << "  Gamepad     SDL2 GameController (A/B, D-Pad/left stick, Back/Start)\n";
}

bool parse_command_line(int argc, char** argv, CommandLine& line, int& exit_code, std::ostream& out,
                        std::ostream& err) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "vtrn";
  line.exe_dir = program_folder(argv != nullptr && argc > 0 ? argv[0] : nullptr);
  line.roms_dir = default_roms_folder(line.exe_dir);
  bool named_place = false;  // a ROM folder or archive was named
  std::string_view named;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      print_usage(out, program);
      exit_code = 0;
      return false;
    }
    if (arg == "--version") {
      out << "VTRN Standalone " << kProgramVersion << "\n";
      exit_code = 0;
      return false;
    }
    if (arg == "--mute") {
      line.mute = true;
    } else if (arg == "--new" || arg == "--old") {
      line.mode_given = true;
      line.release = arg == "--old" ? Release::Old : Release::New;
    } else if (arg == "--overwrite") {
      line.overwrite = true;
    } else if (arg == "--hashes") {
      line.hashes = true;
    } else if (arg == "--console") {
      // Only matters for attaching a console on Windows.
    } else if (arg == "--headless") {
      if (i + 1 >= argc || !parse_frames(argv[i + 1], line.headless_frames)) {
        err << "--headless requires a positive frame count\n";
        exit_code = 2;
        return false;
      }
      ++i;
    } else if (arg == "--dev") {
      line.dev = true;
    } else if (arg == "--watch" && !(i + 1 < argc && looks_like_host_port(argv[i + 1]))) {
      line.watch = true;  // followed by HOST:PORT it watches a game over the network (below)
    } else if (arg == "--record" || arg == "--replay" || arg == "--debug-script" || arg == "--symbols" ||
               arg == "--save-state") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0') {
        err << arg << " requires a file name\n";
        exit_code = 2;
        return false;
      }
      // An option in the file name's place is a forgotten name, not a file to create.
      if (argv[i + 1][0] == '-') {
        err << arg << " requires a file name, not \"" << argv[i + 1] << "\" (write ./" << argv[i + 1]
            << " for a file of that name)\n";
        exit_code = 2;
        return false;
      }
      const std::filesystem::path file = path_from_utf8(argv[i + 1]);
      if (arg == "--record") line.record = file;
      if (arg == "--replay") line.replay = file;
      if (arg == "--debug-script") line.debug_script = file;
      if (arg == "--symbols") line.symbols.push_back(file);
      if (arg == "--save-state") line.save_state = file;
      ++i;
    } else if (arg == "--host" || arg == "--connect" || arg == "--watch") {
      uint16_t port = 0;
      const bool hosting = arg == "--host";
      const bool given = i + 1 < argc && argv[i + 1][0] != '\0' && argv[i + 1][0] != '-';
      if (!given || (hosting && !parse_port(argv[i + 1], port))) {
        err << arg << (hosting ? " requires a UDP port (1-65535)\n" : " requires HOST:PORT\n");
        exit_code = 2;
        return false;
      }
      if (!line.net_host_port.empty() || !line.net_connect.empty() || !line.net_watch.empty()) {
        err << "--host, --connect and --watch go one at a time\n";
        exit_code = 2;
        return false;
      }
      (hosting ? line.net_host_port : arg == "--connect" ? line.net_connect : line.net_watch) = argv[i + 1];
      ++i;
    } else if (arg == "--inputs") {
      if (i + 1 >= argc || argv[i + 1][0] == '\0' || argv[i + 1][0] == '-') {
        err << "--inputs requires a file name\n";
        exit_code = 2;
        return false;
      }
      line.net_inputs = path_from_utf8(argv[i + 1]);
      ++i;
    } else if (arg == "--delay") {
      const std::string_view n = i + 1 < argc ? std::string_view(argv[i + 1]) : std::string_view();
      if (n.size() != 1 || n[0] < '0' || n[0] > '4') {
        err << "--delay requires a frame count of 0-4\n";
        exit_code = 2;
        return false;
      }
      line.net_delay = n[0] - '0';
      ++i;
    } else if (!arg.empty() && arg.front() == '-') {
      err << "Unknown option: " << arg << "\n";
      print_usage(out, program);
      exit_code = 2;
      return false;
    } else {
      if (named_place) {
        err << "Only one ROM folder or archive may be named (\"" << named << "\" and \"" << arg << "\")\n";
        exit_code = 2;
        return false;
      }
      named_place = true;
      named = arg;
      const std::filesystem::path given = path_from_utf8(arg);
      // A name ending in ".zip", or any file that is there, is an archive; anything else a folder.
      std::error_code ec;
      const bool is_file = std::filesystem::exists(given, ec) && !std::filesystem::is_directory(given, ec);
      if (lower_extension(given) == ".zip" || is_file) {
        line.rom_zip = given;
        line.roms_dir = absolute_form(given).parent_path();
      } else {
        line.roms_dir = given;
        line.roms_dir_given = true;
      }
    }
  }
  if (line.hashes && line.headless_frames == 0) {
    err << "--hashes needs --headless FRAMES\n";
    exit_code = 2;
    return false;
  }
  if (line.overwrite && line.record.empty()) {
    err << "--overwrite needs --record FILE\n";
    exit_code = 2;
    return false;
  }
  const bool netplay = !line.net_host_port.empty() || !line.net_connect.empty() || !line.net_watch.empty();
  if (netplay && !line.replay.empty()) {
    err << "--replay does not go with --host, --connect or --watch\n";
    exit_code = 2;
    return false;
  }
  if (!netplay && (!line.net_inputs.empty() || line.net_delay >= 0)) {
    err << (line.net_inputs.empty() ? "--delay" : "--inputs") << " works with --host or --connect only\n";
    exit_code = 2;
    return false;
  }
  if (netplay && line.headless_frames == 0) {
    err << "--host, --connect and --watch work with --headless FRAMES\n";
    exit_code = 2;
    return false;
  }
  if (!line.save_state.empty() && line.headless_frames == 0) {
    err << "--save-state works with --headless FRAMES only\n";
    exit_code = 2;
    return false;
  }
  return true;
}

void resolve_rom_location(CommandLine& line) {
  line.roms_dir = absolute_form(line.roms_dir);
  if (!line.mode_given && line.rom_zip.empty()) {
    const bool only_old = path_exists(line.roms_dir / release_archive_name(Release::Old)) &&
                          !path_exists(line.roms_dir / release_archive_name(Release::New));
    line.release = only_old ? Release::Old : Release::New;
  }
}

std::filesystem::path rom_path_of(const CommandLine& line) {
  if (!line.rom_zip.empty()) return absolute_form(line.rom_zip);
  return line.roms_dir / release_archive_name(line.release);
}
