// Headless run: a fixed number of frames with a state report, no window, sound or settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iosfwd>

struct Board;
struct Recording;
class RecordingFile;
class Session;
class Debugger;

// Writes the report line of one frame: frame number, CPU program counters, bank, video and
// video-RAM latches, and the number of samples the frame produced.
void write_report_line(std::ostream& out, int32_t frame, const Board& board);
// The same line from its values (a frame confirmed over the network, reported after the board
// has moved on).
void write_report_values(std::ostream& out, int32_t frame, uint16_t main_pc, uint16_t sound_pc, uint8_t bank,
                         uint8_t video, uint8_t vram, std::size_t samples);

// Writes the hash line of one frame: the CRC-32 of its 256 x 224 picture (XRGB8888, each pixel a
// little-endian 32-bit word) and of its samples (16-bit little-endian mono).
void write_hash_line(std::ostream& out, int32_t frame, const Board& board);

// Runs frames frames, reporting after frame 1, every 60th frame and the last, and with hashes a
// hash line after every frame; returns exit code 0. With debugger, what the program printed on
// the debug print port goes to err after each frame. With record, the frames are recorded into its
// file (written every few seconds and at the end; a failed write is reported on err and makes the
// exit code 1).
int run_headless(Session& session, int32_t frames, std::ostream& out, RecordingFile* record = nullptr,
                 std::ostream* err = nullptr, bool hashes = false, Debugger* debugger = nullptr);

// Replays a recording for up to frames frames (its own length when shorter), with the same report
// lines (and hash lines), then one line saying how many frames ran and how many recorded checks matched. Returns 0,
// or 1 with a message on err when the recording does not fit this ROM set or differs from it.
// With record, the frames replayed are recorded again into its file (a recording cut to frames).
int run_headless_replay(Session& session, Recording recording, int32_t frames, std::ostream& out,
                        std::ostream& err, RecordingFile* record = nullptr, bool hashes = false);

// Writes the session's state (without the picture) as a state file at path and a line with its
// size and CRC-32 on out; false with a message on err when the file cannot be written.
bool write_final_state(const Session& session, const std::filesystem::path& path, std::ostream& out,
                       std::ostream& err);
