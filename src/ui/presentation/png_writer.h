// A minimal PNG encoder (truecolour, one IDAT chunk) and the screenshot file naming.
#pragma once

#include <ctime>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/presentation/picture.h"

// Encodes the picture as a 256 x 224 RGB PNG; false with "PNG compression failed" when zlib fails.
bool encode_png(const Picture& picture, std::vector<uint8_t>& png, std::string& error);

// "prefix_YYYYMMDD_HHMMSS.png", or with "_NNN" before ".png" when counter is 1-999.
std::string screenshot_file_name(const std::string& prefix, const std::tm& local_time, int counter);

// Writes the picture into folder (created with its parents) under the first free screenshot name;
// never replaces an existing file. False with one of the user messages in error.
bool write_screenshot(const std::filesystem::path& folder, const std::string& prefix, const std::tm& local_time,
                      const Picture& picture, std::filesystem::path& written, std::string& error);
