// English versions of the user interface's Korean texts, shown when no font with Hangul is
// available: menus, dialogs and the key window stay readable with the built-in Latin font.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MenuEntry;

// The text with every known Korean phrase replaced by its English version, any other Hangul
// syllable romanised, the arrows of pad hat bindings spelled out ("Up", "Down", "Left",
// "Right") and any remaining character above U+00FF shown as '?'. Characters up to U+00FF
// (ASCII, Latin-1, tabs and line breaks) are kept as they are. When romanized is given, it is
// set to whether some Hangul had no English phrase.
std::string english_fallback(std::string_view utf8, bool* romanized = nullptr);

// The romanisation of one Hangul syllable (U+AC00-U+D7A3), e.g. U+D55C gives "han"; empty for
// any other code point.
std::string romanize_hangul_syllable(char32_t syllable);

// Replaces the label of every entry of a menu tree (recursively) by its English fallback.
void use_english_fallback_labels(std::vector<MenuEntry>& entries);
