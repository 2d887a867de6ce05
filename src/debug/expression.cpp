// A recursive-descent evaluator with C's precedence, from || down to the unary operators.
#include "debug/expression.h"

#include <cctype>
#include <charconv>
#include <system_error>

#include "board/board.h"
#include "debug/symbols.h"

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required: std::tolower is undefined for negative values other
  // than EOF, and char may be signed.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Compares exactly, so name must already be lower case. value is left alone when no entry matches.
bool register_value(const Z80Cpu& cpu, const std::string& name, int64_t& value) {
  const auto pair = [](uint8_t high, uint8_t low) { return static_cast<int64_t>((high << 8) | low); };
  struct Entry {
    const char* name;
    int64_t value;
  };
  // Built anew on each call, so the values are those the CPU holds at this moment.
  const Entry entries[] = {
      {"a", cpu.a},   {"f", cpu.f},   {"b", cpu.b},   {"c", cpu.c},   {"d", cpu.d},   {"e", cpu.e},
      {"h", cpu.h},   {"l", cpu.l},   {"i", cpu.i},   {"r", cpu.r},   {"pc", cpu.pc}, {"sp", cpu.sp},
      {"ix", cpu.ix}, {"iy", cpu.iy}, {"af", pair(cpu.a, cpu.f)},     {"bc", pair(cpu.b, cpu.c)},
      {"de", pair(cpu.d, cpu.e)},     {"hl", pair(cpu.h, cpu.l)},     {"af'", pair(cpu.a_alt, cpu.f_alt)},
      {"bc'", pair(cpu.b_alt, cpu.c_alt)}, {"de'", pair(cpu.d_alt, cpu.e_alt)},
      {"hl'", pair(cpu.h_alt, cpu.l_alt)}, {"ixh", cpu.ix >> 8}, {"ixl", cpu.ix & 0xFF},
      {"iyh", cpu.iy >> 8}, {"iyl", cpu.iy & 0xFF}, {"im", cpu.im}, {"cycle", cpu.cycles},
  };
  for (const Entry& e : entries) {
    if (name == e.name) {
      value = e.value;
      return true;
    }
  }
  return false;
}

// Each grammar level is a method that consumes its text and returns a value. Errors do not unwind:
// the first message is kept in error_, placeholder values are passed up, and run() turns the
// message into a failure. The text and the context are only referred to, so both must outlive the
// parser.
class Parser {
 public:
  Parser(std::string_view text, const ExpressionContext& context) : text_(text), context_(context) {}

  bool run(int64_t& value, std::string& error) {
    // The result is written even when parsing fails, so callers must test the return value before
    // using it.
    value = binary(0);
    skip();
    // A complete expression followed by more text is an error: "1 2" stops after 1 and reports
    // "2".
    if (error_.empty() && at_ < text_.size()) error_ = "unexpected \"" + std::string(text_.substr(at_)) + "\"";
    if (!error_.empty()) {
      error = error_;
      return false;
    }
    return true;
  }

 private:
  void skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool take(std::string_view op) {
    // Skips white space even when the operator does not match, which is harmless because no token
    // begins with it.
    skip();
    if (text_.substr(at_, op.size()) != op) return false;
    // "<" is not the start of "<<" or "<=", "&" not of "&&", and so on.
    if (op.size() == 1 && at_ + 1 < text_.size()) {
      const char next = text_[at_ + 1];
      if ((op == "<" || op == ">") && (next == op[0] || next == '=')) return false;
      // Tighter levels are tried first, so & sees the text before && does. Without this test "a &&
      // b" would lose its first & to the bitwise level.
      if ((op == "&" || op == "|") && next == op[0]) return false;
      if (op == "!" && next == '=') return false;
    }
    at_ += op.size();
    return true;
  }

