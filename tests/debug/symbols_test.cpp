// SDCC's symbol files as the debugger reads them, expressions over registers, memory and
// symbols, and locations of breakpoints.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/board.h"
#include "debug/expression.h"
#include "debug/location.h"
#include "debug/symbols.h"

namespace {

// A small program as SDCC writes it: a function, a static function, a global, C lines.
SymbolTable sample_symbols() {
  // The loads build up one table: names from the .noi text, _flags from the map, then sizes, C
  // lines and function ends from the .cdb text. The last two add symbols scoped to main bank 2 and
  // to the sound CPU.
  SymbolTable t;
  t.load_text("DEF _main 0x108\nDEF _bump 0x100\nDEF _counter 0xC000\nDEF s__CODE 0x100\nDEF l__DATA 0x2\n"
              "DEF .__.ABS. 0x0\n",
              "noi", {});
  t.load_text("     00000100  _bump                              m\n"
              "     0000C002  _flags                             m\n",
              "map", {});
  t.load_text("S:G$counter$0_0$0({2}SI:S),E,0,0\n"
              "S:G$flags$0_0$0({1}SC:U),E,0,0\n"
              "L:A$m$57:100\nL:C$m.c$2$0_0$2:100\nL:G$bump$0$0:100\nL:C$m.c$2$1_0$2:107\nL:XG$bump$0$0:107\n"
              "L:C$m.c$3$1_0$4:108\nL:C$m.c$4$1_0$4:108\nL:G$main$0$0:108\nL:C$m.c$5$1_0$4:10B\n"
              "L:C$m.c$6$1_0$4:113\nL:XG$main$0$0:113\nL:Fm$helper$0$0:120\nL:XFm$helper$0$0:12F\n",
              "cdb", {});
  t.load_text("DEF _entry 0x8010\nDEF _table 0xCA00\n", "noi", SymbolScope{CpuId::main, 2});
  t.load_text("DEF _play 0x0200\n", "noi", SymbolScope{CpuId::sound, -1});
  return t;
}

TEST(Symbols, NamesAddressesLinesAndScopes) {
  const SymbolTable t = sample_symbols();
  struct Case {
    const char* name;
    CpuId cpu;
    int address;  // -1: not found
    int bank;
    uint8_t size;
  };
  // Names are found with or without the leading underscore, and a name belongs to one CPU, so play
  // is unknown on main. The linker's own s__CODE and .__.ABS. must not show up as symbols. For
  // rows with address -1 the bank and size are fillers.
  const Case cases[] = {
      {"main", CpuId::main, 0x108, -1, 0},  {"_main", CpuId::main, 0x108, -1, 0},
      {"counter", CpuId::main, 0xC000, -1, 2}, {"flags", CpuId::main, 0xC002, -1, 1},
      {"helper", CpuId::main, 0x120, -1, 0}, {"entry", CpuId::main, 0x8010, 2, 0},
      {"table", CpuId::main, 0xCA00, -1, 0},  // a bank module's RAM is the board's
      {"play", CpuId::sound, 0x200, -1, 0},  {"play", CpuId::main, -1, 0, 0},
      {"s__CODE", CpuId::main, -1, 0, 0},    {".__.ABS.", CpuId::main, -1, 0, 0},
  };
  for (const Case& c : cases) {
    const Symbol* s = t.find(c.name, c.cpu);
    if (c.address < 0) {
      EXPECT_EQ(s, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(s, nullptr) << c.name;
    EXPECT_EQ(s->address, c.address) << c.name;
    EXPECT_EQ(s->bank, c.bank) << c.name;
    EXPECT_EQ(s->size, c.size) << c.name;
  }
  struct Near {
    CpuId cpu;
    uint16_t address;
    int bank;
    const char* described;
  };
  // An address is described by the symbol at or below it as long as it is not past a known end:
  // 0x10B is _main+0x3, while 0x114 lies beyond 0x113 and gets no text. 0xC001 is the second byte
  // of the two-byte counter. _entry is known in bank 2, so the same address with bank 1 gives
  // nothing.
  const Near near[] = {
      {CpuId::main, 0x108, -1, "_main"},     {CpuId::main, 0x10B, -1, "_main+0x3"},
      {CpuId::main, 0x114, -1, ""},          // past main's end, before helper
      {CpuId::main, 0x8012, 2, "_entry+0x2"}, {CpuId::main, 0x8012, 1, ""},  // another bank mapped
      {CpuId::sound, 0x204, -1, "_play+0x4"}, {CpuId::main, 0xC001, -1, "_counter+0x1"},
  };
  for (const Near& n : near) {
    EXPECT_EQ(describe_address(t, n.cpu, n.address, n.bank), n.described) << std::hex << n.address;
  }
  const SourceLine* line = t.line_at(CpuId::main, 0x10D, -1);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->line, 5);
  EXPECT_TRUE(t.line_starts(CpuId::main, 0x10B, -1));
  EXPECT_FALSE(t.line_starts(CpuId::main, 0x10C, -1));
  ASSERT_NE(t.code_of("m.c", 4), nullptr);
  EXPECT_EQ(t.code_of("m.c", 4)->address, 0x108);
  EXPECT_EQ(t.code_of("src/m.c", 1)->address, 0x100) << "the next line with code, by file name";
  EXPECT_EQ(t.code_of("m.c", 7), nullptr);
}

TEST(Symbols, ScopeFromTheFileName) {
  struct Case {
    const char* file;
    CpuId cpu;
    int bank;
  };
  // A bank counts only if it is one the program recognises: bank2 sets it, while bank7 falls back
  // to main with no bank. Extra dots, as in my.game.noi, do not change the scope.
  const Case cases[] = {{"game.noi", CpuId::main, -1},       {"game.sound.cdb", CpuId::sound, -1},
                        {"game.bank2.map", CpuId::main, 2},  {"game.bank7.noi", CpuId::main, -1},
                        {"my.game.noi", CpuId::main, -1}};
  for (const Case& c : cases) {
    const SymbolScope scope = scope_of(c.file);
    EXPECT_EQ(scope.cpu, c.cpu) << c.file;
    EXPECT_EQ(scope.bank, c.bank) << c.file;
  }
}

TEST(Expressions, RegistersMemorySymbolsAndOperators) {
  auto board = std::make_unique<Board>();
  board->power_on();
  board->main_cpu.a = 0x12;
  board->main_cpu.b = 3;
  board->main_cpu.h = 0xC0;
  board->main_cpu.l = 0x01;
  board->main_cpu.a_alt = 0x9A;
  board->main_cpu.f_alt = 0xBC;
  board->sound_cpu.a = 0x77;
  // These two bytes are seen by the CPU at 0xC000 and 0xC001. Low byte first, they read as the
  // word 0x1234, and hl points at the second one.
  board->work_ram[0] = 0x34;
  board->work_ram[1] = 0x12;
  const SymbolTable symbols = sample_symbols();
  struct Case {
    const char* text;
    CpuId cpu;
    int64_t value;
  };
  // A bare symbol is its address, so counter + 2 is 0xC002, while w@_counter reads the memory
  // there. Operators bind as in C: 0xFF & ~0x0F ^ 1 is 0xF0 ^ 1 = 0xF1, and 100 / 7 % 5 is 14 % 5
  // = 4. The same name a gives 0x12 or 0x77 depending on the CPU in the context.
  const Case cases[] = {
      {"a", CpuId::main, 0x12},         {"A + 1", CpuId::main, 0x13},      {"a", CpuId::sound, 0x77},
      {"hl", CpuId::main, 0xC001},      {"af'", CpuId::main, 0x9ABC},      {"b@0xC000", CpuId::main, 0x34},
      {"w@0xC000", CpuId::main, 0x1234}, {"b@hl", CpuId::main, 0x12},      {"w@_counter", CpuId::main, 0x1234},
      {"counter + 2", CpuId::main, 0xC002}, {"2 + 3 * 4", CpuId::main, 14}, {"(2 + 3) * 4", CpuId::main, 20},
      {"b == 3 && a > 0x10", CpuId::main, 1}, {"b != 3 || !a", CpuId::main, 0}, {"1 << 4 | 1", CpuId::main, 17},
      {"0xFF & ~0x0F ^ 1", CpuId::main, 0xF1}, {"-b + 10", CpuId::main, 7},  {"100 / 7 % 5", CpuId::main, 4},
      {"b <= 3", CpuId::main, 1},       {"b >= 4", CpuId::main, 0},        {"b < 3", CpuId::main, 0},
  };
  for (const Case& c : cases) {
    // No case expects -1, so a call that succeeds without storing a result is caught.
    int64_t value = -1;
    std::string error;
    ASSERT_TRUE(evaluate(c.text, ExpressionContext{board.get(), c.cpu, &symbols}, value, error)) << c.text << ": " << error;
    EXPECT_EQ(value, c.value) << c.text;
  }
  struct Bad {
    const char* text;
    const char* error;
  };
  // Messages are compared whole. "1 2" shows that text left over after a complete expression is an
  // error and not ignored.
  const Bad bad[] = {{"nosuch", "unknown symbol \"nosuch\""}, {"1 +", "missing value"}, {"(1", "missing \")\""},
                     {"4 / 0", "division by zero"}, {"0x", "bad number \"0x\""}, {"1 2", "unexpected \"2\""}};
  for (const Bad& b : bad) {
    int64_t value = 0;
    std::string error;
    EXPECT_FALSE(evaluate(b.text, ExpressionContext{board.get(), CpuId::main, &symbols}, value, error)) << b.text;
    EXPECT_EQ(error, b.error) << b.text;
  }
}

TEST(Locations, NumbersSymbolsAndSourceLines) {
  const SymbolTable symbols = sample_symbols();
  struct Case {
    const char* text;
    bool ok;
    CpuId cpu;
    uint16_t address;
    int bank;
    const char* error;
  };
  // Numbers may be hex or decimal (4660 is 0x1234) and must fit 16 bits, so 0x10000 is refused.
  // Without the sound: prefix a name is looked up on main, which is why a plain play fails. A bank
  // symbol brings its bank along: entry resolves to 0x8010 in bank 2.
  const Case cases[] = {
      {"0x1A2B", true, CpuId::main, 0x1A2B, -1, ""},     {"4660", true, CpuId::main, 4660, -1, ""},
      {"sound:0x66", true, CpuId::sound, 0x66, -1, ""},   {"main", true, CpuId::main, 0x108, -1, ""},
      {"_bump", true, CpuId::main, 0x100, -1, ""},        {"m.c:5", true, CpuId::main, 0x10B, -1, ""},
      {"entry", true, CpuId::main, 0x8010, 2, ""},        {"sound:play", true, CpuId::sound, 0x200, -1, ""},
      {"play", false, CpuId::main, 0, -1, "unknown symbol \"play\""},
      {"0x10000", false, CpuId::main, 0, -1, "bad address \"0x10000\""},
      {"m.c:99", false, CpuId::main, 0, -1, "no code at m.c:99"},
      {"m.c:x", false, CpuId::main, 0, -1, "bad source line \"m.c:x\""},
  };
  for (const Case& c : cases) {
    Location where;
    std::string error;
    EXPECT_EQ(resolve_location(symbols, c.text, where, error), c.ok) << c.text;
    // After a failure the message is the result, and the location is not looked at.
    if (!c.ok) {
      EXPECT_EQ(error, c.error) << c.text;
      continue;
    }
    EXPECT_EQ(where.cpu, c.cpu) << c.text;
    EXPECT_EQ(where.address, c.address) << c.text;
    EXPECT_EQ(where.bank, c.bank) << c.text;
  }
}

}  // namespace
