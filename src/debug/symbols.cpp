// Readers of SDCC's .noi ("DEF _main 0x0150"), .map (the linker's "Value Global" lines) and .cdb
// ("L:G$main$0_0$0:150", "L:C$main.c$12$1_0$5:158", "L:XG$main$0_0$0:17A") files.
#include "debug/symbols.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <system_error>
#include <tuple>

#include "debug/expression.h"
#include "platform/read_file.h"
#include "platform/utf8_path.h"

namespace {

// Builds a table of named addresses and C lines from symbol files and answers lookups by name,
// address or source line. load takes the kind from the extension and the scope from the file name,
// load_text turns records into symbols and lines and then sorts, and add_symbol merges records of
// the same name, CPU and bank, so several files can describe one symbol. Loading adds to what is
// there; clear drops it. Lookups return pointers into the vectors, which a later load or clear can
// invalidate.
constexpr uint64_t kMaxSymbolFile = 64ull << 20;
// A symbol further below an address than this does not name it.
constexpr unsigned kNearLimit = 0x800;

// The whole text has to be hex after an optional 0x: "17A" gives 0x17A, while "17G", a lone "0x"
// and a value over 32 bits fail.
bool parse_hex(std::string_view text, uint32_t& value) {
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc{} && end == text.data() + text.size();
}

std::vector<std::string_view> split(std::string_view line, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // Going one step past the end pushes the last field too. Empty fields are kept, so field
  // positions stay fixed.
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i == line.size() || line[i] == separator) {
      parts.push_back(line.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool is_name(std::string_view text) {
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  // Assembler line records ("A$main$12") and the linker's area names are no program symbols.
  return std::all_of(text.begin(), text.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

template <typename Fn>
void for_each_line(std::string_view text, Fn fn) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    fn(line);
    start = end + 1;
  }
}

std::string_view base_name(std::string_view file) {
  const size_t slash = file.find_last_of("/\\");
  return slash == std::string_view::npos ? file : file.substr(slash + 1);
}

// The wanted bank scores 2, a record tied to no bank 1, another bank 0, which callers take as no
// match. A wanted bank of -1 therefore matches only records without a bank.
int bank_match_score(int wanted, int have) { return have == -1 ? 1 : have == wanted ? 2 : 0; }

}  // namespace

// Reads the part after the stem's last dot: "game.bank2.noi" has the stem "game.bank2" and gives
// bank 2, while an unknown tag, as in "my.game.noi", keeps the default scope.
SymbolScope scope_of(const std::filesystem::path& path) {
  SymbolScope scope;
  const std::string stem = utf8_of(path.stem());
  const size_t dot = stem.find_last_of('.');
  if (dot == std::string::npos) return scope;
  const std::string tag = stem.substr(dot + 1);
  if (tag == "sound") scope.cpu = CpuId::sound;
  if (tag.size() == 5 && tag.compare(0, 4, "bank") == 0 && tag[4] >= '0' && tag[4] <= '3') scope.bank = tag[4] - '0';
  return scope;
}

void SymbolTable::clear() {
  symbols_.clear();
  lines_.clear();
}

void SymbolTable::add_symbol(Symbol symbol) {
  for (Symbol& have : symbols_) {
    // The bank is part of the identity, so one name may exist in several banks; a repeat takes the
    // newer address.
    if (have.name == symbol.name && have.cpu == symbol.cpu && have.bank == symbol.bank) {
      have.address = symbol.address;
      if (symbol.function) {
        have.function = true;
        have.end = symbol.end;
      }
      return;
    }
  }
  symbols_.push_back(std::move(symbol));
}

void SymbolTable::sort() {
  // Bank -1 sorts ahead of real banks at the same address, and the stable sort keeps insertion
  // order among equals. line_at relies on this order to settle ties, and find to pick its first
  // hit.
  const auto key = [](const auto& s) { return std::make_tuple(s.cpu, s.address, s.bank); };
  std::stable_sort(symbols_.begin(), symbols_.end(), [&](const Symbol& a, const Symbol& b) { return key(a) < key(b); });
  std::stable_sort(lines_.begin(), lines_.end(), [&](const SourceLine& a, const SourceLine& b) { return key(a) < key(b); });
}

void SymbolTable::load_text(std::string_view text, std::string_view kind, SymbolScope scope) {
  const auto symbol_of = [&](std::string_view name, uint32_t value) {
    Symbol s;
    s.name = std::string(name);
    s.address = static_cast<uint16_t>(value);
    s.end = s.address;
    s.cpu = scope.cpu;
    // Only code in the banked window belongs to a bank; the module's RAM is the board's.
    s.bank = (scope.bank >= 0 && s.address >= 0x8000 && s.address < 0xC000) ? scope.bank : -1;
    return s;
  };
  if (kind == "noi") {
    for_each_line(text, [&](std::string_view line) {
      const auto w = split_words(line);
      uint32_t value = 0;
      if (w.size() == 3 && w[0] == "DEF" && is_name(w[1]) && parse_hex(w[2], value) && value <= 0xFFFF) {
        // The linker's area start and length symbols begin with s_ and l_. A C global named s_x is
        // not lost, since it appears here as _s_x.
        if (w[1].find('.') == std::string_view::npos && w[1].substr(0, 2) != "s_" && w[1].substr(0, 2) != "l_") {
          add_symbol(symbol_of(w[1], value));
        }
      }
    });
  } else if (kind == "map") {
    for_each_line(text, [&](std::string_view line) {
      const auto w = split_words(line);
      uint32_t value = 0;
      // The address comes first in this format. Asking for four characters keeps short words that
      // happen to be hex digits, such as "ADD", from passing as addresses.
      if (w.size() >= 2 && w[0].size() >= 4 && parse_hex(w[0], value) && value <= 0xFFFF && is_name(w[1]) &&
          w[1].find('.') == std::string_view::npos && w[1].substr(0, 2) != "s_" && w[1].substr(0, 2) != "l_") {
        add_symbol(symbol_of(w[1], value));
      }
    });
  } else {
    // Held back until all lines are read, since a size or end record may come before the one that
    // creates its symbol.
    std::vector<std::pair<std::string, uint16_t>> ends;
    std::vector<std::pair<std::string, uint8_t>> sizes;
    for_each_line(text, [&](std::string_view line) {
      // "S:G$score$0_0$0({2}SI:U),E,0,0": a global of two bytes.
      if (line.substr(0, 4) == "S:G$") {
        const size_t dollar = line.find('$', 4);
        const size_t brace = line.find("({");
        if (dollar == std::string_view::npos || brace == std::string_view::npos) return;
        int size = 0;
        const std::string_view digits = line.substr(brace + 2);
        std::from_chars(digits.data(), digits.data() + digits.size(), size);
        // from_chars stops at the closing brace, so the sample above gives "_score" with size 2.
        // Sizes over four bytes are not recorded.
        if (size > 0 && size <= 4) sizes.emplace_back("_" + std::string(line.substr(4, dollar - 4)), size);
        return;
      }
      if (line.substr(0, 2) != "L:") return;
      // The last colon sets off the address: "L:C$main.c$12$1_0$5:158" gives the record
      // "C$main.c$12$1_0$5" and 0x158. A colon at 2 or less would leave the record empty.
      const size_t colon = line.rfind(':');
      uint32_t value = 0;
      if (colon <= 2 || !parse_hex(line.substr(colon + 1), value) || value > 0xFFFF) return;
      const std::string_view record = line.substr(2, colon - 2);
      const auto parts = split(record, '$');
      if (parts.size() >= 3 && parts[0] == "C") {
        int number = 0;
        std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), number);
        SourceLine l;
        l.file = std::string(parts[1]);
        l.line = number;
        l.address = static_cast<uint16_t>(value);
        l.cpu = scope.cpu;
        l.bank = (scope.bank >= 0 && value >= 0x8000 && value < 0xC000) ? scope.bank : -1;
        lines_.push_back(std::move(l));
      } else if (parts.size() >= 2 && (parts[0] == "G" || parts[0] == "XG")) {
        // Globals carry SDCC's underscore in the other files; the .cdb gives the C name.
        const std::string name = "_" + std::string(parts[1]);
        if (parts[0] == "XG") {
          ends.emplace_back(name, static_cast<uint16_t>(value));
        } else {
          add_symbol(symbol_of(name, value));
        }
      } else if (parts.size() >= 2 && parts[0].size() > 1 && parts[0][0] == 'F') {
        // File-local: "F" + module, then the name.
        add_symbol(symbol_of("_" + std::string(parts[1]), value));
      }
    });
    for (const auto& [name, size] : sizes) {
      for (Symbol& s : symbols_) {
        if (s.name == name && s.cpu == scope.cpu && !s.function) s.size = size;
      }
    }
    // Marking a symbol as a function makes nearest go by its end instead of the distance limit.
    for (const auto& [name, end] : ends) {
      for (Symbol& s : symbols_) {
        if (s.name == name && s.cpu == scope.cpu) {
          s.function = true;
          s.end = end;
        }
      }
    }
  }
  sort();
}

