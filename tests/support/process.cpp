// Child processes with captured output (POSIX).
#include "support/process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

extern char** environ;

namespace {

// Starts from this process's own variables, then removes, then sets, so a name in both lists ends
// up set. The map keeps one entry per name.
std::vector<std::string> child_environment(const ProcessOptions& options) {
  std::map<std::string, std::string> vars;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    // Splits at the first equals sign, so "A=b=c" becomes the name A with the value "b=c".
    const std::size_t eq = text.find('=');
    if (eq != std::string::npos) vars[text.substr(0, eq)] = text.substr(eq + 1);
  }
  for (const std::string& name : options.unset_env) vars.erase(name);
  for (const auto& [name, value] : options.set_env) vars[name] = value;
  std::vector<std::string> out;
  for (const auto& [name, value] : vars) out.push_back(name + "=" + value);
  return out;
}

}  // namespace

// Only the exact label "unit" refuses; with the variable unset, as in a test started by hand,
// programs may run.
bool other_programs_allowed(std::string& error) {
  const char* label = std::getenv("VTRN_TEST_LABEL");
  if (label == nullptr || std::strcmp(label, "unit") != 0) return true;
  error = "a unit test starts no other program: give this test the label walk in tests/CMakeLists.txt";
  return false;
}

ProcessResult run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options) {
  ProcessResult refused;
  if (!other_programs_allowed(refused.err)) {
    std::fprintf(stderr, "%s (%s)\n", refused.err.c_str(), program.c_str());
    return refused;
  }
  std::vector<std::string> argv_text;
  argv_text.push_back(options.argv0.empty() ? program.string() : options.argv0);
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  // These pointers lead into argv_text, which must not grow or change from here until execve. The
  // closing null marks the end of the list for execve, and envp below follows the same rule.
  std::vector<char*> argv;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment(options);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The strings are built before the fork, so the child has only system calls left to make.
  const std::string program_text = program.string();
  const std::string cwd_text = options.cwd.string();

  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // Exit codes 126 and 127 follow the shell's convention for a program that could not be run.
    // _exit skips the exit handlers and stdio buffers copied from the test process.
    if (!cwd_text.empty() && chdir(cwd_text.c_str()) != 0) _exit(126);
    execve(program_text.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // The parent must give up its write ends, or its reads would never reach end of file after the
  // child exits.
  close(out_pipe[1]);
  close(err_pipe[1]);

  ProcessResult result;
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_count = 2;
  char buffer[4096];
  while (open_count > 0) {
    // Both pipes are drained together: a child blocked on a full error pipe would never finish if
    // only its output were being read.
    if (poll(fds, 2, -1) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores a negative descriptor, so the finished stream stays in the array while the
        // other goes on.
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) {
    result.exit_code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // A child killed by SIGKILL (9) reports 137.
    result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}
