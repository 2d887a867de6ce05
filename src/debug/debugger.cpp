// The debugger's stepping path: the board's frame steps (scheduler.h) with both CPUs run one
// instruction at a time, their bus handlers wrapped for watchpoints while a frame runs here.
#include "debug/debugger.h"

#include <cstdio>

#include "board/scheduler.h"
#include "debug/disassembler.h"
#include "debug/expression.h"
#include "debug/location.h"

namespace {

// Marks an address in break_map_ that has at least one enabled breakpoint; the map holds no id, so
// before_instruction still walks the list to find which one applies.
constexpr uint8_t kBreak = 1;
constexpr size_t index_of(CpuId cpu) { return static_cast<size_t>(cpu); }

Z80Cpu& cpu_of(Board& board, CpuId cpu) { return cpu == CpuId::main ? board.main_cpu : board.sound_cpu; }
const Z80Cpu& cpu_of(const Board& board, CpuId cpu) { return cpu == CpuId::main ? board.main_cpu : board.sound_cpu; }

// Access is used as a bit mask: 1 catches reads, 2 catches writes, 3 both. The hooks test
// watch_map_ and port_map_ with the same two bits, so these values must stay in step.
bool catches(Access access, bool write) {
  return (static_cast<uint8_t>(access) & (write ? 2u : 1u)) != 0;
}

}  // namespace

// One entry for each of the 65536 addresses per CPU, so a 16-bit address can index the maps
// without a range check.
Debugger::Debugger() {
  for (auto& map : break_map_) map.assign(0x10000, 0);
  for (auto& map : watch_map_) map.assign(0x10000, 0);
}

// True while anything needs the instruction-by-instruction path. An open frame counts too, because
// only run_frame knows the line and phase it has to go on from.
bool Debugger::active() const {
  if (frame_open_ || print_port_ || trace_ != nullptr || mode_ != RunMode::go) return true;
  if (stop_irq_[0] || stop_irq_[1] || stop_nmi_[0] || stop_nmi_[1]) return true;
  for (const Breakpoint& b : breakpoints_) {
    if (b.enabled) return true;
  }
  for (const Watchpoint& w : watchpoints_) {
    if (w.enabled) return true;
  }
  for (const PortWatch& w : port_watches_) {
    if (w.enabled) return true;
  }
  return false;
}

// The maps are a quick filter in front of the lists and must be rebuilt after every change to a
// list or an enabled flag. They ignore banks and conditions, which are checked once an entry
// matches.
void Debugger::rebuild_maps() {
  for (auto& map : break_map_) std::fill(map.begin(), map.end(), uint8_t{0});
  for (auto& map : watch_map_) std::fill(map.begin(), map.end(), uint8_t{0});
  for (auto& map : port_map_) map.fill(0);
  for (const Breakpoint& b : breakpoints_) {
    if (b.enabled) break_map_[index_of(b.cpu)][b.address] = kBreak;
  }
  for (const Watchpoint& w : watchpoints_) {
    if (!w.enabled) continue;
    // The counter is wider than an address so that a range ending at FFFF ends; a 16-bit one would
    // wrap to 0 and loop forever. Overlapping ranges merge their access bits.
    for (uint32_t a = w.start; a <= w.end; ++a) watch_map_[index_of(w.cpu)][a] |= static_cast<uint8_t>(w.access);
  }
  for (const PortWatch& w : port_watches_) {
    if (w.enabled) port_map_[index_of(w.cpu)][w.port] |= static_cast<uint8_t>(w.access);
  }
}

int Debugger::add_breakpoint(const Breakpoint& breakpoint) {
  breakpoints_.push_back(breakpoint);
  // Breakpoints, watchpoints and port watches draw from one counter, so an id names a single item
  // across the three lists. An id set by the caller is overwritten.
  breakpoints_.back().id = next_id_++;
  rebuild_maps();
  return breakpoints_.back().id;
}

int Debugger::add_watchpoint(const Watchpoint& watchpoint) {
  watchpoints_.push_back(watchpoint);
  watchpoints_.back().id = next_id_++;
  rebuild_maps();
  return watchpoints_.back().id;
}

