// Reading and writing the INI document.
#include "ui/settings/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/read_file.h"
#include "platform/utf8_path.h"

namespace {

// A fixed set of characters, independent of the locale; the bytes of UTF-8 text can be compared
// without a cast.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string trim(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && is_space(s[begin])) ++begin;
  while (end > begin && is_space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

}  // namespace

bool IniFile::load(const std::filesystem::path& path) {
  // Cleared before reading, so a failed load leaves no values from an earlier one.
  sections.clear();
  std::string text;
  std::string reason;
  const ReadResult result = read_whole_file(path, kIniFileMaxSize, text, reason);
  if (result == ReadResult::missing) {
    source = Source::missing;
    return false;
  }
  // An empty file counts as read: it gives no sections, and save may write to it later.
  if (result == ReadResult::ok || result == ReadResult::empty) {
    source = Source::read;
    parse(text);
    return true;
  }
  // This state makes save refuse, so defaults cannot replace a file that exists but could not be
  // read.
  source = Source::kept;
  std::fprintf(stderr, "warning: cannot read %s (%s); using default settings and leaving the file as it is\n",
               utf8_of(path).c_str(), reason.c_str());
  return false;
}

void IniFile::parse(const std::string& text) {
  sections.clear();
  std::string current;
  size_t pos = 0;
  // The last line needs no line break: nl becomes text.size() and pos then passes the end. After a
  // final break, one empty line is looked at and skipped.
  while (pos <= text.size()) {
    size_t nl = text.find('\n', pos);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(pos, nl - pos);
    pos = nl + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      current = trim(line.substr(1, line.size() - 2));
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(line.substr(0, eq));
    if (key.empty()) continue;
    // Only the first '=' splits, so "a=b=c" stores "b=c" under "a". A repeated key keeps its last
    // value, and keys before any header go under the empty section name.
    sections[current][key] = trim(line.substr(eq + 1));
  }
}

int32_t IniFile::get_int(const std::string& section, const std::string& key, int32_t fallback) const {
  const auto s = sections.find(section);
  if (s == sections.end()) return fallback;
  const auto k = s->second.find(key);
  if (k == s->second.end()) return fallback;
  const char* begin = k->second.c_str();
  char* end = nullptr;
  errno = 0;
  // Base 0 takes the base from the prefix: "0x10" gives 16 and "010" gives 8.
  const long long value = std::strtoll(begin, &end, 0);
  // Anything left over, an embedded NUL byte included, makes the value invalid.
  if (end == begin || errno == ERANGE || end != begin + k->second.size()) return fallback;
  // Values that fit long long but not int32_t give the fallback instead of being cut short.
  if (value < INT32_MIN || value > INT32_MAX) return fallback;
  return static_cast<int32_t>(value);
}

void IniFile::set_int(const std::string& section, const std::string& key, int32_t value) {
  sections[section][key] = std::to_string(value);
}

std::string IniFile::serialize() const {
  std::string out;
  bool first = true;
  for (const auto& [name, keys] : sections) {
    if (!first) out += "\r\n";
    first = false;
    // Keys of the unnamed section are written without a header, the form parse reads back into
    // that section.
    if (!name.empty()) out += "[" + name + "]\r\n";
    for (const auto& [key, value] : keys) out += key + "=" + value + "\r\n";
  }
  return out;
}

// Carries over only what differs between before and after; other values here stay. If before has
// a=1, b=2 and after has a=5, b=2, then a becomes 5 while b keeps whatever this document holds.
void IniFile::apply_changes(const IniFile& before, const IniFile& after) {
  for (const auto& [name, keys] : after.sections) {
    const auto old_section = before.sections.find(name);
    for (const auto& [key, value] : keys) {
      if (old_section != before.sections.end()) {
        const auto old_value = old_section->second.find(key);
        if (old_value != old_section->second.end() && old_value->second == value) continue;
      }
      sections[name][key] = value;
    }
  }
  for (const auto& [name, keys] : before.sections) {
    const auto new_section = after.sections.find(name);
    for (const auto& [key, value] : keys) {
      // Only keys missing from after are removed; changed ones were handled by the first loop.
      if (new_section != after.sections.end() && new_section->second.count(key) != 0) continue;
      const auto here = sections.find(name);
      if (here != sections.end()) here->second.erase(key);
    }
  }
}

bool IniFile::save(const std::filesystem::path& path) const {
  // Holds until another load sets a different source.
  if (source == Source::kept) return false;
  std::string reason;
  return save_file_safely(path, serialize(), reason);
}
