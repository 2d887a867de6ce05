// The ROM error report: the one place that tells the user a ROM set could not be used.
#pragma once

#include <filesystem>
#include <string>

#include "romset/rom_error_text.h"

struct FrontEndHooks;

// Writes the report to standard error and, when the front end offers a dialog, shows it there too.
void show_rom_error(const std::filesystem::path& rom_path, const std::string& detail, RomError kind,
                    const FrontEndHooks* hooks, const std::filesystem::path& named_folder = {});