int Debugger::add_port_watch(const PortWatch& watch) {
  port_watches_.push_back(watch);
  port_watches_.back().id = next_id_++;
  rebuild_maps();
  return port_watches_.back().id;
}

void Debugger::clear_breakpoints(bool all) {
  breakpoints_.clear();
  if (all) {
    watchpoints_.clear();
    port_watches_.clear();
  }
  rebuild_maps();
}

bool Debugger::remove(int id) {
  const auto drop = [id](auto& list) {
    const size_t before = list.size();
    std::erase_if(list, [id](const auto& item) { return item.id == id; });
    return list.size() != before;
  };
  // The search ends at the first list that held the id, which is enough because ids are not shared
  // between lists.
  const bool removed = drop(breakpoints_) || drop(watchpoints_) || drop(port_watches_);
  rebuild_maps();
  return removed;
}

bool Debugger::set_enabled(int id, bool enabled) {
  bool found = false;
  const auto set = [&](auto& list) {
    for (auto& item : list) {
      if (item.id == id) {
        item.enabled = enabled;
        found = true;
      }
    }
  };
  set(breakpoints_);
  set(watchpoints_);
  set(port_watches_);
  rebuild_maps();
  return found;
}

void Debugger::stop_at_interrupts(CpuId cpu, bool irq, bool nmi) {
  stop_irq_[index_of(cpu)] = irq;
  stop_nmi_[index_of(cpu)] = nmi;
}

// Only records what to do. The starting SP, return address and source line are taken in
// run_cpu_to, just before the focus CPU runs its next instruction, so the marks of an earlier step
// must be dropped here.
void Debugger::request(RunMode mode, CpuId cpu, int scanline) {
  mode_ = mode;
  focus_ = cpu;
  scanline_ = scanline;
  mode_started_ = false;
  mode_return_set_ = false;
  mode_line_ = nullptr;
}

// Hands out each stop once and leaves the argument untouched when there is none. stop_ itself
// stays, as run_frame reads its CPU when it resumes.
bool Debugger::take_stop(StopEvent& stop) {
  if (!stopped_) return false;
  stop = stop_;
  stopped_ = false;
  return true;
}

// Without a sink the text stays in printed_, where take_printed can fetch it.
void Debugger::deliver_printed() {
  if (!print_sink_ || printed_.empty()) return;
  print_sink_(printed_);
  printed_.clear();
}

std::string Debugger::take_printed() {
  std::string out;
  out.swap(printed_);
  return out;
}

std::vector<HistoryEntry> Debugger::history(CpuId cpu) const {
  const size_t i = index_of(cpu);
  const size_t count = history_count_[i] < kHistoryLength ? history_count_[i] : kHistoryLength;
  std::vector<HistoryEntry> out;
  out.reserve(count);
  // history_count_ keeps growing and the slot is its remainder. With a length of 256 and a count
  // of 300, k runs from 44 to 299, giving the oldest entry first.
  for (size_t k = history_count_[i] - count; k < history_count_[i]; ++k) out.push_back(history_[i][k % kHistoryLength]);
  return out;
}

// Breakpoints set by plain address have no location text and keep their place. One whose name no
// longer resolves is disabled and its name added to missing; one that resolves moves, but is not
// switched on if it was off.
void Debugger::relocate(std::vector<std::string>& missing) {
  for (Breakpoint& b : breakpoints_) {
    if (b.location.empty()) continue;
    Location where;
    std::string error;
    if (resolve_location(symbols_, b.location, where, error)) {
      b.cpu = where.cpu;
      b.address = where.address;
      b.bank = where.bank;
    } else {
      b.enabled = false;
      missing.push_back(b.location);
    }
  }
  rebuild_maps();
}

// The next run_frame then begins a new frame instead of going on inside the old one.
void Debugger::abandon_frame() {
  frame_open_ = false;
  resume_ = {};
}

// Also ends the current step by going back to RunMode::go. It clears stopped_before_instruction_,
// so a breakpoint has to set that flag after this call.
void Debugger::stop(CpuId cpu, std::string reason) {
  stopped_ = true;
  stopped_before_instruction_ = false;
  stop_.cpu = cpu;
  stop_.reason = std::move(reason);
  mode_ = RunMode::go;
}

