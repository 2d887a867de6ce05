// The debugger on our test program (tests/board/programs/debug_main.s): stops land before the
// instruction at the cycle the board's own stepping reaches it, conditions and hit counts,
// stepping over and out, watchpoints on video RAM and on the sound command port, the history,
// the folded trace, the print port, and frames that match the board's own frames.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "board/programs/test_rom.h"
#include "board/scheduler.h"
#include "debug/debugger.h"
#include "debug/disassembler.h"
#include "romset/rom_set.h"
#include "session/session.h"

namespace {

// Addresses in debug_main.s.
constexpr uint16_t kCount = 0x0103;   // count: ld hl,#0xC000
constexpr uint16_t kCall = 0x0109;    // call sub
constexpr uint16_t kAfter = 0x010C;   // after: ld a,#0x22
constexpr uint16_t kOut14 = 0x010E;   // out (0x14),a
constexpr uint16_t kVramWrite = 0x0110;  // ld (0xE123),a
constexpr uint16_t kSub = 0x011A;

struct Machine {
  std::unique_ptr<Board> board = std::make_unique<Board>();
  std::unique_ptr<Session> session;
  Debugger debugger;

  Machine() {
    const test_rom::Images images = test_rom::make_images("debug_main", "", "", "");
    board->power_on();
    test_rom::install(*board, images);
    board->reset();
    session = std::make_unique<Session>(*board, rom_set_identity(*board, Release::New));
    session->attach_runner(&debugger);
  }
  bool loaded() const { return board->program_rom[0] == 0xF3; }
  // Steps until the debugger stops (true) or frames ran out.
  bool run_to_stop(StopEvent& stop, int frames = 3) {
    for (int i = 0; i < frames * 2 + 2; ++i) {
      session->step(FrameInput{}, FrameMode::normal);
      if (debugger.take_stop(stop)) return true;
    }
    return false;
  }
};

// The cycle at which the board's own stepping first reaches address (inside line 0).
uint32_t reference_cycle(uint16_t address) {
  Machine m;
  begin_frame(*m.board);
  begin_line(*m.board, 0);
  while (m.board->main_cpu.pc != address) step_main_cpu(*m.board);
  return m.board->main_cpu.cycles;
}

TEST(DebuggerStops, BreakpointStopsBeforeTheInstructionAtItsCycle) {
  Machine m;
  if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
  for (const uint16_t address : {kCount, kCall, kSub, kAfter}) {
    Machine run;
    Breakpoint b;
    b.address = address;
    const int id = run.debugger.add_breakpoint(b);
    StopEvent stop;
    ASSERT_TRUE(run.run_to_stop(stop)) << std::hex << address;
    EXPECT_EQ(stop.reason, "breakpoint " + std::to_string(id));
    EXPECT_EQ(run.board->main_cpu.pc, address);
    EXPECT_EQ(run.board->main_cpu.cycles, reference_cycle(address)) << std::hex << address;
    EXPECT_TRUE(run.session->inside_frame());
    // Going on runs the instruction it stopped before and stops there again one round later.
    ASSERT_TRUE(run.run_to_stop(stop));
    EXPECT_EQ(run.board->main_cpu.pc, address);
    EXPECT_GT(run.board->main_cpu.cycles, reference_cycle(address));
  }
}

TEST(DebuggerStops, ConditionsAndHitCounts) {
  struct Case {
    const char* condition;
    uint32_t stop_after;
    uint8_t b;            // register B at the stop
    uint8_t counter;      // the byte at 0xC000 at the stop
  };
  const Case cases[] = {
      {"", 0, 3, 0},
      {"b == 1", 0, 1, 2},
      {"", 3, 1, 2},
      {"b@0xC000 == 4 && b == 2", 0, 2, 4},
      {"", 5, 2, 4},
  };
  for (const Case& c : cases) {
    Machine m;
    if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
    Breakpoint b;
    b.address = kCount;
    b.condition = c.condition;
    b.stop_after = c.stop_after;
    m.debugger.add_breakpoint(b);
    StopEvent stop;
    ASSERT_TRUE(m.run_to_stop(stop)) << c.condition;
    EXPECT_EQ(m.board->main_cpu.b, c.b) << c.condition << " / " << c.stop_after;
    EXPECT_EQ(m.board->work_ram[0], c.counter) << c.condition << " / " << c.stop_after;
  }
}

TEST(DebuggerStepping, OverACallAndOutOfIt) {
  struct Case {
    uint16_t stop_at;
    RunMode mode;
    uint16_t lands;
    const char* reason;
  };
  const Case cases[] = {
      {kCall, RunMode::over, kAfter, "step"},
      {kCall, RunMode::into, kSub, "step"},
      {kSub, RunMode::out, kAfter, "return"},
      {kCount, RunMode::into, kCount + 3, "step"},
      {kOut14, RunMode::over, kVramWrite, "step"},
  };
  for (const Case& c : cases) {
    Machine m;
    if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
    Breakpoint b;
    b.address = c.stop_at;
    const int id = m.debugger.add_breakpoint(b);
    StopEvent stop;
    ASSERT_TRUE(m.run_to_stop(stop));
    const uint16_t sp = m.board->main_cpu.sp;
    m.debugger.remove(id);
    m.debugger.request(c.mode, CpuId::main);
    ASSERT_TRUE(m.run_to_stop(stop));
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_EQ(m.board->main_cpu.pc, c.lands) << std::hex << c.stop_at;
    if (c.mode == RunMode::over) {
      EXPECT_EQ(m.board->main_cpu.sp, sp);
    } else if (c.mode == RunMode::out) {
      EXPECT_EQ(m.board->main_cpu.sp, sp + 2);
    }
  }
}

TEST(DebuggerStepping, ToAScanlineAnInterruptAndTheFrameEnd) {
  struct Case {
    RunMode mode;
    bool interrupt_stop;  // istop irq instead of a run mode
    int scanline;
    const char* reason;
    int line;     // current_line at the stop
    int pc;       // -1: any
  };
  const Case cases[] = {
      {RunMode::scanline, false, 100, "scanline 100", 100, -1},
      {RunMode::interrupt, false, 0, "interrupt", 224, 0x0038},
      {RunMode::go, true, 0, "interrupt", 224, 0x0038},
      {RunMode::frame, false, 0, "frame", 0, -1},
  };
  for (const Case& c : cases) {
    Machine m;
    if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
    if (c.interrupt_stop) {
      m.debugger.stop_at_interrupts(CpuId::main, true, false);
    } else {
      m.debugger.request(c.mode, CpuId::main, c.scanline);
    }
    StopEvent stop;
    ASSERT_TRUE(m.run_to_stop(stop)) << c.reason;
    EXPECT_EQ(stop.reason, c.reason);
    EXPECT_EQ(m.board->current_line, c.line) << c.reason;
    if (c.pc >= 0) {
      EXPECT_EQ(m.board->main_cpu.pc, c.pc) << c.reason;
    }
    EXPECT_EQ(m.session->inside_frame(), c.mode != RunMode::frame) << c.reason;
    // The frame goes on from the stop to its end like any other.
    if (m.session->inside_frame()) {
      m.debugger.stop_at_interrupts(CpuId::main, false, false);
      EXPECT_EQ(m.session->step(FrameInput{}, FrameMode::normal).result, StepResult::ran) << c.reason;
      EXPECT_EQ(m.board->frame_count, 1u) << c.reason;
    }
  }
}

TEST(DebuggerWatch, MemoryAndPortWatchpointsStopAfterTheAccessingInstruction) {
  struct Case {
    bool port;
    uint16_t start, end;
    Access access;
    int page;
    uint16_t writer;
    const char* reason;  // after the id
  };
  const Case cases[] = {
      {false, 0xE100, 0xE1FF, Access::write, -1, kVramWrite, ": write E123=22"},
      {false, 0xE123, 0xE123, Access::read_write, 0, kVramWrite, ": write E123=22"},
      {false, 0xC001, 0xC001, Access::write, -1, kSub + 4, ": write C001=04"},
      {false, 0xC000, 0xC000, Access::read, -1, 0x0106, ": read C000=00"},  // inc (hl)
      {true, 0x14, 0x14, Access::write, -1, kOut14, ": out 14=22"},
  };
  for (const Case& c : cases) {
    Machine m;
    if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
    int id = 0;
    if (c.port) {
      PortWatch w;
      w.port = static_cast<uint8_t>(c.start);
      w.access = c.access;
      id = m.debugger.add_port_watch(w);
    } else {
      Watchpoint w;
      w.start = c.start;
      w.end = c.end;
      w.access = c.access;
      w.page = c.page;
      id = m.debugger.add_watchpoint(w);
    }
    StopEvent stop;
    ASSERT_TRUE(m.run_to_stop(stop)) << std::hex << c.start;
    EXPECT_EQ(stop.reason, std::string(c.port ? "port watchpoint " : "watchpoint ") + std::to_string(id) + c.reason);
    const std::vector<HistoryEntry> history = m.debugger.history(CpuId::main);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().pc, c.writer);
    EXPECT_EQ(m.board->main_cpu.pc, c.writer + history.back().length);
  }
  // Limited to a video RAM page that is not mapped, the same write passes.
  Machine m;
  Watchpoint w;
  w.start = 0xE123;
  w.end = 0xE123;
  w.page = 2;
  m.debugger.add_watchpoint(w);
  StopEvent stop;
  EXPECT_FALSE(m.run_to_stop(stop, 1));
}

