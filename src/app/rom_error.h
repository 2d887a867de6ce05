// The ROM error report: the one place that tells the user a ROM set could not be used.
#pragma once

#include <filesystem>
#include <string>

struct FrontEndHooks;

enum class RomError { not_found, load_failed };

// The full report text in UTF-8: heading, ROM path, the detail when not empty, and the hint.
std::string rom_error_text(const std::filesystem::path& rom_path, const std::string& detail, RomError kind);

// Writes the report to standard error and, when the front end offers a dialog, shows it there too.
void show_rom_error(const std::filesystem::path& rom_path, const std::string& detail, RomError kind,
                    const FrontEndHooks* hooks);