// ---- the wrapped bus ----

void Debugger::note_access(CpuId cpu, uint16_t address, uint8_t value, bool write) {
  // Only the first hit of an instruction is reported; later accesses by the same instruction do
  // not raise any hit count.
  if (pending_.hit) return;
  for (Watchpoint& w : watchpoints_) {
    if (!w.enabled || w.cpu != cpu || address < w.start || address > w.end || !catches(w.access, write)) continue;
    // A negative page matches whatever bank is mapped in. For writes the bank is looked up after
    // the write has taken effect, since write_hook stores first.
    if (w.page >= 0 && bank_of(*board_, cpu, address) != w.page) continue;
    ++w.hits;
    char text[64];
    std::snprintf(text, sizeof text, "watchpoint %d: %s %04X=%02X", w.id, write ? "write" : "read", address, value);
    // The CPU is in the middle of an instruction here, so the hit is only noted; after_instruction
    // turns it into a stop once the instruction is complete.
    pending_.hit = true;
    pending_.reason = text;
    return;
  }
}

void Debugger::note_port(CpuId cpu, uint8_t port, uint8_t value, bool write) {
  if (pending_.hit) return;
  for (PortWatch& w : port_watches_) {
    if (!w.enabled || w.cpu != cpu || w.port != port || !catches(w.access, write)) continue;
    ++w.hits;
    char text[64];
    std::snprintf(text, sizeof text, "port watchpoint %d: %s %02X=%02X", w.id, write ? "out" : "in", port, value);
    pending_.hit = true;
    pending_.reason = text;
    return;
  }
}

uint8_t Debugger::read_hook(void* user, uint16_t address) {
  Bus& bus = *static_cast<Bus*>(user);
  Debugger& d = *bus.debugger;
  const uint8_t value = board_memory_read(user, address);
  // The instruction's own bytes are fetches, not reads of data.
  if (d.fetches_left_ > 0) {
    --d.fetches_left_;
  } else if ((d.watch_map_[index_of(bus.cpu)][address] & 1u) != 0) {
    d.note_access(bus.cpu, address, value, false);
  }
  return value;
}

void Debugger::write_hook(void* user, uint16_t address, uint8_t value) {
  Bus& bus = *static_cast<Bus*>(user);
  Debugger& d = *bus.debugger;
  // The board gets the write first, so a stop shows memory with the new value already in place.
  board_memory_write(user, address, value);
  if ((d.watch_map_[index_of(bus.cpu)][address] & 2u) != 0) d.note_access(bus.cpu, address, value, true);
}

uint8_t Debugger::port_in_hook(Z80Cpu* cpu, uint8_t port) {
  Bus& bus = *static_cast<Bus*>(cpu->user);
  Debugger& d = *bus.debugger;
  const uint8_t value = board_port_read(cpu, port);
  if ((d.port_map_[index_of(bus.cpu)][port] & 1u) != 0) d.note_port(bus.cpu, port, value, false);
  return value;
}

void Debugger::port_out_hook(Z80Cpu* cpu, uint8_t port, uint8_t value) {
  Bus& bus = *static_cast<Bus*>(cpu->user);
  Debugger& d = *bus.debugger;
  board_port_write(cpu, port, value);
  // Only the main CPU prints. The byte has also gone to the board, and a port watch on the same
  // port still sees it.
  if (d.print_port_ && bus.cpu == CpuId::main && port == kDebugPort) d.printed_.push_back(static_cast<char>(value));
  if ((d.port_map_[index_of(bus.cpu)][port] & 2u) != 0) d.note_port(bus.cpu, port, value, true);
}

// Must be paired with uninstall. A second install in a row would save our own Bus as board_user,
// and the board's pointer would be lost.
void Debugger::install(Board& board) {
  board_ = &board;
  for (CpuId id : {CpuId::main, CpuId::sound}) {
    Z80Cpu& cpu = cpu_of(board, id);
    Bus& bus = buses_[index_of(id)];
    bus.board_user = cpu.user;
    // The board's handlers are still called with the replaced user pointer, so Bus carries a copy
    // of their context.
    bus.bus = *static_cast<BusContext*>(cpu.user);
    bus.debugger = this;
    bus.cpu = id;
    cpu.user = &bus;
    cpu.read = read_hook;
    cpu.write = write_hook;
    cpu.port_in = port_in_hook;
    cpu.port_out = port_out_hook;
  }
}