TEST(DebuggerHistory, LastInstructionsInOrderWithTheirCycles) {
  Machine m;
  if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
  Breakpoint b;
  b.address = kAfter;
  m.debugger.add_breakpoint(b);
  StopEvent stop;
  ASSERT_TRUE(m.run_to_stop(stop));
  const std::vector<HistoryEntry> h = m.debugger.history(CpuId::main);
  // di, ld sp, im 1, jp, ei, ld b, 3 x (ld hl, inc (hl), djnz), call, then sub's four.
  const uint16_t expected[] = {0x0000, 0x0001, 0x0004, 0x0006, 0x0100, 0x0101, 0x0103, 0x0106, 0x0107,
                               0x0103, 0x0106, 0x0107, 0x0103, 0x0106, 0x0107, 0x0109, 0x011A, 0x011D,
                               0x011E, 0x0121};
  ASSERT_EQ(h.size(), std::size(expected));
  for (size_t i = 0; i < h.size(); ++i) {
    EXPECT_EQ(h[i].pc, expected[i]) << i;
    if (i > 0) {
      EXPECT_GT(h[i].cycle, h[i - 1].cycle) << i;
    }
    uint8_t bytes[4];
    std::memcpy(bytes, h[i].bytes, 4);
    EXPECT_EQ(h[i].length, disassemble(bytes, h[i].pc).length) << i;
  }
  // A long run keeps the last 256.
  m.debugger.clear_breakpoints(true);
  m.debugger.request(RunMode::frame, CpuId::main);
  ASSERT_TRUE(m.run_to_stop(stop));
  EXPECT_EQ(stop.reason, "frame");
  EXPECT_EQ(m.debugger.history(CpuId::main).size(), Debugger::kHistoryLength);
}

