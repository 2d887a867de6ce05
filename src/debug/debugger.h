// The debugger of both CPUs: breakpoints, watchpoints on memory and ports, stops at interrupts,
// stepping, the last instructions run and a trace. It runs frames through its own stepping path
// (the session picks it only for frames while it has something to watch), which can stop on any
// instruction boundary and go on from there.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "board/board.h"
#include "debug/memory_view.h"
#include "debug/symbols.h"
#include "debug/trace.h"
#include "session/session.h"

// Which accesses a watchpoint catches.
enum class Access : uint8_t { read = 1, write = 2, read_write = 3 };

struct Breakpoint {
  int id = 0;
  CpuId cpu = CpuId::main;
  uint16_t address = 0;
  int bank = -1;            // the ROM bank that must be mapped (banked code), -1 any
  std::string location;     // as written ("_main", "main.c:42", "0x0150"): found again after a reload
  std::string condition;    // an expression; empty: always
  uint32_t stop_after = 0;  // stops only from this hit on (0 and 1: the first)
  uint32_t hits = 0;
  bool enabled = true;
};

struct Watchpoint {
  int id = 0;
  CpuId cpu = CpuId::main;
  uint16_t start = 0;
  uint16_t end = 0;  // inclusive
  int page = -1;     // the ROM bank or video RAM page it is limited to, -1 any
  Access access = Access::write;
  uint32_t hits = 0;
  bool enabled = true;
};

struct PortWatch {
  int id = 0;
  CpuId cpu = CpuId::main;
  uint8_t port = 0;
  Access access = Access::read_write;
  uint32_t hits = 0;
  bool enabled = true;
};

// One instruction run, as the history keeps it.
struct HistoryEntry {
  uint16_t pc = 0;
  uint8_t bytes[4] = {};
  uint8_t length = 0;  // 0: an idle step while halted
  uint32_t cycle = 0;
};

// What the debugger runs to.
enum class RunMode : uint8_t {
  go,        // until a breakpoint, a watchpoint or a stop at an interrupt
  into,      // one instruction of the chosen CPU
  over,      // one instruction, a call, a restart or a block repeat run through
  out,       // until the running function returns
  source,    // until the code of another C line starts
  scanline,  // until a scanline begins
  frame,     // until the frame ends
  interrupt, // until the chosen CPU accepts an interrupt
};

// Why the debugger stopped.
struct StopEvent {
  CpuId cpu = CpuId::main;
  std::string reason;
};

class Debugger final : public FrameRunner {
 public:
  static constexpr uint8_t kDebugPort = 0x1F;  // a main CPU port the board leaves unused
  static constexpr size_t kHistoryLength = 256;

  Debugger();

  // FrameRunner: frames go through the stepping path while anything is set or asked for.
  bool active() const override;
  bool run_frame(Board& board) override;
  void abandon_frame() override;

  // Breakpoints; returns the new id.
  int add_breakpoint(const Breakpoint& breakpoint);
  // Watchpoints on memory and on ports; return the new id.
  int add_watchpoint(const Watchpoint& watchpoint);
  int add_port_watch(const PortWatch& watch);
  // Removes every breakpoint (watchpoints too when all).
  void clear_breakpoints(bool all);
  // Removes, enables or disables the breakpoint or watchpoint with this id; false when none has it.
  bool remove(int id);
  bool set_enabled(int id, bool enabled);
  // Stops when the CPU accepts an interrupt (nmi: the non-maskable one).
  void stop_at_interrupts(CpuId cpu, bool irq, bool nmi);
  std::vector<Breakpoint>& breakpoints() { return breakpoints_; }
  const std::vector<Watchpoint>& watchpoints() const { return watchpoints_; }
  const std::vector<PortWatch>& port_watches() const { return port_watches_; }

  // What the next frames run to (a scanline number for RunMode::scanline).
  void request(RunMode mode, CpuId cpu, int scanline = 0);
  // The last stop, once; false when the frame ran to its end without one.
  bool take_stop(StopEvent& stop);
  // True while a frame is stopped inside.
  bool inside_frame() const { return frame_open_; }
  // Finds every breakpoint's location again (after the symbols were read again); the ones no
  // longer found are disabled and named in missing.
  void relocate(std::vector<std::string>& missing);