void Debugger::uninstall(Board& board) {
  for (CpuId id : {CpuId::main, CpuId::sound}) {
    Z80Cpu& cpu = cpu_of(board, id);
    cpu.user = buses_[index_of(id)].board_user;
    cpu.read = board_memory_read;
    cpu.write = board_memory_write;
    cpu.port_in = board_port_read;
    cpu.port_out = board_port_write;
  }
}

// ---- stepping ----

bool Debugger::condition_holds(const Board& board, const Breakpoint& b) const {
  if (b.condition.empty()) return true;
  int64_t value = 0;
  std::string error;
  const ExpressionContext context{&board, b.cpu, &symbols_};
  // A condition that cannot be worked out stops, so that its error is seen.
  if (!evaluate(b.condition, context, value, error)) return true;
  return value != 0;
}

bool Debugger::before_instruction(Board& board, CpuId cpu) {
  const size_t i = index_of(cpu);
  const Z80Cpu& z = cpu_of(board, cpu);
  // Lets the instruction a breakpoint stopped at run once; without it, going on would stop at the
  // same PC again and never advance.
  if (resume_[i]) {
    resume_[i] = false;
    return false;
  }
  // A halted CPU is skipped, as it would otherwise hit a breakpoint at its waiting PC on every
  // idle step.
  if (break_map_[i][z.pc] == 0 || z.status.halted) return false;
  for (Breakpoint& b : breakpoints_) {
    if (!b.enabled || b.cpu != cpu || b.address != z.pc) continue;
    if (b.bank >= 0 && bank_of(board, cpu, z.pc) != b.bank) continue;
    if (!condition_holds(board, b)) continue;
    ++b.hits;
    // Hits count only when bank and condition match. With stop_after 3, the first two hits pass
    // and the third stops, as does each one after it.
    if (b.hits < b.stop_after) continue;
    stop(cpu, "breakpoint " + std::to_string(b.id));
    stopped_before_instruction_ = true;
    return true;
  }
  return false;
}