  // Levels from loosest to tightest binding.
  int64_t binary(int level) {
    // Unused slots in a row are empty views and are skipped. Within a row the longer operators
    // come first.
    static const std::string_view kLevels[][6] = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"<<", ">>"}, {"+", "-"},
        {"*", "/", "%"}};
    constexpr int kCount = sizeof kLevels / sizeof kLevels[0];
    // Past the last row the operands themselves begin.
    if (level == kCount) return unary();
    int64_t left = binary(level + 1);
    for (;;) {
      std::string_view found;
      for (std::string_view op : kLevels[level]) {
        if (!op.empty() && take(op)) {
          found = op;
          break;
        }
      }
      if (found.empty() || !error_.empty()) return left;
      // The right side is read one level tighter, which makes operators of equal rank group to the
      // left: "10 - 4 - 3" becomes 6, then 3.
      const int64_t right = binary(level + 1);
      left = apply(found, left, right);
    }
  }

  // Both operands are already evaluated here, also for || and &&, so "0 && 1 / 0" still reports
  // the division by zero.
  int64_t apply(std::string_view op, int64_t a, int64_t b) {
    if (op == "||") return (a != 0 || b != 0) ? 1 : 0;
    if (op == "&&") return (a != 0 && b != 0) ? 1 : 0;
    if (op == "|") return a | b;
    if (op == "^") return a ^ b;
    if (op == "&") return a & b;
    if (op == "==") return a == b;
    if (op == "!=") return a != b;
    if (op == "<=") return a <= b;
    if (op == ">=") return a >= b;
    if (op == "<") return a < b;
    if (op == ">") return a > b;
    // Shift counts outside 0 to 62 give 0 instead of reaching the C++ operator: 1 << 63 is 0.
    if (op == "<<") return (b >= 0 && b < 63) ? a << b : 0;
    if (op == ">>") return (b >= 0 && b < 63) ? a >> b : 0;
    if (op == "+") return a + b;
    if (op == "-") return a - b;
    if (op == "*") return a * b;
    // Only / and % get this far, so one test covers both.
    if (b == 0) {
      if (error_.empty()) error_ = "division by zero";
      return 0;
    }
    // Rounds toward zero as in C++: -7 / 2 is -3 and -7 % 2 is -1.
    return op == "/" ? a / b : a % b;
  }

  // Calls itself for the operand, so prefixes can be stacked and bind tighter than any binary
  // operator: "!a == b" compares !a with b.
  int64_t unary() {
    if (take("-")) return -unary();
    if (take("~")) return ~unary();
    if (take("!")) return unary() == 0 ? 1 : 0;
    if (take("+")) return unary();
    return primary();
  }

  int64_t primary() {
    skip();
    if (take("(")) {
      // Parentheses start again at the loosest level.
      const int64_t value = binary(0);
      if (!take(")") && error_.empty()) error_ = "missing \")\"";
      return value;
    }
    if (at_ >= text_.size()) {
      if (error_.empty()) error_ = "missing value";
      return 0;
    }
    const size_t start = at_;
    // All following letters and digits are taken as one token, so "12ab" is reported as one bad
    // number and not as 12 followed by a name.
    if (std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      while (at_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[at_]))) ++at_;
      int64_t value = 0;
      if (!parse_number(text_.substr(start, at_ - start), value) && error_.empty()) {
        error_ = "bad number \"" + std::string(text_.substr(start, at_ - start)) + "\"";
      }
      return value;
    }
    while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_' ||
                                  text_[at_] == '.' || text_[at_] == '$')) {
      ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '\'') ++at_;  // af' and the other second registers
    const std::string_view name = text_.substr(start, at_ - start);
    // No name character was found, as with a stray ")" where a value should be.
    if (name.empty()) {
      if (error_.empty()) error_ = "unexpected \"" + std::string(text_.substr(start)) + "\"";
      return 0;
    }
    const std::string low = lower(name);
    // The @ must follow directly; otherwise b falls through to the lookup below and means register
    // B.
    if ((low == "b" || low == "w") && at_ < text_.size() && text_[at_] == '@') {
      ++at_;
      // Takes only a unary operand: "b@hl + 1" adds 1 to the byte at HL, while "b@(hl + 1)" reads
      // the next byte. The cast wraps the address to 16 bits.
      const uint16_t address = static_cast<uint16_t>(unary());
      const Board& board = *context_.board;
      const uint8_t first = peek(board, context_.cpu, address);
      if (low == "b") return first;
      // Low byte first: 34 12 in memory gives 0x1234. The second address wraps from 0xFFFF to 0.
      return first | (peek(board, context_.cpu, static_cast<uint16_t>(address + 1)) << 8);
    }
    const Z80Cpu& cpu = context_.cpu == CpuId::main ? context_.board->main_cpu : context_.board->sound_cpu;
    int64_t value = 0;
    // Registers win over symbols of the same name and ignore case; the symbol lookup below gets
    // the name as typed.
    if (register_value(cpu, low, value)) return value;
    if (context_.symbols != nullptr) {
      // A symbol stands for its address; its contents need b@ or w@.
      if (const Symbol* s = context_.symbols->find(name, context_.cpu)) return s->address;
    }
    if (error_.empty()) error_ = "unknown symbol \"" + std::string(name) + "\"";
    return 0;
  }

  std::string_view text_;
  const ExpressionContext& context_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool parse_number(std::string_view text, int64_t& value) {
  int base = 10;
  // Needs at least one character after 0x. A bare "0x" is read as decimal and fails at the x, and
  // a leading zero does not mean octal: "010" is 10.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  uint64_t parsed = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
  // Rejects trailing characters and values above 32 bits. Signs fail as well, since from_chars
  // accepts none for an unsigned type; the parser handles them as unary operators. value is
  // unchanged on failure.
  if (ec != std::errc{} || end != text.data() + text.size() || parsed > 0xFFFFFFFFull) return false;
  value = static_cast<int64_t>(parsed);
  return true;
}

// The context's board must be set if the text names a register, a symbol or memory; an expression
// of plain numbers does not touch it.
bool evaluate(std::string_view text, const ExpressionContext& context, int64_t& value, std::string& error) {
  Parser parser(text, context);
  return parser.run(value, error);
}

std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Trailing white space leaves i equal to start, so no empty word is added.
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}