  // The symbols for conditions, C lines and reports.
  SymbolTable& symbols() { return symbols_; }
  const SymbolTable& symbols() const { return symbols_; }

  // The debug print port: off, the board ignores it as ever.
  void set_print_port(bool on) { print_port_ = on; }
  bool print_port() const { return print_port_; }
  // Bytes the program printed since the last call.
  std::string take_printed();
  // Hands what the program printed to sink after every frame the stepping path ran (or stopped
  // inside) instead of keeping it for take_printed; empty: kept.
  void set_print_sink(std::function<void(const std::string&)> sink) { print_sink_ = std::move(sink); }

  // The instructions the CPU ran last, oldest first.
  std::vector<HistoryEntry> history(CpuId cpu) const;
  // Starts a trace of both CPUs into the sink (null: stops it).
  void set_trace(TraceSink* sink) { trace_ = sink; }

 private:
  struct Bus {
    BusContext bus;  // first: the board's handlers read it as their own context
    Debugger* debugger;
    CpuId cpu;
    void* board_user;
  };
  struct Pending {
    bool hit = false;
    std::string reason;
  };

  void rebuild_maps();
  void deliver_printed();
  void install(Board& board);
  void uninstall(Board& board);
  bool run_cpu_to(Board& board, CpuId cpu, uint32_t target);
  bool before_instruction(Board& board, CpuId cpu);
  bool after_instruction(Board& board, CpuId cpu, const HistoryEntry& entry, uint16_t sp_before, bool irq_before,
                         bool nmi_before);
  void stop(CpuId cpu, std::string reason);
  bool condition_holds(const Board& board, const Breakpoint& b) const;
  void note_access(CpuId cpu, uint16_t address, uint8_t value, bool write);
  void note_port(CpuId cpu, uint8_t port, uint8_t value, bool write);

  static uint8_t read_hook(void* user, uint16_t address);
  static void write_hook(void* user, uint16_t address, uint8_t value);
  static uint8_t port_in_hook(Z80Cpu* cpu, uint8_t port);
  static void port_out_hook(Z80Cpu* cpu, uint8_t port, uint8_t value);

  std::vector<Breakpoint> breakpoints_;
  std::vector<Watchpoint> watchpoints_;
  std::vector<PortWatch> port_watches_;
  int next_id_ = 1;
  std::array<std::vector<uint8_t>, 2> break_map_;   // a byte per address: any breakpoint there
  std::array<std::vector<uint8_t>, 2> watch_map_;   // a byte per address: Access bits
  std::array<std::array<uint8_t, 256>, 2> port_map_{};
  std::array<bool, 2> stop_irq_{};
  std::array<bool, 2> stop_nmi_{};

  SymbolTable symbols_;
  TraceSink* trace_ = nullptr;
  bool print_port_ = false;
  std::string printed_;
  std::function<void(const std::string&)> print_sink_;

  std::array<std::array<HistoryEntry, kHistoryLength>, 2> history_{};
  std::array<size_t, 2> history_count_{};

  RunMode mode_ = RunMode::go;
  CpuId focus_ = CpuId::main;
  int scanline_ = 0;
  bool mode_started_ = false;
  uint16_t mode_sp_ = 0;
  uint16_t mode_return_ = 0;
  bool mode_return_set_ = false;
  const SourceLine* mode_line_ = nullptr;

  // Where the stepping path is inside a frame.
  bool frame_open_ = false;
  int line_ = 0;
  uint8_t phase_ = 0;  // 0: the line begins, 1: main CPU, 2: sound CPU
  std::array<bool, 2> resume_{};  // the stopped CPU's next instruction skips its breakpoint once

  std::array<Bus, 2> buses_{};
  Board* board_ = nullptr;
  int fetches_left_ = 0;
  Pending pending_;
  bool stopped_ = false;
  bool stopped_before_instruction_ = false;  // a breakpoint: going on runs that instruction first
  StopEvent stop_;
};

// "stop main PC=0150 _main+0x4 frame 3 line 12 cycle 3456 (breakpoint 1)".
std::string stop_line(const Board& board, const SymbolTable& symbols, const StopEvent& stop, bool frame_open);
// "main PC=0000 SP=0000 AF=0000 ... I=00 R=00 IM=0 IFF=00".
std::string register_line(const Board& board, CpuId cpu);
