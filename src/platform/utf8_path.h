// Conversions between UTF-8 text and file system paths (native form on every platform).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The path as UTF-8 text (on Windows converted from its UTF-16 form).
std::string utf8_of(const std::filesystem::path& path);
// The path named by UTF-8 text.
std::filesystem::path path_from_utf8(std::string_view text);
