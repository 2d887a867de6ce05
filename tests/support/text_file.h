// Whole files read back by tests (program output, settings and state files).
#pragma once

#include <filesystem>
#include <string>

// The file's bytes as they are (empty when it cannot be read).
std::string read_text(const std::filesystem::path& path);
