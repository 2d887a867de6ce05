// The two releases of the game's ROM set and the names the program gives them.
#pragma once

#include <cstdint>

// The new release ("vtrndk") or the old one ("vtrnkod").
enum class Release : uint8_t { New, Old };

// The set name shown in the banner: "Korean Japan New Ver." or "Korean Japan Old Ver.".
constexpr const char* release_set_name(Release release) {
  return release == Release::Old ? "Korean Japan Old Ver." : "Korean Japan New Ver.";
}

// The archive file name: "vtrndk.zip" or "vtrnkod.zip".
constexpr const char* release_archive_name(Release release) {
  return release == Release::Old ? "vtrnkod.zip" : "vtrndk.zip";
}

// The file stem of the release's own files (states, screenshots): "vtrndk" or "vtrnkod".
constexpr const char* release_file_stem(Release release) {
  return release == Release::Old ? "vtrnkod" : "vtrndk";
}

// The word of the window title: "New" or "Old".
constexpr const char* release_title_word(Release release) {
  return release == Release::Old ? "Old" : "New";
}

// The other release.
constexpr Release other_release(Release release) {
  return release == Release::Old ? Release::New : Release::Old;
}

// The byte state and recording files store for a release (0 new, 1 old).
constexpr uint8_t release_byte(Release release) { return static_cast<uint8_t>(release); }

// The release of a stored byte. Bytes other than 0 and 1 keep their value, so that they match
// neither release when compared.
constexpr Release release_of_byte(uint8_t byte) { return static_cast<Release>(byte); }
