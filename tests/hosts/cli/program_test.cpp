// The built program run as a user runs it: exit code, standard output and standard error for
// every failure of the command line and the ROM set, each in a fresh folder holding its own copy.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/cli/command_line.h"
#include "support/process.h"
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace {

namespace fs = std::filesystem;

// Both headings end with the blank line that separates them from the path, so a case appends the
// path directly.
const std::string kNotFound = "ROM 파일을 찾을 수 없습니다.\n\n";
const std::string kLoadFailed = "ROM 파일을 불러오지 못했습니다.\n\n";
// Starts with the blank line after the path or detail and ends with the single line end that
// standard error gets. It is expected for the default folder and also when an archive is named;
// only a named folder changes the hint.
const std::string kHint = "\n\nroms 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.\n";

// The hint of a folder the player named.
std::string hint_for(const std::string& folder) {
  return "\n\n" + folder + " 폴더에 vtrndk.zip 또는 vtrnkod.zip을 넣어 주세요.\n";
}

// Uses the program's own print_usage, so the cases check that the usage appears, on which stream
// and with which program name, but not its wording.
std::string usage(const std::string& p) {
  std::ostringstream out;
  print_usage(out, p.c_str());
  return out.str();
}

// Expected standard output once a set has loaded. It ends with a line end, so the first frame
// report follows directly.
std::string banner(bool old_set, const std::string& rom) {
  return std::string("VTRN Standalone\n  set: ") + (old_set ? "Korean Japan Old Ver." : "Korean Japan New Ver.") +
         "\n  rom: " + rom + "\n  checksum: CRC-32\n  core: dedicated Orvane System 2 (no multi-system frontend/UI)\n";
}

// Replaces every "$D" (the case's folder) in text.
std::string expand(std::string text, const std::string& dir) {
  // The search resumes behind the inserted folder, so a "$D" inside the folder's own name is not
  // expanded again. With the folder /tmp/x, "$D/vtrn" becomes /tmp/x/vtrn and the search goes on
  // at position 6.
  for (std::size_t at = text.find("$D"); at != std::string::npos; at = text.find("$D", at + dir.size())) {
    text.replace(at, 2, dir);
  }
  return text;
}

void make_dir(const fs::path& path) { fs::create_directories(path); }

// The fixed start value gives the same bytes on every run, so the loader's message for them cannot
// vary. The state wraps at 32 bits, and the top byte is used because the low bits of such a
// generator repeat after short periods.
std::vector<uint8_t> noise(std::size_t size) {
  std::vector<uint8_t> out(size);
  uint32_t state = 99;
  for (uint8_t& b : out) {
    state = state * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(state >> 24);
  }
  return out;
}

// A new-release archive whose first member claims to be 4 GiB - 1 bytes long.
std::vector<uint8_t> four_gib_member_zip() {
  std::vector<ZipMemberInput> members = rom_set_zip_members(Release::New, RomSetImages{});
  // Only the declared size is changed; the member's real data stays small. The loader must refuse
  // by the declared number, before it tries to reserve that much memory.
  members[0].declared_uncompressed = 0xFFFFFFFF;
  return build_zip(members);
}

// A stored new-release set whose member name has one byte flipped in the middle of its data.
std::vector<uint8_t> crc_damaged_set(const std::string& name) {
  RomSetZipOptions options;
  // Stored data lies in the archive byte for byte, so the flipped byte is a ROM byte. In a
  // deflated member the same flip could break the decompression before any checksum is compared.
  options.deflate = false;
  std::vector<ZipMemberInput> members = rom_set_zip_members(Release::New, generated_rom_images(), options);
  ZipLayout layout;
  // The archive is finished, checksums included, before the damage is done, so the recorded CRC
  // still belongs to the intact data.
  std::vector<uint8_t> bytes = build_zip(members, {}, &layout);
  for (std::size_t i = 0; i < members.size(); ++i) {
    // A ZIP local header has 30 fixed bytes, then the name, then the data. For vk_main0_n.bin with
    // its 32768 bytes the flipped byte lies 30 + 14 + 16384 = 16428 bytes after the start of the
    // header. Sizes stay the same, so only the CRC check can notice. A name that is not in the set
    // leaves the archive intact.
    if (members[i].name == name) bytes[layout.local_header_offsets[i] + 30 + name.size() + members[i].data.size() / 2] ^= 1;
  }
  return bytes;
}

// The cases fill these fields by position, so their order must not change, and a new field belongs
// at the end with a default value.
struct ProgramCase {
  const char* what;
  // May be empty; run_case then leaves the folder with the program alone.
  std::function<void(const fs::path&)> setup;  // fills the case's folder
  std::vector<std::string> args;               // "$D" stands for the case's folder
  int exit_code;
  std::string out;  // exact standard output ("$D" expanded)
  std::string err;  // exact standard error ("$D" expanded)
  // Only the name the program is told. The file that is executed is the copy in the case's folder,
  // whatever stands here.
  std::string argv0 = "$D/vtrn";
  std::string cwd = "$D";
  // For a headless run whose frame report holds register values that the case does not fix.
  bool out_then_one_line = false;  // out is a prefix followed by exactly one more line
};

// The program finds its folder from its own executable file, so each case runs its own copy (a
// hard link where the file system allows one).
void place_program(const fs::path& dir) {
  std::error_code ec;
  // A symbolic link would not do: the program resolves its own executable and would end up in the
  // build folder. A hard link fails across file systems, and the error code turns that failure
  // into a copy instead of an exception.
  fs::create_hard_link(VTRN_EXE, dir / "vtrn", ec);
  if (ec) fs::copy_file(VTRN_EXE, dir / "vtrn");
}

ProcessResult run_case(const ProgramCase& c, const fs::path& dir) {
  place_program(dir);
  // Calling an empty std::function would throw, so a case written with {} skips this step.
  if (c.setup) c.setup(dir);
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(expand(a, dir.string()));
  ProcessOptions options;
  // "$D" is replaced here, because each case gets its folder only when it runs.
  options.argv0 = expand(c.argv0, dir.string());
  options.cwd = expand(c.cwd, dir.string());
  // With no display named and SDL's dummy drivers chosen, a case that gets further than expected
  // cannot open a window or sound device on the developer's desktop.
  options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
  // The caller's sanitizer options are kept and one is appended after a colon. It makes a refused
  // huge allocation return null instead of ending the process, so the program can report the
  // failed read itself. In a build without the sanitizer the variable has no effect.
  const char* asan = std::getenv("ASAN_OPTIONS");
  options.set_env = {{"SDL_VIDEODRIVER", "dummy"},
                     {"SDL_AUDIODRIVER", "dummy"},
                     {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":allocator_may_return_null=1"}};
  return run_process(dir / "vtrn", args, options);
}

// Standard error without the sanitizer runtime's own warnings (a refused huge allocation is
// reported by it before the program reports its read failure).
std::string without_sanitizer_notes(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // Both marks are required, so a line of the program's own that merely starts with "==" is kept
    // and still compared.
    if (line.rfind("==", 0) == 0 && line.find("Sanitizer") != std::string::npos) continue;
    out += line;
    // getline reaches the end of the stream only on a last line without a line end, so the text
    // keeps exactly the line ends it had.
    if (!lines.eof()) out += "\n";
  }
  return out;
}

