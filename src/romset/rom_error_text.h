// The text every host shows when a ROM set cannot be used.
#pragma once

#include <filesystem>
#include <string>

enum class RomError { not_found, load_failed };

// The full report text in UTF-8: heading, ROM path, the detail when not empty, and the hint
// (to put the sets into the roms folder, or into named_folder when the player named one).
std::string rom_error_text(const std::filesystem::path& rom_path, const std::string& detail, RomError kind,
                           const std::filesystem::path& named_folder = {});
