// What the front end hands the core as content, looked at before anything is loaded: the archive
// it names (also when it names a member inside one), which releases it holds, and, when it is no
// ROM set, what is wrong with it and what to give instead, in the front end's language.
#pragma once

#include <filesystem>
#include <string>

#include "game/game_options.h"

// The archive a content path names: the path itself, or ARCHIVE.zip of "ARCHIVE.zip#MEMBER" (a
// member chosen in the front end's archive browser) when that archive exists.
std::filesystem::path content_archive(const std::string& utf8_path);

// The releases an archive holds (by their first program member).
struct ContentReleases {
  bool new_release = false;
  bool old_release = false;
};

// A message in both languages.
struct CoreText {
  std::string korean;
  std::string english;
  const std::string& in(bool korean_wanted) const { return korean_wanted ? korean : english; }
};

// Looks at the archive: true with the releases it holds, or false with the one message that says
// what is wrong and what to load instead.
bool check_content(const std::filesystem::path& archive, ContentReleases& releases, CoreText& problem);
// The message for a set the loader refused after the check (a member missing, of the wrong size
// or damaged); detail is the loader's line.
CoreText unusable_set_text(const std::filesystem::path& archive, const std::string& detail);
// The message for content that names nothing.
CoreText no_content_text();