bool SymbolTable::load(const std::filesystem::path& path, std::string& error) {
  std::string text;
  std::string reason;
  const ReadResult result = read_whole_file(path, kMaxSymbolFile, text, reason);
  // An empty file counts as read and adds nothing.
  if (result != ReadResult::ok && result != ReadResult::empty) {
    error = "symbols not read: " + utf8_of(path) + ": " + reason;
    return false;
  }
  std::string kind = utf8_of(path.extension());
  if (!kind.empty()) kind.erase(0, 1);
  for (char& c : kind) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (kind != "noi" && kind != "map" && kind != "cdb") {
    error = "symbols not read: " + utf8_of(path) + ": not a .noi, .map or .cdb file";
    return false;
  }
  load_text(text, kind, scope_of(path));
  return true;
}

void SymbolTable::load_beside(const std::filesystem::path& rom_set, std::vector<std::filesystem::path>& loaded) {
  const std::filesystem::path folder = rom_set.parent_path();
  const std::string stem = utf8_of(rom_set.stem());
  for (const char* scope : {"", ".bank0", ".bank1", ".bank2", ".bank3", ".sound"}) {
    // The .cdb comes last in each scope, so its addresses win where files disagree and its
    // function ends also reach symbols the other two added.
    for (const char* kind : {".noi", ".map", ".cdb"}) {
      const std::filesystem::path candidate = folder / path_from_utf8(stem + scope + kind);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(candidate, ec)) continue;
      std::string error;
      // A file that fails to load is left out of loaded and its message is dropped; the others are
      // still tried.
      if (load(candidate, error)) loaded.push_back(candidate);
    }
  }
}

