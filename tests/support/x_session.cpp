// Xvfb server, child processes and xdotool commands for the end-to-end tests.
#include "support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/process.h"

// The child inherits the pipe's write end, Xvfb writes its chosen display number and a newline
// there, and the parent reads up to that newline.
bool XvfbServer::start(std::string& error) {
  if (!other_programs_allowed(error)) return false;
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return false;
  }
  pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, read returns 0 once the server has died, instead of poll
  // waiting out its 15 s.
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    error = "fork failed";
    return false;
  }
  std::string text;
  pollfd p{fds[0], POLLIN, 0};
  // The number can arrive in pieces, "1" and then "2\n", so only the newline proves it complete.
  while (text.find('\n') == std::string::npos && poll(&p, 1, 15000) > 0) {
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  close(fds[0]);
  if (text.find('\n') == std::string::npos) {
    error = "Xvfb did not report a display (is the xvfb package installed?)";
    stop();
    return false;
  }
  display = std::atoi(text.c_str());
  return true;
}

// Asks with SIGTERM, then polls up to 100 times at 20 ms, about 2 s, before it turns to SIGKILL.
void XvfbServer::stop() {
  if (pid > 0) {
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i) usleep(20000);
    // A child already reaped by the loop makes waitpid return -1 rather than 0, so SIGKILL goes
    // only to a server that has not ended yet.
    if (waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
  }
  pid = -1;
}

// True means only that fork succeeded: a program that cannot be executed shows up later as exit
// code 127 from wait.
bool ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::vector<std::pair<std::string, std::string>>& env,
                         const std::filesystem::path& out, const std::filesystem::path& err) {
  std::string refused;
  if (!other_programs_allowed(refused)) {
    std::fprintf(stderr, "%s (%s)\n", refused.c_str(), program.c_str());
    return false;
  }
  pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    std::string program_text = program.string();
    argv.push_back(program_text.data());
    std::vector<std::string> copies = args;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program_text.c_str(), argv.data());
    _exit(127);
  }
  return pid > 0;
}

bool ChildProcess::wait(int timeout_ms) {
  if (pid <= 0) return true;
  int status = 0;
  const bool ended = wait_until(timeout_ms, [&] { return waitpid(pid, &status, WNOHANG) == pid; });
  if (!ended) return false;
  // Death by a signal is reported as a shell does: SIGKILL, number 9, gives 137.
  exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The kernel may reuse a reaped pid, so forgetting it keeps kill_now from hitting another
  // process.
  pid = -1;
  return true;
}

// A timeout of 0 still polls once, so this call also reaps an ended child and sets exit_code.
bool ChildProcess::running() { return pid > 0 && !wait(0); }

long ChildProcess::cpu_ticks() const {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in parentheses may itself hold spaces or ')', so the last ')' ends it; in "42
  // (a b) S 1" the fields then begin at "S".
  const size_t close_paren = text.rfind(')');
  if (close_paren == std::string::npos) return -1;
  std::istringstream fields(text.substr(close_paren + 2));
  std::string field;
  long utime = 0;
  long stime = 0;
  // Fields after the command name start at field 3 (state); utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::atol(field.c_str());
    if (i == 15) stime = std::atol(field.c_str());
  }
  return utime + stime;
}

void ChildProcess::kill_now() {
  if (pid > 0) {
    ::kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
  }
}

std::string run_x_command(const std::string& display, const std::string& command, int timeout_seconds, bool& ok) {
  std::string refused;
  if (!other_programs_allowed(refused)) {
    std::fprintf(stderr, "%s (%s)\n", refused.c_str(), command.c_str());
    ok = false;
    return {};
  }
  const std::string full =
      "DISPLAY=" + display + " timeout " + std::to_string(timeout_seconds) + " " + command + " 2>/dev/null";
  FILE* pipe = popen(full.c_str(), "r");
  std::string out;
  if (pipe == nullptr) {
    ok = false;
    return out;
  }
  char buffer[256];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // timeout exits with 124 when it cuts the command off, so ok is false then too, though the
  // output read so far is still returned.
  ok = status == 0;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

bool capture_screen(const std::string& display, const std::filesystem::path& path, ScreenImage& image) {
  // A picture left from an earlier capture must not pass for this one.
  std::filesystem::remove(path);
  bool ok = false;
  run_x_command(display, "import -window root -depth 8 " + path.string(), 20, ok);
  if (!ok) return false;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> image.width >> image.height >> maxval;
  // Exactly one whitespace byte separates the 255 from the pixels; what follows is picture data,
  // even a byte that looks like a space.
  in.get();
  if (magic != "P6" || maxval != 255 || image.width <= 0 || image.height <= 0) return false;
  image.rgb.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 3);
  in.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
  return static_cast<bool>(in);
}

bool window_geometry(const std::string& display, const std::string& window, int& x, int& y, int& width, int& height) {
  bool ok = false;
  const std::string shell = run_x_command(display, "xdotool getwindowgeometry --shell " + window, 5, ok);
  // The skipped WINDOW number is not counted, hence 4, and each space in the format also matches
  // xdotool's line breaks.
  return ok && std::sscanf(shell.c_str(), "WINDOW=%*d X=%d Y=%d WIDTH=%d HEIGHT=%d", &x, &y, &width, &height) == 4;
}