void check_cases(const std::vector<ProgramCase>& cases) {
  for (const ProgramCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for every case, so archives or links made by one cannot change which set the
    // next one finds.
    TempDir dir;
    const ProcessResult result = run_case(c, dir.path);
    EXPECT_EQ(result.exit_code, c.exit_code);
    const std::string out = expand(c.out, dir.path.string());
    if (c.out_then_one_line) {
      // Compares just the known beginning; a shorter output fails here as well.
      EXPECT_EQ(result.out.substr(0, out.size()), out);
      const std::string rest = result.out.size() > out.size() ? result.out.substr(out.size()) : "";
      EXPECT_EQ(std::count(rest.begin(), rest.end(), '\n'), 1) << rest;
      EXPECT_EQ(rest.back(), '\n');
    } else {
      EXPECT_EQ(result.out, out);
    }
    // The error text must match in full, so an extra warning from the program fails the case too.
    EXPECT_EQ(without_sanitizer_notes(result.err), expand(c.err, dir.path.string()));
  }
}

TEST(Program, CommandLineErrorsAndHelp) {
  const std::string frames_error = "--headless requires a positive frame count\n";
  // Arguments are handled from left to right and the first help request or error decides: "--bogus
  // -h" fails, "-h --bogus" prints the help. Command line errors give 2, ROM failures 1, help and
  // version 0. An unknown option also prints the usage on standard output, while a bad value
  // prints its message alone. The largest frame count, 10000000, is shown to be accepted by the
  // run getting as far as the missing ROM set, so no frames are run.
  const std::vector<ProgramCase> cases = {
      {"-h", {}, {"-h"}, 0, usage("$D/vtrn"), ""},
      {"--help stops before later arguments", {}, {"--help", "--bogus", "--headless", "0"}, 0, usage("$D/vtrn"), ""},
      {"-h before a bad option", {}, {"--mute", "-h", "--bogus"}, 0, usage("$D/vtrn"), ""},
      {"program name as given", {}, {"-h"}, 0, usage("./vtrn"), "", "./vtrn"},
      {"unknown option", {}, {"--bogus", "-h"}, 2, usage("$D/vtrn"), "Unknown option: --bogus\n"},
      {"single dash", {}, {"-"}, 2, usage("$D/vtrn"), "Unknown option: -\n"},
      {"options are case-sensitive", {}, {"--OLD"}, 2, usage("$D/vtrn"), "Unknown option: --OLD\n"},
      {"--headless last", {}, {"--headless"}, 2, "", frames_error},
      {"FRAMES 0", {}, {"--headless", "0"}, 2, "", frames_error},
      {"FRAMES -5", {}, {"--headless", "-5"}, 2, "", frames_error},
      {"FRAMES 12x", {}, {"--headless", "12x"}, 2, "", frames_error},
      {"FRAMES 10000001", {}, {"--headless", "10000001"}, 2, "", frames_error},
      {"FRAMES empty", {}, {"--headless", ""}, 2, "", frames_error},
      {"FRAMES is not an option", {}, {"--headless", "-h"}, 2, "", frames_error},
      {"bad FRAMES before -h", {}, {"--headless", "0", "-h"}, 2, "", frames_error},
      {"--save-state without a name", {}, {"--headless", "5", "--save-state"}, 2, "",
       "--save-state requires a file name\n"},
      {"--save-state without --headless", {}, {"--save-state", "end.vst"}, 2, "",
       "--save-state works with --headless FRAMES only\n"},
      {"--host without a port", {}, {"--host"}, 2, "", "--host requires a UDP port (1-65535)\n"},
      {"--host 0", {}, {"--host", "0", "--headless", "5"}, 2, "", "--host requires a UDP port (1-65535)\n"},
      {"--host 65536", {}, {"--host", "65536"}, 2, "", "--host requires a UDP port (1-65535)\n"},
      {"--connect without an address", {}, {"--connect", "--headless"}, 2, "", "--connect requires HOST:PORT\n"},
      {"two roles at once", {}, {"--host", "7845", "--connect", "h:1"}, 2, "",
       "--host, --connect and --watch go one at a time\n"},
      {"--connect without --headless", {}, {"--connect", "h:1"}, 2, "",
       "--host, --connect and --watch work with --headless FRAMES\n"},
      {"--watch HOST:PORT without --headless", {}, {"--watch", "[::1]:7845"}, 2, "",
       "--host, --connect and --watch work with --headless FRAMES\n"},
      {"--delay 5", {}, {"--host", "7845", "--delay", "5"}, 2, "", "--delay requires a frame count of 0-4\n"},
      {"--inputs without a game over the network", {}, {"--inputs", "p1.vrp", "--headless", "5"}, 2, "",
       "--inputs works with --host or --connect only\n"},
      {"--replay with --host", {}, {"--host", "7845", "--replay", "a.vrp", "--headless", "5"}, 2, "",
       "--replay does not go with --host, --connect or --watch\n"},
      {"FRAMES 10000000 is accepted", {}, {"--headless", "10000000"}, 1, "",
       kNotFound + "$D/roms/vtrndk.zip" + kHint},
      {"--version", {}, {"--version", "--bogus"}, 0, "VTRN Standalone 1.0\n", ""},
      {"--hashes without --headless", {}, {"--hashes"}, 2, "", "--hashes needs --headless FRAMES\n"},
      {"--overwrite without --record", {}, {"--overwrite", "--headless", "5"}, 2, "", "--overwrite needs --record FILE\n"},
  };
  check_cases(cases);
}