// Watch hits come first, then interrupt stops, then the step modes. The first two apply to either
// CPU, whichever one is being stepped.
bool Debugger::after_instruction(Board& board, CpuId cpu, const HistoryEntry& entry, uint16_t sp_before,
                                 bool irq_before, bool nmi_before) {
  const size_t i = index_of(cpu);
  const Z80Cpu& z = cpu_of(board, cpu);
  if (pending_.hit) {
    pending_.hit = false;
    stop(cpu, pending_.reason);
    return true;
  }
  // An interrupt counts as taken when it was pending before the instruction and is no longer
  // pending after it.
  const bool took_nmi = nmi_before && !z.status.nmi_pending;
  const bool took_irq = irq_before && !z.status.irq_pending;
  if ((took_nmi && stop_nmi_[i]) || (took_irq && stop_irq_[i])) {
    stop(cpu, took_nmi ? "nmi" : "interrupt");
    return true;
  }
  // Frame and scanline stops are made in run_frame, and the other CPU's instructions never finish
  // a step.
  if (cpu != focus_ || mode_ == RunMode::go || mode_ == RunMode::frame || mode_ == RunMode::scanline) return false;
  switch (mode_) {
    case RunMode::into:
      stop(cpu, "step");
      return true;
    case RunMode::over:
      // No return address means the instruction was not a call, restart or repeat, so one
      // instruction completes the step.
      if (!mode_return_set_) {
        stop(cpu, "step");
        return true;
      }
      // The SP test keeps recursion from ending the step early. For a 3-byte call at 1000 with
      // SP=D000, an inner call returns to 1003 with SP at CFFE or lower and runs on; the outer
      // return arrives with D000 and stops.
      if (z.pc == mode_return_ && z.sp >= mode_sp_) {
        stop(cpu, "step");
        return true;
      }
      return false;
    case RunMode::out: {
      // SP above sp_before shows that a conditional return was really taken; SP above mode_sp_
      // shows that it left the starting routine. Starting at SP=CFFE, a nested return comes back
      // to CFFE and runs on, while the routine's own return gives D000 and stops.
      if (flow_of(entry.bytes) == Flow::ret && z.sp > mode_sp_ && z.sp > sp_before) {
        stop(cpu, "return");
        return true;
      }
      return false;
    }
    case RunMode::source: {
      const int bank = bank_of(board, cpu, z.pc);
      const SourceLine* now = symbols_.line_at(cpu, z.pc, bank);
      // Requiring the start of a line avoids stopping halfway through one, such as after a call
      // returns into it. Code without source information is run through.
      if (now != nullptr && now != mode_line_ && symbols_.line_starts(cpu, z.pc, bank)) {
        stop(cpu, "line " + now->file + ":" + std::to_string(now->line));
        return true;
      }
      return false;
    }
    // Unlike the stop_irq_ and stop_nmi_ switches, this is a single step and watches the focus CPU
    // only.
    case RunMode::interrupt:
      if (took_irq || took_nmi) {
        stop(cpu, took_nmi ? "nmi" : "interrupt");
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Returns true on a stop. As progress is held in the CPU's own cycle counter, calling again with
// the same target goes on from where it stopped.
bool Debugger::run_cpu_to(Board& board, CpuId cpu, uint32_t target) {
  const size_t i = index_of(cpu);
  Z80Cpu& z = cpu_of(board, cpu);
  while (z.cycles < target) {
    if (!mode_started_ && cpu == focus_ && mode_ != RunMode::go) {
      // The step modes measure from the instruction they start at.
      mode_started_ = true;
      mode_sp_ = z.sp;
      uint8_t bytes[4];
      for (uint16_t k = 0; k < 4; ++k) bytes[k] = peek(board, cpu, static_cast<uint16_t>(z.pc + k));
      const Instruction in = disassemble(bytes, z.pc);
      if (mode_ == RunMode::over && (in.flow == Flow::call || in.flow == Flow::restart || in.flow == Flow::repeat)) {
        // The address after the instruction, where a call comes back or a repeat ends; the cast
        // wraps it past FFFF.
        mode_return_ = static_cast<uint16_t>(z.pc + step_length(bytes));
        mode_return_set_ = true;
      }
      if (mode_ == RunMode::source) mode_line_ = symbols_.line_at(cpu, z.pc, bank_of(board, cpu, z.pc));
    }
    // Checked before the history and trace are written, so an instruction that has not run yet
    // appears in neither.
    if (before_instruction(board, cpu)) return true;

    // A CPU waiting in HALT keeps one entry, not 256 of the same idle step.
    const bool idle = z.status.halted;
    HistoryEntry* last = history_count_[i] == 0 ? nullptr : &history_[i][(history_count_[i] - 1) % kHistoryLength];
    const bool again = idle && last != nullptr && last->length == 0 && last->pc == z.pc;
    // A repeated idle step reuses the last slot and only refreshes its cycle.
    if (!again) ++history_count_[i];
    HistoryEntry& entry = history_[i][(history_count_[i] - 1) % kHistoryLength];
    entry.pc = z.pc;
    entry.cycle = z.cycles;
    for (uint16_t k = 0; k < 4; ++k) entry.bytes[k] = peek(board, cpu, static_cast<uint16_t>(z.pc + k));
    entry.length = idle ? 0 : step_length(entry.bytes);
    if (trace_ != nullptr) trace_->instruction(board, symbols_, cpu, entry.bytes);

    const uint16_t sp_before = z.sp;
    const bool irq_before = z.status.irq_pending;
    const bool nmi_before = z.status.nmi_pending;
    // The first reads of an instruction are its own bytes. For a 3-byte load from an address,
    // three reads count this down to 0 and the fourth is checked as data.
    fetches_left_ = entry.length;
    if (cpu == CpuId::main) {
      step_main_cpu(board);
    } else {
      z.step();
    }
    fetches_left_ = 0;
    if (after_instruction(board, cpu, entry, sp_before, irq_before, nmi_before)) return true;
  }
  return false;
}

// Returns true when the frame is complete and false when it stopped inside; calling again then
// goes on from line_ and phase_. Phase 0 begins the line, 1 runs the main CPU and 2 the sound CPU.
bool Debugger::run_frame(Board& board) {
  install(board);
  if (!frame_open_) {
    begin_frame(board);
    frame_open_ = true;
    line_ = 0;
    phase_ = 0;
  } else {
    // Going on from a breakpoint: the instruction it stopped before runs without stopping again.
    if (stopped_before_instruction_) resume_[index_of(stop_.cpu)] = true;
    stopped_before_instruction_ = false;
  }
  bool stopped_inside = false;
  while (line_ < kLinesPerFrame && !stopped_inside) {
    if (phase_ == 0) {
      begin_line(board, line_);
      // Set before the scanline check, so that going on from that stop does not begin the same
      // line twice.
      phase_ = 1;
      if (mode_ == RunMode::scanline && line_ == scanline_) {
        stop(focus_, "scanline " + std::to_string(line_));
        stopped_inside = true;
        break;
      }
    }
    const uint32_t target = line_end_cycle(line_);
    if (phase_ == 1) {
      if (run_cpu_to(board, CpuId::main, target)) {
        stopped_inside = true;
        break;
      }
      phase_ = 2;
    }
    if (run_cpu_to(board, CpuId::sound, target)) {
      stopped_inside = true;
      break;
    }
    end_line(board, line_);
    ++line_;
    phase_ = 0;
  }
  if (stopped_inside) {
    // A stop while resuming clears the skip it did not use (the other CPU stopped first).
    resume_ = {};
    // The board gets its own handlers back on both ways out, before the print sink is called.
    uninstall(board);
    deliver_printed();
    return false;
  }
  end_frame(board);
  frame_open_ = false;
  resume_ = {};
  uninstall(board);
  deliver_printed();
  // This stop comes with a true result, so callers have to ask take_stop as well as look at the
  // return value. The frame is already closed, and the next run starts a new one.
  if (mode_ == RunMode::frame) stop(focus_, "frame");
  return true;
}

// ---- reports ----

std::string stop_line(const Board& board, const SymbolTable& symbols, const StopEvent& stop, bool frame_open) {
  const Z80Cpu& z = cpu_of(board, stop.cpu);
  const std::string label = describe_address(symbols, stop.cpu, z.pc, bank_of(board, stop.cpu, z.pc));
  char text[160];
  // An open frame is not yet in frame_count, so it is shown as one more: with 41 counted, a stop
  // inside the next frame prints 42. Text beyond the buffer is cut off.
  std::snprintf(text, sizeof text, "stop %s PC=%04X%s%s frame %llu line %d cycle %u (%s)", cpu_name(stop.cpu), z.pc,
                label.empty() ? "" : " ", label.c_str(),
                static_cast<unsigned long long>(board.frame_count + (frame_open ? 1 : 0)),
                static_cast<int>(board.current_line), static_cast<unsigned>(z.cycles), stop.reason.c_str());
  return text;
}

std::string register_line(const Board& board, CpuId cpu) {
  const Z80Cpu& z = cpu_of(board, cpu);
  char text[200];
  // Register pairs are printed high byte first, so A=12 and F=44 give AF=1244. IFF shows iff1 and
  // then iff2 as two digits.
  std::snprintf(text, sizeof text,
                "%s PC=%04X SP=%04X AF=%02X%02X BC=%02X%02X DE=%02X%02X HL=%02X%02X IX=%04X IY=%04X AF'=%02X%02X "
                "BC'=%02X%02X DE'=%02X%02X HL'=%02X%02X I=%02X R=%02X IM=%u IFF=%u%u",
                cpu_name(cpu), z.pc, z.sp, z.a, z.f, z.b, z.c, z.d, z.e, z.h, z.l, z.ix, z.iy, z.a_alt, z.f_alt,
                z.b_alt, z.c_alt, z.d_alt, z.e_alt, z.h_alt, z.l_alt, z.i, z.r, static_cast<unsigned>(z.im),
                z.status.iff1 ? 1u : 0u, z.status.iff2 ? 1u : 0u);
  return text;
}
