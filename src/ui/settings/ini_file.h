// The settings file's INI dialect: sections of key = value lines, comments and blank lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

// The largest settings file read; a larger one is not a settings file of ours.
inline constexpr uint64_t kIniFileMaxSize = 1u << 20;

struct IniFile {
  // Section name -> key -> value text, both ordered byte-wise; "" holds keys before any header.
  std::map<std::string, std::map<std::string, std::string>> sections;
  // What the last load found: the file read, no file, or a file that is there but was not read
  // (no permission, a folder or FIFO, too large). Such a file is never written over.
  enum class Source { not_loaded, read, missing, kept } source = Source::not_loaded;

  // Replaces the document with the parsed file; false (and an empty document) when it cannot be
  // read. Only a regular file of at most kIniFileMaxSize bytes is read, never waiting on anything
  // else; a file that is there but cannot be read is reported once on standard error.
  bool load(const std::filesystem::path& path);
  // Parses text (lines split at "\n", one trailing "\r" removed) into the document, replacing it.
  void parse(const std::string& text);
  // The integer value (automatic base, whole text must be a number in 32-bit range), or fallback.
  int32_t get_int(const std::string& section, const std::string& key, int32_t fallback) const;
  // Stores the decimal text of value, creating the section and key when missing.
  void set_int(const std::string& section, const std::string& key, int32_t value);
  // Applies to this document what changed from before to after: keys added or given another
  // value are set, keys removed are removed; every other key keeps this document's value.
  void apply_changes(const IniFile& before, const IniFile& after);
  // The whole document as written to disk, with "\r\n" line ends.
  std::string serialize() const;
  // Writes the document to a fresh temporary file beside path and puts it in path's place (see
  // save_file_safely); a file the last load had to keep is not touched. True when written.
  bool save(const std::filesystem::path& path) const;
};