TEST(Program, RomLocationAndAutomaticChoice) {
  // The inner function runs later, in run_case, so it holds its own copy of the names. The 100
  // bytes are long enough to pass the size check but hold no ZIP directory, so the load fails with
  // a message that names the archive the program picked.
  const auto junk_in = [](std::vector<const char*> names) {
    return [names](const fs::path& dir) {
      make_dir(dir / "roms");
      for (const char* name : names) write_file(dir / "roms" / name, noise(100));
    };
  };
  // Ends before the path, which each case appends, so the archive shows up twice in the expected
  // text: once under the heading and once in the detail.
  const std::string no_directory = "\n\nZIP central directory not found: ";
  // Without a mode, the new set is preferred and the old one taken only if the new is absent. With
  // a mode, only that release's archive is looked for, and the last mode given counts. An argument
  // ending in .zip in any letter case is an archive, as is a file that exists; other names are
  // folders. Relative names start from the current folder.
  const std::vector<ProgramCase> cases = {
      {"no arguments, empty folder", {}, {}, 1, "", kNotFound + "$D/roms/vtrndk.zip" + kHint},
      {"relative program path", {}, {"--mute"}, 1, "", kNotFound + "$D/roms/vtrndk.zip" + kHint, "./vtrn"},
      {"program started from another folder", [](const fs::path& dir) { make_dir(dir / "elsewhere"); }, {}, 1, "",
       kNotFound + "$D/roms/vtrndk.zip" + kHint, "../vtrn", "$D/elsewhere"},
      {"only the old set: chosen automatically", junk_in({"vtrnkod.zip"}), {}, 1, "",
       kLoadFailed + "$D/roms/vtrnkod.zip" + no_directory + "$D/roms/vtrnkod.zip" + kHint},
      {"both sets: the new one", junk_in({"vtrnkod.zip", "vtrndk.zip"}), {}, 1, "",
       kLoadFailed + "$D/roms/vtrndk.zip" + no_directory + "$D/roms/vtrndk.zip" + kHint},
      {"a folder named like the old set counts as present",
       [](const fs::path& dir) { make_dir(dir / "roms" / "vtrnkod.zip"); }, {}, 1, "",
       kLoadFailed + "$D/roms/vtrnkod.zip\n\nROM ZIP not found: $D/roms/vtrnkod.zip" + kHint},
      {"--old with only the new set", junk_in({"vtrndk.zip"}), {"--old"}, 1, "",
       kNotFound + "$D/roms/vtrnkod.zip" + kHint},
      {"--new with only the old set", junk_in({"vtrnkod.zip"}), {"--new"}, 1, "",
       kNotFound + "$D/roms/vtrndk.zip" + kHint},
      {"last mode wins", junk_in({"vtrndk.zip"}), {"--new", "--old"}, 1, "", kNotFound + "$D/roms/vtrnkod.zip" + kHint},
      {"folder argument: the hint names it", [](const fs::path& dir) { make_dir(dir / "sets"); }, {"sets"}, 1, "",
       kNotFound + "$D/sets/vtrndk.zip" + hint_for("$D/sets")},
      {"empty argument is the current folder", {}, {""}, 1, "", kNotFound + "$D/vtrndk.zip" + hint_for("$D")},
      {".ZIP in upper case names the archive", {}, {"sets/MYSET.ZIP"}, 1, "", kNotFound + "$D/sets/MYSET.ZIP" + kHint},
      {"a folder after the archive", {}, {"$D/a.zip", "other"}, 2, "",
       "Only one ROM folder or archive may be named (\"$D/a.zip\" and \"other\")\n"},
      {"two archives", {}, {"a.zip", "--mute", "b.Zip"}, 2, "",
       "Only one ROM folder or archive may be named (\"a.zip\" and \"b.Zip\")\n"},
      {"a name starting with a dot is a folder", {}, {".zip"}, 1, "",
       kNotFound + "$D/.zip/vtrndk.zip" + hint_for("$D/.zip")},
      {"a file that is there is an archive, whatever its name",
       [](const fs::path& dir) { write_file(dir / "README.md", {'#', ' ', 'x', '\n'}); }, {"README.md", "--new"}, 1, "",
       kLoadFailed + "$D/README.md\n\nInvalid ZIP size: $D/README.md" + kHint},
  };
  check_cases(cases);
}

