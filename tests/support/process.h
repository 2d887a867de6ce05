// Runs a program as a user would and captures its exit code and both output streams.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

struct ProcessResult {
  int exit_code = -1;  // the exit status, or 128 + signal number when killed by a signal
  std::string out;     // everything written to standard output
  std::string err;     // everything written to standard error
};

struct ProcessOptions {
  std::string argv0;                                       // argv[0]; the program path when empty
  std::filesystem::path cwd;                               // working folder; unchanged when empty
  std::vector<std::pair<std::string, std::string>> set_env;  // variables set (replacing) in the child
  std::vector<std::string> unset_env;                      // variables removed in the child
};

// Whether this test may start another program: not when ctest runs it as a unit test
// (VTRN_TEST_LABEL=unit); then false with a message saying where the test's label is set.
bool other_programs_allowed(std::string& error);

// Starts program with the arguments (after argv[0]) and waits for it; standard input is empty. In a
// unit test it starts nothing and returns exit code -1 with other_programs_allowed's message.
ProcessResult run_process(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const ProcessOptions& options = {});
