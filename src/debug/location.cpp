// Locations of breakpoints and commands.
#include "debug/location.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "debug/expression.h"
#include "debug/symbols.h"

// Turns the text of a debugger command into an address by trying a CPU prefix, then a number, then
// file:line, then a symbol name. The first form that fits decides: a failure there is reported,
// not retried as another form. where is reset on entry, so a failed call leaves no earlier address
// in it, and error is written only on failure.
bool resolve_location(const SymbolTable& symbols, std::string_view text, Location& where, std::string& error) {
  where = Location{};
  if (text.substr(0, 6) == "sound:") {
    where.cpu = CpuId::sound;
    text.remove_prefix(6);
  } else if (text.substr(0, 5) == "main:") {
    text.remove_prefix(5);
  }
  if (text.empty()) {
    error = "missing location";
    return false;
  }
  int64_t number = 0;
  if (std::isdigit(static_cast<unsigned char>(text[0]))) {
    if (!parse_number(text, number) || number > 0xFFFF) {
      error = "bad address \"" + std::string(text) + "\"";
      return false;
    }
    where.address = static_cast<uint16_t>(number);
    return true;
  }
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view file = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    int line = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
    if (ec != std::errc{} || end != digits.data() + digits.size() || line <= 0 || file.empty()) {
      error = "bad source line \"" + std::string(text) + "\"";
      return false;
    }
    // code_of searches the lines of both CPUs, so the CPU of the line found replaces one set by a
    // prefix.
    const SourceLine* code = symbols.code_of(file, line);
    if (code == nullptr) {
      error = "no code at " + std::string(text);
      return false;
    }
    where.cpu = code->cpu;
    where.address = code->address;
    where.bank = code->bank;
    where.symbolic = true;
    return true;
  }
  const Symbol* symbol = symbols.find(text, where.cpu);
  if (symbol == nullptr) {
    error = "unknown symbol \"" + std::string(text) + "\"";
    return false;
  }
  where.address = symbol->address;
  where.bank = symbol->bank;
  where.symbolic = true;
  return true;
}
