// The settings file's INI dialect: sections of key = value lines, comments and blank lines.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

struct IniFile {
  // Section name -> key -> value text, both ordered byte-wise; "" holds keys before any header.
  std::map<std::string, std::map<std::string, std::string>> sections;

  // Replaces the document with the parsed file; false (and an empty document) when it cannot be opened.
  bool load(const std::filesystem::path& path);
  // Parses text (lines split at "\n", one trailing "\r" removed) into the document, replacing it.
  void parse(const std::string& text);
  // The integer value (automatic base, whole text must be a number in 32-bit range), or fallback.
  int32_t get_int(const std::string& section, const std::string& key, int32_t fallback) const;
  // Stores the decimal text of value, creating the section and key when missing.
  void set_int(const std::string& section, const std::string& key, int32_t value);
  // The whole document as written to disk, with "\r\n" line ends.
  std::string serialize() const;
  // Writes the document to a temporary file beside path and renames it over path; true on success.
  bool save(const std::filesystem::path& path) const;
};