// Paths as a careful user or a packager may hand them over: FIFOs never block, ".." after a link
// means what the shell means, and a start through the search path finds the folder of the program.
TEST(Program, HostilePathsAndTheProgramFolder) {
  // Makes a pipe that nobody writes to. An ordinary open for reading would wait for a writer
  // without end, so the case can finish only if the program does not wait.
  const auto fifo_at = [](const char* name) {
    return [name](const fs::path& dir) {
      fs::create_directories((dir / name).parent_path());
      // A failed ASSERT leaves only this setup function; the program is still run afterwards, and
      // its result is checked as well.
      ASSERT_EQ(::mkfifo((dir / name).c_str(), 0644), 0);
    };
  };
  // The two FIFO cases also show the retry rule: the archive found in the default folder gets one
  // attempt, while the one named without a mode is tried as both releases and prints both reasons.
  const std::vector<ProgramCase> cases = {
      {"a FIFO at the default archive", fifo_at("roms/vtrndk.zip"), {}, 1, "",
       kLoadFailed + "$D/roms/vtrndk.zip\n\nInvalid ZIP size: $D/roms/vtrndk.zip" + kHint},
      {"a FIFO named as the archive", fifo_at("f.zip"), {"f.zip"}, 1, "",
       kLoadFailed + "$D/f.zip\n\nInvalid ZIP size: $D/f.zip\n\nOther ROM mode also failed:\nInvalid ZIP size: $D/f.zip" +
           kHint},
      {"'..' after a link to a folder goes to the link target's parent",
       [](const fs::path& dir) {
         make_dir(dir / "a");
         make_dir(dir / "b" / "c");
         // A relative link target counts from the folder that holds the link, so this leads to
         // b/c, and a/lnk/.. is b.
         fs::create_symlink("../b/c", dir / "a" / "lnk");
         // The archive exists only in b. Had the program shortened a/lnk/../x.zip as plain text,
         // it would look for a/x.zip and report a missing file instead of a bad ZIP.
         write_file(dir / "b" / "x.zip", noise(100));
       },
       {"a/lnk/../x.zip"}, 1, "",
       kLoadFailed + "$D/a/lnk/../x.zip\n\nZIP central directory not found: $D/a/lnk/../x.zip\n\nOther ROM mode also "
                     "failed:\nZIP central directory not found: $D/a/lnk/../x.zip" + kHint},
      {"'.' and '..' through real folders are folded", [](const fs::path& dir) { make_dir(dir / "a" / "b"); },
       {"./a/b/../x.zip"}, 1, "", kNotFound + "$D/a/x.zip" + kHint},
      {"started through the search path from another folder",
       [](const fs::path& dir) { make_dir(dir / "elsewhere"); }, {}, 1, "", kNotFound + "$D/roms/vtrndk.zip" + kHint,
       "vtrn", "$D/elsewhere"},
  };
  check_cases(cases);
}

