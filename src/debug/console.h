// The debugger's commands, as scripts and the console give them: one line each, run against a
// session with the debugger attached, printing what they show.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "debug/debugger.h"
#include "debug/file_watch.h"

class Session;

// How a command ended.
enum class CommandResult : uint8_t {
  ok,
  error,  // the message says why; a script stops there
  quit,   // quit, or the frames the run may go are used up
};

class DebugConsole {
 public:
  // out takes what commands print, printed bytes of the program go to err as well.
  DebugConsole(Session& session, Debugger& debugger, std::ostream& out, std::ostream& err);
  ~DebugConsole();

  // The frames the run may go in all (a headless run's count); reaching it ends the run.
  void set_frame_limit(int64_t frames) { frame_limit_ = frames; }
  int64_t frames_run() const { return frames_run_; }

  // Loads the ROM set again (the host's way of opening it); false with a one-line message.
  using Reload = std::function<bool(std::string& error)>;
  // Where symbols come from: the files beside rom_set and the named files; reload opens the set
  // again for "reload" and, with watch, whenever the archive changes.
  void set_sources(const std::filesystem::path& rom_set, std::vector<std::filesystem::path> files, Reload reload,
                   bool watch);
  // Reads the symbols from their sources again; false with a one-line message.
  bool read_symbols(std::string& error);
  // Opens the set again, reads the symbols again and finds the breakpoints again by name.
  bool reload(std::string& error);

  // Runs one command line; false result kinds come with a one-line message in error.
  CommandResult run(std::string_view line, std::string& error);
  // Runs every line of a script; an error prints "NAME:LINE: message" on err and gives exit
  // code 2, the end of the script or quit 0.
  int run_script(std::string_view text, std::string_view name);

 private:
  CommandResult run_frames(RunMode mode, CpuId cpu, int scanline, std::string& error);
  CpuId cpu_argument(std::string_view word) const;
  void print_disassembly(CpuId cpu, uint16_t address, int count);
  void print_printed();
  void stop_trace();

  Session& session_;
  Debugger& debugger_;
  std::ostream& out_;
  std::ostream& err_;
  int64_t frame_limit_ = -1;
  int64_t frames_run_ = 0;
  CpuId last_cpu_ = CpuId::main;
  std::filesystem::path rom_set_;
  std::vector<std::filesystem::path> symbol_files_;
  Reload reload_;
  bool watching_ = false;
  FileWatch watch_;
  std::unique_ptr<std::ofstream> trace_file_;
  std::unique_ptr<TraceSink> trace_;
};
