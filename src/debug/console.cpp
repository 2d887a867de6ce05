// The command table of the debugger console and of scripts.
#include "debug/console.h"

#include <cctype>
#include <cstdio>
#include <utility>
#include <vector>

#include "debug/disassembler.h"
#include "debug/expression.h"
#include "debug/location.h"
#include "platform/atomic_file.h"
#include "platform/utf8_path.h"
#include "session/session.h"

namespace {

// The text after the first n words.
std::string_view rest_after(std::string_view line, const std::vector<std::string_view>& words, size_t n) {
  // The words must be views into line, because the offset comes from subtracting their data
  // pointers. Spacing inside the rest is kept: "echo a  b" with n = 1 gives "a  b".
  if (n >= words.size()) return {};
  return line.substr(static_cast<size_t>(words[n].data() - line.data()));
}

// Accepts exactly r, w or rw; on failure access keeps its old value.
bool parse_access(std::string_view text, Access& access) {
  if (text == "r") access = Access::read;
  else if (text == "w") access = Access::write;
  else if (text == "rw") access = Access::read_write;
  else return false;
  return true;
}

// A number or an expression for an address of cpu: "0xC000", "_score", "sound:0x8000".
bool parse_address(std::string_view text, const Board& board, const SymbolTable& symbols, CpuId& cpu,
                   uint16_t& address, std::string& error) {
  // Without a prefix the address belongs to the main CPU, whichever CPU stopped last. cpu is set
  // before evaluation because it is part of the expression's context, so it can change even when
  // the call fails.
  cpu = CpuId::main;
  if (text.substr(0, 6) == "sound:") {
    cpu = CpuId::sound;
    text.remove_prefix(6);
  } else if (text.substr(0, 5) == "main:") {
    text.remove_prefix(5);
  }
  int64_t value = 0;
  if (!evaluate(text, ExpressionContext{&board, cpu, &symbols}, value, error)) return false;
  // Checked while still 64 bits wide; narrowing first would turn 0x10000 into address 0.
  if (value < 0 || value > 0xFFFF) {
    error = "address out of range: " + std::string(text);
    return false;
  }
  address = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

DebugConsole::DebugConsole(Session& session, Debugger& debugger, std::ostream& out, std::ostream& err)
    : session_(session), debugger_(debugger), out_(out), err_(err) {}

// The debugger holds a raw pointer to the sink, so it must be detached before the members are
// destroyed.
DebugConsole::~DebugConsole() { stop_trace(); }

// Flushes the sink, detaches it from the debugger, destroys it and closes the file last, since the
// sink writes to that stream. Without an active trace it does nothing, so it can be called
// repeatedly.
void DebugConsole::stop_trace() {
  if (trace_ == nullptr) return;
  trace_->flush();
  debugger_.set_trace(nullptr);
  trace_.reset();
  trace_file_.reset();
}

// Text printed by the debugger goes to err_, which keeps it apart from the command results on
// out_.
void DebugConsole::print_printed() {
  const std::string printed = debugger_.take_printed();
  if (!printed.empty()) {
    err_ << printed;
    err_.flush();
  }
}

// Only stores the sources; read_symbols and reload use them later. An empty reload callback makes
// the reload command fail, and an empty rom_set skips the symbols beside it.
void DebugConsole::set_sources(const std::filesystem::path& rom_set, std::vector<std::filesystem::path> files,
                               Reload reload, bool watch) {
  rom_set_ = rom_set;
  symbol_files_ = std::move(files);
  reload_ = std::move(reload);
  watching_ = watch;
  if (watch) watch_.watch(rom_set);
}

// Rebuilds the table from nothing: first the symbols found beside the ROM set, then the listed
// files in order. The first file that fails ends the load with its error, leaving what was loaded
// before it.
bool DebugConsole::read_symbols(std::string& error) {
  SymbolTable& symbols = debugger_.symbols();
  symbols.clear();
  std::vector<std::filesystem::path> loaded;
  if (!rom_set_.empty()) symbols.load_beside(rom_set_, loaded);
  for (const std::filesystem::path& file : symbol_files_) {
    if (!symbols.load(file, error)) return false;
  }
  return true;
}

// The order matters: the new set is opened, its symbols are read, and only then are breakpoints
// relocated, because that needs the new symbols. A failure at either of the first two steps
// returns before breakpoints are touched.
bool DebugConsole::reload(std::string& error) {
  if (!reload_) {
    error = "nothing to reload";
    return false;
  }
  if (!reload_(error)) return false;
  if (!read_symbols(error)) return false;
  std::vector<std::string> missing;
  debugger_.relocate(missing);
  // The kept count is the total less the names not found: 3 breakpoints with 1 missing print "2
  // breakpoints kept", followed by that name.
  out_ << "reloaded " << utf8_of(rom_set_.filename()) << " (" << debugger_.breakpoints().size() - missing.size()
       << " breakpoints kept";
  for (const std::string& name : missing) out_ << ", " << name << " not found";
  out_ << ")\n";
  return true;
}

// An empty or unknown word is not an error; it selects the CPU of the last stop.
CpuId DebugConsole::cpu_argument(std::string_view word) const {
  if (word == "sound") return CpuId::sound;
  if (word == "main") return CpuId::main;
  return last_cpu_;
}

// Makes one request to the debugger, then steps the session until a stop is reported or the frame
// limit is reached. Commands that resume execution all end up here and differ only in mode, CPU
// and scanline.
CommandResult DebugConsole::run_frames(RunMode mode, CpuId cpu, int scanline, std::string& error) {
  (void)error;
  debugger_.request(mode, cpu, scanline);
  for (;;) {
    // A negative limit means no limit. The test waits for a frame boundary, and frames_run_ is not
    // reset here, so the limit covers several commands together: with a limit of 10, one that runs
    // 6 frames leaves 4 for the next.
    if (frame_limit_ >= 0 && frames_run_ >= frame_limit_ && !session_.inside_frame()) {
      // Replaces the request made above, so no unfinished step stays active after quitting.
      debugger_.request(RunMode::go, cpu);
      out_ << "end frame " << session_.board().frame_count << " (frame limit)\n";
      return CommandResult::quit;
    }
    // A rebuilt set is opened again between frames.
    if (watching_ && !session_.inside_frame() && watch_.changed()) {
      std::string why;
      // A failed reload is only reported, and the run continues.
      if (!reload(why)) err_ << "reload failed: " << why << "\n";
    }
    const bool was_inside = session_.inside_frame();
    const FrameOutput step = session_.step(FrameInput{}, FrameMode::normal);
    print_printed();
    // Only a step that ends with ran counts towards the limit; one that ends otherwise leaves the
    // counter alone.
    if (step.result == StepResult::ran) ++frames_run_;
    (void)was_inside;
    StopEvent stop;
    if (debugger_.take_stop(stop)) {
      // The CPU that stopped becomes the default for later commands that name none.
      last_cpu_ = stop.cpu;
      out_ << stop_line(session_.board(), debugger_.symbols(), stop, session_.inside_frame()) << "\n";
      return CommandResult::ok;
    }
  }
}

// Lists count instructions from address, each advancing by its decoded length. Labels and source
// positions get their own rows, and only where they begin exactly at the instruction.
void DebugConsole::print_disassembly(CpuId cpu, uint16_t address, int count) {
  const Board& board = session_.board();
  const SymbolTable& symbols = debugger_.symbols();
  const SourceLine* shown = nullptr;
  for (int n = 0; n < count; ++n) {
    // Looked up again for each instruction, since the listing can run from one bank's addresses
    // into another's.
    const int bank = bank_of(board, cpu, address);
    const Symbol* s = symbols.nearest(cpu, address, bank);
    // nearest can return a symbol that starts below the address, so equality is needed to avoid
    // printing a label in the middle of a routine.
    if (s != nullptr && s->address == address) out_ << s->name << ":\n";
    const SourceLine* line = symbols.line_at(cpu, address, bank);
    if (line != nullptr && line != shown && line->address == address) {
      out_ << "    ; " << line->file << ":" << line->line << "\n";
      shown = line;
    }
    uint8_t bytes[4];
    // Four bytes cover the longest Z80 instruction; the cast wraps reads past 0xFFFF to 0x0000.
    for (uint16_t k = 0; k < 4; ++k) bytes[k] = peek(board, cpu, static_cast<uint16_t>(address + k));
    const Instruction in = disassemble(bytes, address);
    // Four bytes at three characters each take 12 plus the terminator, which also matches the
    // 12-character column in the row.
    char hex[16] = {};
    int used = 0;
    for (unsigned i = 0; i < in.length; ++i) used += std::snprintf(hex + used, sizeof hex - used, "%02X ", bytes[i]);
    std::string text = in.text;
    if (in.has_target) {
      // The target's bank is worked out from the target address, which may lie in a different bank
      // from the instruction.
      const std::string name = describe_address(symbols, cpu, in.target, bank_of(board, cpu, in.target));
      if (!name.empty()) text += "  ; " + name;
    }
    const Z80Cpu& z = cpu == CpuId::main ? board.main_cpu : board.sound_cpu;
    char row[128];
    std::snprintf(row, sizeof row, "%s %04X  %-12s%s\n", address == z.pc ? ">" : " ", address, hex, text.c_str());
    out_ << row;
    address = static_cast<uint16_t>(address + in.length);
  }
}

// Runs one command line and returns ok, error or quit. error is meant to be read only with the
// error result. The words are views into line, so line must stay alive during the call.
CommandResult DebugConsole::run(std::string_view line, std::string& error) {
  const std::vector<std::string_view> words = split_words(line);
  if (words.empty() || words[0][0] == '#' || words[0][0] == ';') return CommandResult::ok;
  const std::string_view command = words[0];
  const Board& board = session_.board();
  SymbolTable& symbols = debugger_.symbols();
  // Fills error with the usage text and yields the error result, so a malformed command can end in
  // a single return.
  const auto wrong = [&](const char* usage) {
    error = std::string("usage: ") + usage;
    return CommandResult::error;
  };

  if (command == "bp") {
    if (words.size() < 2) return wrong("bp LOCATION [count N] [if EXPR]");
    Location where;
    if (!resolve_location(symbols, words[1], where, error)) return CommandResult::error;
    Breakpoint b;
    b.cpu = where.cpu;
    b.address = where.address;
    b.bank = where.bank;
    b.location = std::string(words[1]);
    // next is the first word not yet used. In "bp main count 3 if a == 1" it moves from 2 to 4,
    // finds "if" there, and the condition starts at word 5.
    size_t next = 2;
    if (next < words.size() && words[next] == "count") {
      int64_t count = 0;
      if (next + 1 >= words.size() || !parse_number(words[next + 1], count)) return wrong("bp LOCATION count N");
      b.stop_after = static_cast<uint32_t>(count);
      next += 2;
    }
    if (next < words.size()) {
      if (words[next] != "if" || next + 1 >= words.size()) return wrong("bp LOCATION [count N] [if EXPR]");
      b.condition = std::string(rest_after(line, words, next + 1));
      int64_t value = 0;
      // A trial evaluation in the breakpoint's own CPU context: an expression that cannot be
      // evaluated is refused now, before anything is added. The value itself is not used.
      if (!evaluate(b.condition, ExpressionContext{&board, b.cpu, &symbols}, value, error)) return CommandResult::error;
    }
    const int id = debugger_.add_breakpoint(b);
    const std::string name = describe_address(symbols, b.cpu, b.address, b.bank);
    char text[96];
    // The buffer is bounded, so a long symbol name is cut in this message only.
    std::snprintf(text, sizeof text, "breakpoint %d: %s %04X%s%s", id, cpu_name(b.cpu), b.address,
                  name.empty() ? "" : " ", name.c_str());
    out_ << text << "\n";
    return CommandResult::ok;
  }
  if (command == "bpclear") {
    if (words.size() == 1) {
      debugger_.clear_breakpoints(true);
      return CommandResult::ok;
    }
    int64_t id = 0;
    // Text that is not a number and an id that does not exist give the same message; remove is not
    // called for the former.
    if (!parse_number(words[1], id) || !debugger_.remove(static_cast<int>(id))) {
      error = "no breakpoint or watchpoint " + std::string(words[1]);
      return CommandResult::error;
    }
    return CommandResult::ok;
  }
  // Both commands share one path; the comparison with "bpenable" supplies the new state.
  if (command == "bpenable" || command == "bpdisable") {
    int64_t id = 0;
    if (words.size() != 2 || !parse_number(words[1], id)) return wrong("bpenable ID | bpdisable ID");
    if (!debugger_.set_enabled(static_cast<int>(id), command == "bpenable")) {
      error = "no breakpoint or watchpoint " + std::string(words[1]);
      return CommandResult::error;
    }
    return CommandResult::ok;
  }
  if (command == "wp") {
    if (words.size() < 4) return wrong("wp START END r|w|rw [page N]");
    Watchpoint w;
    CpuId end_cpu = CpuId::main;
    uint16_t start = 0, end = 0;
    if (!parse_address(words[1], board, symbols, w.cpu, start, error)) return CommandResult::error;
    std::string end_text(words[2]);
    // END takes its CPU from START: "wp sound:0x8000 0x8010 w" reads the end as sound:0x8010.
    // Otherwise parse_address would evaluate it in the main CPU's context.
    if (w.cpu == CpuId::sound && end_text.substr(0, 6) != "sound:") end_text = "sound:" + end_text;
    if (!parse_address(end_text, board, symbols, end_cpu, end, error)) return CommandResult::error;
    // Equal bounds are accepted, so a single address is watched by giving it twice.
    if (end < start) {
      error = "bad range: " + std::string(words[2]) + " is below " + std::string(words[1]);
      return CommandResult::error;
    }
    if (!parse_access(words[3], w.access)) return wrong("wp START END r|w|rw [page N]");
    if (words.size() >= 6 && words[4] == "page") {
      int64_t page = 0;
      if (!parse_number(words[5], page) || page > 3) return wrong("wp START END r|w|rw page 0-3");
      w.page = static_cast<int>(page);
    } else if (words.size() != 4) {
      return wrong("wp START END r|w|rw [page N]");
    }
    w.start = start;
    w.end = end;
    const int id = debugger_.add_watchpoint(w);
    char text[80];
    std::snprintf(text, sizeof text, "watchpoint %d: %s %04X-%04X %s", id, cpu_name(w.cpu), start, end,
                  std::string(words[3]).c_str());
    out_ << text << "\n";
    return CommandResult::ok;
  }
  if (command == "iop") {
    if (words.size() != 3) return wrong("iop PORT r|w|rw");
    PortWatch w;
    std::string_view port = words[1];
    // Only the sound: prefix is recognised here; without it w.cpu keeps PortWatch's default. The
    // port must be a plain number, not an expression.
    if (port.substr(0, 6) == "sound:") {
      w.cpu = CpuId::sound;
      port.remove_prefix(6);
    }
    int64_t number = 0;
    if (!parse_number(port, number) || number > 0xFF) {
      error = "bad port \"" + std::string(words[1]) + "\"";
      return CommandResult::error;
    }
    if (!parse_access(words[2], w.access)) return wrong("iop PORT r|w|rw");
    w.port = static_cast<uint8_t>(number);
    const int id = debugger_.add_port_watch(w);
    char text[64];
    std::snprintf(text, sizeof text, "port watchpoint %d: %s %02X %s", id, cpu_name(w.cpu), w.port,
                  std::string(words[2]).c_str());
    out_ << text << "\n";
    return CommandResult::ok;
  }
  if (command == "istop") {
    if (words.size() < 2) return wrong("istop irq|nmi|all|off [main|sound]");
    // With no CPU word this means the main CPU, not the one that stopped last.
    const CpuId cpu = words.size() > 2 ? cpu_argument(words[2]) : CpuId::main;
    const std::string_view what = words[1];
    if (what != "irq" && what != "nmi" && what != "all" && what != "off") return wrong("istop irq|nmi|all|off");
    // Both switches are passed on every call, so "istop irq" gives true and false, and "off" gives
    // false twice.
    debugger_.stop_at_interrupts(cpu, what == "irq" || what == "all", what == "nmi" || what == "all");
    return CommandResult::ok;
  }
  if (command == "go") return run_frames(RunMode::go, last_cpu_, 0, error);
  // With no argument, the empty word makes cpu_argument pick the CPU that stopped last; the
  // commands below do the same.
  if (command == "step") return run_frames(RunMode::into, cpu_argument(words.size() > 1 ? words[1] : ""), 0, error);
  if (command == "over") return run_frames(RunMode::over, cpu_argument(words.size() > 1 ? words[1] : ""), 0, error);
  if (command == "out") return run_frames(RunMode::out, cpu_argument(words.size() > 1 ? words[1] : ""), 0, error);
  if (command == "next") return run_frames(RunMode::source, cpu_argument(words.size() > 1 ? words[1] : ""), 0, error);
  if (command == "int") return run_frames(RunMode::interrupt, cpu_argument(words.size() > 1 ? words[1] : ""), 0, error);
  if (command == "frame") return run_frames(RunMode::frame, last_cpu_, 0, error);
  if (command == "line") {
    int64_t scanline = 0;
    // The scanline is a plain number below kLinesPerFrame; expressions are not evaluated here.
    if (words.size() != 2 || !parse_number(words[1], scanline) || scanline >= kLinesPerFrame) {
      return wrong("line SCANLINE (0-259)");
    }
    return run_frames(RunMode::scanline, last_cpu_, static_cast<int>(scanline), error);
  }
  if (command == "regs") {
    out_ << register_line(board, CpuId::main) << "\n" << register_line(board, CpuId::sound) << "\n";
    return CommandResult::ok;
  }
  if (command == "print") {
    if (words.size() < 2) return wrong("print EXPR");
    std::string_view expression = rest_after(line, words, 1);
    // Unlike parse_address, an expression without a prefix is read for the CPU that stopped last.
    CpuId cpu = last_cpu_;
    if (expression.substr(0, 6) == "sound:") {
      cpu = CpuId::sound;
      expression.remove_prefix(6);
    } else if (expression.substr(0, 5) == "main:") {
      cpu = CpuId::main;
      expression.remove_prefix(5);
    }
    // A global variable on its own shows its value; its address is what it stands for otherwise.
    while (!expression.empty() && expression.back() == ' ') expression.remove_suffix(1);
    // A symbol without a size does not take this path; it is evaluated as an expression below.
    if (const Symbol* global = symbols.find(expression, cpu); global != nullptr && global->size > 0) {
      uint32_t value = 0;
      for (unsigned k = 0; k < global->size; ++k) {
        // Builds the value low byte first: bytes 34 12 at the address give 0x1234, printed as 4660
        // (0x1234).
        value |= static_cast<uint32_t>(peek(board, cpu, static_cast<uint16_t>(global->address + k))) << (8 * k);
      }
      char text[80];
      std::snprintf(text, sizeof text, "%u (0x%X) at %04X", value, value, global->address);
      out_ << std::string(expression) << " = " << text << "\n";
      return CommandResult::ok;
    }
    int64_t value = 0;
    if (!evaluate(expression, ExpressionContext{&board, cpu, &symbols}, value, error)) return CommandResult::error;
    char text[64];
    // The hexadecimal form is cut to 32 bits, so -1 prints as -1 (0xFFFFFFFF) rather than sixteen
    // digits.
    std::snprintf(text, sizeof text, "%lld (0x%llX)", static_cast<long long>(value),
                  static_cast<unsigned long long>(value) & 0xFFFFFFFFull);
    out_ << std::string(expression) << " = " << text << "\n";
    return CommandResult::ok;
  }
  if (command == "dump") {
    if (words.size() == 1) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "board frame %llu line %d bank %u video %02X vram %02X ppi A=%02X B=%02X C=%02X control=%02X "
                    "command %02X%s",
                    static_cast<unsigned long long>(board.frame_count), static_cast<int>(board.current_line),
                    static_cast<unsigned>(board.rom_bank), board.video_mode, board.vram_select, board.ppi_port_a,
                    board.ppi_port_b, board.ppi_port_c, board.ppi_control, board.sound_latch,
                    board.sound_latch_pending ? " pending" : "");
      out_ << register_line(board, CpuId::main) << "\n" << register_line(board, CpuId::sound) << "\n" << text << "\n";
      return CommandResult::ok;
    }
    CpuId cpu = CpuId::main;
    uint16_t address = 0;
    if (!parse_address(words[1], board, symbols, cpu, address, error)) return CommandResult::error;
    int64_t length = 64;
    // The upper limit is the whole 64 KB address space.
    if (words.size() > 2 && (!parse_number(words[2], length) || length <= 0 || length > 0x10000)) {
      return wrong("dump [ADDRESS [LENGTH]]");
    }
    // Prints 16 bytes a row, with a short last one: length 20 gives rows of 16 and 4. Addresses
    // wrap, so a dump from 0xFFF8 continues at 0x0000 within the first row.
    for (int64_t row = 0; row < length; row += 16) {
      const uint16_t at = static_cast<uint16_t>(address + row);
      char text[96];
      int used = std::snprintf(text, sizeof text, "%s %04X:", cpu_name(cpu), at);
      for (int64_t k = 0; k < 16 && row + k < length; ++k) {
        used += std::snprintf(text + used, sizeof text - static_cast<size_t>(used), " %02X",
                              peek(board, cpu, static_cast<uint16_t>(at + k)));
      }
      out_ << text << "\n";
    }
    return CommandResult::ok;
  }
  if (command == "disasm") {
    CpuId cpu = last_cpu_;
    uint16_t address = (cpu == CpuId::main ? board.main_cpu : board.sound_cpu).pc;
    // Replaces the default CPU as well as the address: "disasm 0x100" lists the main CPU even
    // after a stop on the sound CPU.
    if (words.size() > 1 && !parse_address(words[1], board, symbols, cpu, address, error)) return CommandResult::error;
    int64_t count = 8;
    if (words.size() > 2 && (!parse_number(words[2], count) || count <= 0 || count > 4096)) {
      return wrong("disasm [ADDRESS [COUNT]]");
    }
    print_disassembly(cpu, address, static_cast<int>(count));
    return CommandResult::ok;
  }
  if (command == "history") {
    const CpuId cpu = cpu_argument(words.size() > 1 ? words[1] : "");
    for (const HistoryEntry& e : debugger_.history(cpu)) {
      // Decodes the bytes stored in the entry, not current memory, so later writes or bank changes
      // do not alter the listing.
      const Instruction in = disassemble(e.bytes, e.pc);
      char hex[16] = {};
      int used = 0;
      // Stops at four bytes, which is what hex and its column are sized for, whatever length the
      // entry holds.
      for (unsigned i = 0; i < e.length && i < 4; ++i) used += std::snprintf(hex + used, sizeof hex - used, "%02X ", e.bytes[i]);
      char text[128];
      // A length of zero marks an entry recorded while halted, which has no bytes to show.
      std::snprintf(text, sizeof text, "%s %04X  %-12s%-24s cycle %u", cpu_name(cpu), e.pc, hex,
                    e.length == 0 ? "(halted)" : in.text, static_cast<unsigned>(e.cycle));
      out_ << text << "\n";
    }
    return CommandResult::ok;
  }
  if (command == "trace") {
    if (words.size() != 2) return wrong("trace FILE | trace off");
    // Runs before the new file is opened, so the same file can be named again, and a failed open
    // leaves tracing off.
    stop_trace();
    if (words[1] == "off") return CommandResult::ok;
    auto file = std::make_unique<std::ofstream>(path_from_utf8(words[1]), std::ios::binary | std::ios::trunc);
    if (!*file) {
      error = "trace file not opened: " + std::string(words[1]);
      return CommandResult::error;
    }
    // The stream moves to its owner before the sink is built on it, and the debugger gets the sink
    // only once both exist.
    trace_file_ = std::move(file);
    trace_ = std::make_unique<TraceSink>(*trace_file_);
    debugger_.set_trace(trace_.get());
    return CommandResult::ok;
  }
  if (command == "save") {
    if (words.size() != 2) return wrong("save FILE");
    // Refused in the middle of a frame, for instance after a breakpoint stop; the message names
    // the command that runs on.
    if (session_.inside_frame()) {
      error = "a state is saved between frames: run \"frame\" first";
      return CommandResult::error;
    }
    std::vector<uint8_t> state;
    session_.save_state(true, state);
    std::string reason;
    // Only a view of state's bytes, so the vector must live until the file has been written.
    const std::string_view data(reinterpret_cast<const char*>(state.data()), state.size());
    if (!save_file_safely(path_from_utf8(words[1]), data, reason)) {
      error = "state not saved: " + reason;
      return CommandResult::error;
    }
    out_ << "saved " << words[1] << "\n";
    return CommandResult::ok;
  }
  if (command == "symbols") {
    if (words.size() != 2) return wrong("symbols FILE");
    // Loads into the current table without clearing it. The file is not added to symbol_files_, so
    // a reload does not read it again.
    if (!symbols.load(path_from_utf8(words[1]), error)) return CommandResult::error;
    return CommandResult::ok;
  }
  if (command == "echo") {
    out_ << std::string(rest_after(line, words, 1)) << "\n";
    return CommandResult::ok;
  }
  if (command == "reload") return reload(error) ? CommandResult::ok : CommandResult::error;
  if (command == "quit") return CommandResult::quit;
  // An unknown command is an error, so it ends a script instead of being skipped.
  error = "unknown command \"" + std::string(command) + "\"";
  return CommandResult::error;
}

// Runs the lines in order and returns 0 at the end of the text or on quit, and 2 at the first
// error, without running the remaining lines.
int DebugConsole::run_script(std::string_view text, std::string_view name) {
  int number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline is still run; start then moves past the end of the text and
    // the loop finishes.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Drops the carriage return of CRLF files, which could otherwise stick to the last argument.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    // Blank and comment lines count too, so the number in an error message matches the script as
    // seen in an editor.
    ++number;
    std::string error;
    const CommandResult result = run(line, error);
    if (result == CommandResult::quit) break;
    if (result == CommandResult::error) {
      // Results already printed are flushed before the error, so they come first when both streams
      // go to the same place.
      out_.flush();
      err_ << std::string(name) << ":" << number << ": " << error << "\n";
      err_.flush();
      return 2;
    }
  }
  out_.flush();
  // Ends a trace the script left running, so its file is complete when the call returns.
  stop_trace();
  return 0;
}