TEST(Program, LoadFailuresAndTheRetryWithTheOtherRelease) {
  // The order of the two reasons is the order of the attempts, the new release first and the old
  // one second. Each names the first ROM file its release looks for.
  const std::string both_first_missing =
      "\n\nROM file not found in ZIP: vk_main0_n.bin\n\nOther ROM mode also failed:\nROM file not found in ZIP: "
      "vk_main0_o.bin";
  // The second attempt needs a named archive and no mode. If it succeeds, the first failure is not
  // shown; if it fails too, both reasons are printed. With a mode, or with an archive found in a
  // folder, a single reason is expected.
  const std::vector<ProgramCase> cases = {
      {"named archive holding the old set loads on the retry",
       [](const fs::path& dir) { write_rom_set_zip(dir / "set.zip", Release::Old, RomSetImages{}); },
       {"set.zip", "--headless", "1"}, 0, banner(true, "$D/set.zip") + "  frame 1  main_pc=$", "", "$D/vtrn", "$D",
       true},
      {"retry fails too: both messages",
       [](const fs::path& dir) { write_file(dir / "set.zip", build_zip({{"readme.txt", {'h', 'i'}}})); },
       {"set.zip"}, 1, "", kLoadFailed + "$D/set.zip" + both_first_missing + kHint},
      {"a mode given: no retry",
       [](const fs::path& dir) { write_rom_set_zip(dir / "set.zip", Release::New, RomSetImages{}); },
       {"$D/set.zip", "--old"}, 1, "",
       kLoadFailed + "$D/set.zip\n\nROM file not found in ZIP: vk_main0_o.bin" + kHint},
      {"archive from the folder: no retry",
       [](const fs::path& dir) {
         make_dir(dir / "roms");
         // Old contents under the new set's file name: the name decides the release here, so the
         // load fails on the first new ROM file, although the same contents would load from a
         // named archive.
         write_rom_set_zip(dir / "roms" / "vtrndk.zip", Release::Old, RomSetImages{});
       },
       {}, 1, "", kLoadFailed + "$D/roms/vtrndk.zip\n\nROM file not found in ZIP: vk_main0_n.bin" + kHint},
      {"short tile plane",
       [](const fs::path& dir) {
         RomSetZipOptions options;
         // 0x1FFFF is 131071, one byte less than the 131072 the loader expects, so this catches a
         // check that accepts a nearly complete plane.
         options.resize["vk_tile1.bin"] = 0x1FFFF;
         write_rom_set_zip(dir / "x.zip", Release::New, RomSetImages{}, options);
       },
       {"x.zip", "--new"}, 1, "",
       kLoadFailed + "$D/x.zip\n\nUnexpected ROM size in ZIP: vk_tile1.bin (got 131071, expected 131072)" + kHint},
      {"one byte of a stored member flipped, in the window and headless",
       [](const fs::path& dir) { write_file(dir / "x.zip", crc_damaged_set("vk_spr2.bin")); },
       {"x.zip", "--new", "--headless", "10"}, 1, "",
       kLoadFailed + "$D/x.zip\n\nZIP CRC mismatch for ROM: vk_spr2.bin" + kHint},
      {"one byte of a stored member flipped, no retry with the other release either",
       [](const fs::path& dir) { write_file(dir / "x.zip", crc_damaged_set("vk_main0_n.bin")); },
       {"x.zip"}, 1, "",
       kLoadFailed + "$D/x.zip\n\nZIP CRC mismatch for ROM: vk_main0_n.bin\n\nOther ROM mode also failed:\n"
                     "ROM file not found in ZIP: vk_main0_o.bin" + kHint},
  };
  check_cases(cases);
}

