// The file forms of save states and input recordings: the board's byte forms written with the
// atomic writer and read with the bounded reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "session/input_log.h"

// Writes a state buffer as a state file (compressed), replacing the old file only once the new
// one is complete; false with a one-line message.
bool write_state_file(const std::filesystem::path& path, std::span<const uint8_t> state, std::string& error);
// Reads a state file into a state buffer (not checked against a board: load_state does that).
bool read_state_file(const std::filesystem::path& path, std::vector<uint8_t>& state, std::string& error);

// Writes a recording file, replacing the old file only once the new one is complete.
bool write_recording(const std::filesystem::path& path, const Recording& recording, std::string& error);
// Reads a recording file and checks every event; false with a one-line message when damaged.
bool read_recording(const std::filesystem::path& path, Recording& recording, std::string& error);
