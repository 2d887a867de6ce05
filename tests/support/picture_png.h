// The game's 256 x 224 screenshots (F12) read back by tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

// The RGB bytes of a PNG file as decoded by Python's PIL, written through a scratch file in
// scratch_dir; empty when it is not a 256 x 224 RGB image.
std::vector<uint8_t> decode_picture_png(const std::filesystem::path& png, const std::filesystem::path& scratch_dir);