const Symbol* SymbolTable::find(std::string_view name, CpuId cpu) const {
  // The exact spelling is searched through the whole table before the underscore form, so "main"
  // prefers an assembler label main to C's _main.
  for (const bool underscore : {false, true}) {
    for (const Symbol& s : symbols_) {
      if (s.cpu != cpu) continue;
      if (!underscore && s.name == name) return &s;
      if (underscore && s.name.size() == name.size() + 1 && s.name[0] == '_' &&
          std::string_view(s.name).substr(1) == name) {
        return &s;
      }
    }
  }
  return nullptr;
}

const Symbol* SymbolTable::nearest(CpuId cpu, uint16_t address, int bank) const {
  const Symbol* best = nullptr;
  int best_score = 0;
  for (const Symbol& s : symbols_) {
    if (s.cpu != cpu || s.address > address) continue;
    const int score = bank_match_score(bank, s.bank);
    if (score == 0) continue;
    // end is inclusive. Past it the function is skipped, and a lower symbol may still match.
    if (s.function && address > s.end) continue;
    // Without a known end, distance decides: a symbol at 0xC000 can name 0xC7FF but not 0xC800.
    if (!s.function && static_cast<unsigned>(address - s.address) >= kNearLimit) continue;
    if (best == nullptr || s.address > best->address || (s.address == best->address && score > best_score)) {
      best = &s;
      best_score = score;
    }
  }
  return best;
}

const SourceLine* SymbolTable::line_at(CpuId cpu, uint16_t address, int bank) const {
  const SourceLine* best = nullptr;
  for (const SourceLine& l : lines_) {
    if (l.cpu != cpu || l.address > address || bank_match_score(bank, l.bank) == 0) continue;
    // With >= the last of several lines at one address wins, which in sorted order puts the mapped
    // bank's line ahead of a bankless one.
    if (best == nullptr || l.address >= best->address) best = &l;
  }
  if (best == nullptr) return nullptr;
  // Past the end of the function that holds the line, the code is not that line's any more.
  const Symbol* holder = nearest(cpu, best->address, bank);
  // Asking nearest at the line's own address finds the function even when address lies past its
  // end. With _main from 0x150 to 0x17A and its last line at 0x158, 0x17A still belongs to that
  // line and 0x17B gives null.
  if (holder != nullptr && holder->function && address > holder->end) return nullptr;
  if (static_cast<unsigned>(address - best->address) >= kNearLimit) return nullptr;
  return best;
}

const SourceLine* SymbolTable::code_of(std::string_view file, int line) const {
  const SourceLine* best = nullptr;
  for (const SourceLine& l : lines_) {
    // Only base names are compared, so main.c matches src/main.c.
    if (base_name(l.file) != base_name(file) || l.line < line) continue;
    if (best == nullptr || l.line < best->line || (l.line == best->line && l.address < best->address)) best = &l;
  }
  return best;
}

bool SymbolTable::line_starts(CpuId cpu, uint16_t address, int bank) const {
  return std::any_of(lines_.begin(), lines_.end(), [&](const SourceLine& l) {
    return l.cpu == cpu && l.address == address && bank_match_score(bank, l.bank) != 0;
  });
}

std::string describe_address(const SymbolTable& symbols, CpuId cpu, uint16_t address, int bank) {
  const Symbol* s = symbols.nearest(cpu, address, bank);
  if (s == nullptr) return {};
  if (s->address == address) return s->name;
  char offset[16];
  // With _main at 0x150, 0x158 becomes "_main+0x8". A 16-bit offset needs at most seven
  // characters, so the buffer holds it.
  std::snprintf(offset, sizeof offset, "+0x%X", static_cast<unsigned>(address - s->address));
  return s->name + offset;
}
