// Starting the program in a window and talking to it through the X server.
#include "support/program_window.h"

#include <chrono>
#include <fstream>
#include <thread>

#include "support/sanitizer.h"
#include "support/text_file.h"

namespace fs = std::filesystem;

// The steps share one error code: the ROM folder is created only if the program was copied, and
// either failure ends in the same message.
bool ProgramWindow::prepare(std::string& error) {
  if (!x.start(error)) return false;
  exe = dir / "vtrn";
  roms = dir / "roms";
  std::error_code ec;
  fs::copy_file(VTRN_EXE, exe, ec);
  if (!ec) fs::create_directories(roms, ec);
  if (ec) {
    error = "cannot lay out the program's folder: " + ec.message();
    return false;
  }
  return true;
}

// Replaces a set of that name already in the folder; a failed copy gives false just like a set
// that was not built.
bool ProgramWindow::copy_demo_set(const std::string& name) {
  const fs::path built = fs::path(VTRN_BINARY_DIR) / "roms" / name;
  std::error_code ec;
  return fs::exists(built) && fs::copy_file(built, roms / name, fs::copy_options::overwrite_existing, ec);
}

void ProgramWindow::write_settings(const std::string& text) {
  // The temporary stream closes at the end of the statement, so the whole text has been handed to
  // the file before a following start. Earlier contents are replaced.
  std::ofstream(dir / "vtrnk.ini", std::ios::binary) << text;
}

bool ProgramWindow::start(const std::vector<std::string>& args, const Environment& env, std::string& error) {
  Environment all = {{"DISPLAY", x.name()}};
  all.insert(all.end(), env.begin(), env.end());
#if VTRN_ADDRESS_SANITIZER
  all.emplace_back("ASAN_OPTIONS", "detect_leaks=0");
#endif
  std::vector<std::string> all_args = {roms.string()};
  all_args.insert(all_args.end(), args.begin(), args.end());
  if (!program.start(exe, all_args, all, dir / "out.txt", dir / "err.txt")) {
    error = "the program could not be started";
    return false;
  }
  return true;
}

bool ProgramWindow::start_with_window(const std::vector<std::string>& args, const Environment& env,
                                      std::string& error) {
  if (!start(args, env, error)) return false;
  // Uses the default wait of window, which gives up early once the program has ended.
  if (!window().empty()) return true;
  // A program that ended before its window (a crash, a refused start) is a failure, never a skip.
  error = program.wait(0) ? "the program ended with exit code " + std::to_string(program.exit_code) +
                                " before showing its window"
                          : "no game window";
  error += "; stdout:\n" + out() + "stderr:\n" + err();
  return false;
}

// Repeats the search until its last line is a plain number: "12", newline, "34" gives 34. A
// trailing newline would leave that last line empty, so the text from run must come without one.
std::string ProgramWindow::window(int timeout_ms) {
  std::string id;
  wait_until(timeout_ms, [&] {
    bool ok = false;
    // A search can fail with an X error when a window vanishes while it runs: it is repeated.
    const std::string ids = run("xdotool search --name '^Veltrona Korean'", 5, ok);
    const size_t last = ids.rfind('\n');
    id = ids.substr(last == std::string::npos ? 0 : last + 1);
    if (!id.empty() && id.find_first_not_of("0123456789") == std::string::npos) return true;
    // Drops text that is not an id, so an error message is never returned as a window when the
    // time runs out.
    id.clear();
    return !program.running();  // no point waiting once the program has ended
  });
  return id;
}

std::string ProgramWindow::run(const std::string& command, int timeout_seconds, bool& ok) {
  return run_x_command(x.name(), command, timeout_seconds, ok);
}

// For callers that judge by the text alone: whether the command failed is dropped here.
std::string ProgramWindow::run(const std::string& command, int timeout_seconds) {
  bool ok = false;
  return run(command, timeout_seconds, ok);
}

std::string ProgramWindow::title() { return run("xdotool getwindowname " + window()); }

bool ProgramWindow::title_has(const std::string& part, int timeout_ms) {
  // Each try looks the window up again, so a window re-created during the wait is followed. That
  // lookup has its own time limit, separate from timeout_ms.
  return wait_until(timeout_ms, [&] { return title().find(part) != std::string::npos; });
}

void ProgramWindow::key(const std::string& name, int hold_ms) {
  // The key commands name no window and go to whichever has the focus, so the focus must have
  // arrived first; --sync waits for that.
  run("xdotool windowfocus --sync " + window());
  run("xdotool keydown " + name);
  std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
  run("xdotool keyup " + name);
}

// Read from disk on each call, so a running program's later output appears in later calls.
std::string ProgramWindow::out() const { return read_text(dir / "out.txt"); }
std::string ProgramWindow::err() const { return read_text(dir / "err.txt"); }