TEST(DebuggerTrace, LoopsAreFoldedIntoACount) {
  Machine m;
  if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
  std::ostringstream out;
  TraceSink sink(out);
  m.debugger.set_trace(&sink);
  m.session->step(FrameInput{}, FrameMode::normal);
  m.debugger.set_trace(nullptr);
  sink.flush();
  const std::string text = out.str();
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  // A frame runs thousands of instructions of the main loop; folded, the trace keeps a few rounds.
  EXPECT_NE(text.find("main  0109  CD 1A 01    call 0x011a"), std::string::npos) << text.substr(0, 2000);
  EXPECT_NE(text.find("... loop of"), std::string::npos);
  EXPECT_LT(lines, 400u);
  EXPECT_TRUE(sink.ok());
}

TEST(DebuggerPrintPort, PrintsOnlyWhenOn) {
  for (const bool on : {false, true}) {
    Machine m;
    if (!m.loaded()) GTEST_SKIP() << "debug_main not assembled";
    m.debugger.set_print_port(on);
    Breakpoint b;  // keeps the stepping path on when the port is off
    b.address = 0x7000;
    m.debugger.add_breakpoint(b);
    m.session->step(FrameInput{}, FrameMode::normal);
    const std::string printed = m.debugger.take_printed();
    if (on) {
      ASSERT_FALSE(printed.empty());
      EXPECT_EQ(printed.find_first_not_of('H'), std::string::npos);
    } else {
      EXPECT_TRUE(printed.empty());
    }
  }
  // With a sink the text goes there after each frame and nothing is kept.
  Machine m;
  std::string sunk;
  m.debugger.set_print_port(true);
  m.debugger.set_print_sink([&sunk](const std::string& text) { sunk += text; });
  m.session->step(FrameInput{}, FrameMode::normal);
  const size_t after_one = sunk.size();
  m.session->step(FrameInput{}, FrameMode::normal);
  EXPECT_GT(after_one, 0u);
  EXPECT_GT(sunk.size(), after_one);
  EXPECT_TRUE(m.debugger.take_printed().empty());
}

TEST(DebuggerFrames, TheSteppingPathRunsTheBoardsOwnFrames) {
  const test_rom::Images images = test_rom::make_images("busy_main", "", "", "busy_sound");
  if (images.program_rom[0] == 0xFF) GTEST_SKIP() << "busy_main not assembled";
  auto plain = std::make_unique<Board>();
  auto watched = std::make_unique<Board>();
  for (Board* b : {plain.get(), watched.get()}) {
    b->power_on();
    test_rom::install(*b, images);
    b->reset();
  }
  Session session(*watched, rom_set_identity(*watched, Release::New));
  Debugger debugger;
  session.attach_runner(&debugger);
  Breakpoint far;
  far.address = 0x7FF0;  // never reached
  debugger.add_breakpoint(far);
  for (int frame = 0; frame < 30; ++frame) {
    plain->run_frame();
    ASSERT_EQ(session.step(FrameInput{}, FrameMode::normal).result, StepResult::ran);
  }
  EXPECT_EQ(std::memcmp(plain->work_ram, watched->work_ram, sizeof plain->work_ram), 0);
  EXPECT_EQ(std::memcmp(plain->video_ram, watched->video_ram, sizeof plain->video_ram), 0);
  EXPECT_EQ(std::memcmp(plain->frame_buffer, watched->frame_buffer, sizeof plain->frame_buffer), 0);
  EXPECT_EQ(plain->samples, watched->samples);
  EXPECT_EQ(plain->main_cpu.pc, watched->main_cpu.pc);
  EXPECT_EQ(plain->main_cpu.cycles, watched->main_cpu.cycles);
  EXPECT_EQ(plain->sound_cpu.cycles, watched->sound_cpu.cycles);
  // The board's own handlers are back after every frame.
  EXPECT_EQ(watched->main_cpu.read, &board_memory_read);
  EXPECT_EQ(watched->main_cpu.user, &watched->main_bus);
}

}  // namespace
