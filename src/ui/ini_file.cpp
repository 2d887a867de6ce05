// Reading and writing the INI document.
#include "ui/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The second loop stops at begin, so an all-blank string gives an empty result and the scan cannot
// run past the front.
std::string trim(const std::string& s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && is_space(s[begin])) ++begin;
  while (end > begin && is_space(s[end - 1])) --end;
  return s.substr(begin, end - begin);
}

// Flushes the stream's data to the disk so the rename below never exposes a half-written file.
bool flush_to_disk(std::FILE* f) {
  if (std::fflush(f) != 0) return false;
#ifndef _WIN32
  if (fsync(fileno(f)) != 0) return false;
#endif
  return true;
}

}  // namespace

bool IniFile::load(const std::filesystem::path& path) {
  sections.clear();
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  parse(text);
  return true;
}

void IniFile::parse(const std::string& text) {
  sections.clear();
  std::string current;
  size_t pos = 0;
  // The <= still ends the loop, because after the last line pos is size + 1. Text that ends in a
  // newline gives one more, empty line, which is skipped.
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
    // Only the first "=" splits the line, so a=b=c stores b=c under a.
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = trim(line.substr(0, eq));
    if (key.empty()) continue;
    // A repeated key keeps its last value, and a header that appears twice continues the same
    // section. Comment lines are not stored, so a later save drops them.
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
  // strtoll sets errno only on failure, so an old ERANGE has to be cleared first.
  errno = 0;
  // Base 0 reads 0x10 as 16 and 010 as 8. An empty value leaves end at begin, and 12x leaves end
  // at the x; both give the fallback.
  const long long value = std::strtoll(begin, &end, 0);
  if (end == begin || errno == ERANGE || *end != '\0') return fallback;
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
    // The unnamed section sorts first in the map, so its keys come before any header and are read
    // back into the same section.
    if (!name.empty()) out += "[" + name + "]\r\n";
    for (const auto& [key, value] : keys) out += key + "=" + value + "\r\n";
  }
  return out;
}

bool IniFile::save(const std::filesystem::path& path) const {
  const std::string text = serialize();
  std::filesystem::path temp = path;
  temp += ".tmp";
#ifdef _WIN32
  std::FILE* f = _wfopen(temp.c_str(), L"wb");
#else
  std::FILE* f = std::fopen(temp.c_str(), "wb");
#endif
  if (f == nullptr) return false;
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // The flush here and the close below stand left of "&& ok" so that they run even after an
  // earlier failure; otherwise the file would stay open.
  ok = flush_to_disk(f) && ok;
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
#ifdef _WIN32
  // Windows refuses to replace a read-only file; Wine does not. Refuse it here too, so that a
  // settings file the user made read-only stays as it is wherever the program runs.
  const std::filesystem::file_status target = std::filesystem::status(path, ec);
  if (ok && !ec && std::filesystem::exists(target) &&
      (target.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none) {
    ok = false;
  }
  ec.clear();
#endif
  // The real file is replaced only after the temporary copy was written, flushed and closed. On a
  // failure up to and including the rename, the copy is removed and false is returned.
  if (ok) std::filesystem::rename(temp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}