// Bad input never crashes: each gives its message and exit code 1.
TEST(Program, BadArchivesNeverCrash) {
  // Puts the archive directly into the case's folder, not into roms, so the cases reach it by
  // naming the folder or the file. A named folder changes the hint to hint_for, a named file keeps
  // kHint. The bytes are copied into the function because it runs later.
  const auto file_with = [](std::vector<uint8_t> bytes) {
    return [bytes](const fs::path& dir) { write_file(dir / "vtrndk.zip", bytes); };
  };
  // The first number is the declared 0xFFFFFFFF in decimal, so the message repeats the archive's
  // claim and not the length of the data that is there.
  const std::string size_pair =
      "\n\nUnexpected ROM size in ZIP: vk_main0_n.bin (got 4294967295, expected 32768)";
  // Every case passes --new, which rules out a second attempt, so exactly one reason is expected
  // even where the archive is named.
  const std::vector<ProgramCase> cases = {
      {"empty file", file_with({}), {".", "--new"}, 1, "",
       kLoadFailed + "$D/vtrndk.zip\n\nInvalid ZIP size: $D/vtrndk.zip" + hint_for("$D")},
      {"random bytes", file_with(noise(5000)), {"$D", "--new"}, 1, "",
       kLoadFailed + "$D/vtrndk.zip\n\nZIP central directory not found: $D/vtrndk.zip" + hint_for("$D")},
      {"a folder named like the archive", [](const fs::path& dir) { make_dir(dir / "vtrndk.zip"); },
       {"vtrndk.zip", "--new"}, 1, "",
       kLoadFailed + "$D/vtrndk.zip\n\nROM ZIP not found: $D/vtrndk.zip" + kHint},
      {"a declared member of 4 GiB", file_with(four_gib_member_zip()), {"vtrndk.zip", "--new"}, 1, "",
       kLoadFailed + "$D/vtrndk.zip" + size_pair + kHint},
      {"an archive larger than memory",
       [](const fs::path& dir) {
         // The file is made with plain system calls because it is never filled: only its length is
         // set.
         const int fd = ::open((dir / "vtrndk.zip").c_str(), O_CREAT | O_WRONLY, 0644);
         ASSERT_GE(fd, 0);
         // 1 << 41 bytes are 2 TiB. The file is sparse, so it takes almost no disk space where the
         // file system supports such files. The cast comes before the shift because a 32-bit int
         // cannot be shifted by 41.
         ASSERT_EQ(ftruncate(fd, static_cast<off_t>(1) << 41), 0);
         ::close(fd);
       },
       {"vtrndk.zip", "--new"}, 1, "",
       kLoadFailed + "$D/vtrndk.zip\n\nFailed reading ROM ZIP: $D/vtrndk.zip" + kHint},
  };
  check_cases(cases);
}

}  // namespace
