// Symbols of SDCC's linker and debugger output: names and addresses (.noi, .map), C source lines,
// functions and globals (.cdb), per CPU and per ROM bank.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "debug/memory_view.h"

// A named address; bank is the ROM bank it lives in (main CPU 0x8000-0xBFFF) or -1.
struct Symbol {
  std::string name;
  uint16_t address = 0;
  uint16_t end = 0;  // the last byte of a function (.cdb), else equal to address
  int bank = -1;
  CpuId cpu = CpuId::main;
  bool function = false;
  uint8_t size = 0;  // bytes of a global variable (.cdb), 0 when not known
};

// One C source line's code: from address up to the next line's.
struct SourceLine {
  std::string file;
  int line = 0;
  uint16_t address = 0;
  int bank = -1;
  CpuId cpu = CpuId::main;
};

// Where a symbol file's content belongs: SET.noi is the main CPU's fixed program, SET.bankN.noi
// bank N, SET.sound.noi the sound CPU's.
struct SymbolScope {
  CpuId cpu = CpuId::main;
  int bank = -1;
};

class SymbolTable {
 public:
  // Reads one .noi, .map or .cdb file, its scope taken from its name; false with a one-line message.
  bool load(const std::filesystem::path& path, std::string& error);
  // Reads the text of one file of the given kind ("noi", "map" or "cdb").
  void load_text(std::string_view text, std::string_view kind, SymbolScope scope);
  // Reads every symbol file beside a ROM set with its name; the paths read go to loaded.
  void load_beside(const std::filesystem::path& rom_set, std::vector<std::filesystem::path>& loaded);
  // Forgets everything.
  void clear();
  bool empty() const { return symbols_.empty() && lines_.empty(); }

  // The symbol of that name (with or without SDCC's leading underscore); null when none.
  const Symbol* find(std::string_view name, CpuId cpu) const;
  // The nearest symbol at or below address for the bank mapped now; null when none is near.
  const Symbol* nearest(CpuId cpu, uint16_t address, int bank) const;
  // The C line whose code holds address; null when none.
  const SourceLine* line_at(CpuId cpu, uint16_t address, int bank) const;
  // The first code of file:line (or of the next line with code); null when the file has none there.
  const SourceLine* code_of(std::string_view file, int line) const;
  // A line's code starts exactly here.
  bool line_starts(CpuId cpu, uint16_t address, int bank) const;

  const std::vector<Symbol>& symbols() const { return symbols_; }
  const std::vector<SourceLine>& lines() const { return lines_; }

 private:
  void add_symbol(Symbol symbol);
  void sort();

  std::vector<Symbol> symbols_;   // by cpu, address
  std::vector<SourceLine> lines_;  // by cpu, address
};

// The scope a symbol file's name gives: "game.sound.cdb" is the sound CPU's, "game.bank2.noi" bank 2.
SymbolScope scope_of(const std::filesystem::path& path);
// "name" or "name+0x12" for an address, empty when no symbol is near.
std::string describe_address(const SymbolTable& symbols, CpuId cpu, uint16_t address, int bank);
