// Headless run: a fixed number of frames with a state report, no window, sound or settings.
#pragma once

#include <cstdint>
#include <iosfwd>

struct Board;

// Writes the report line of one frame: frame number, CPU program counters, bank, video and
// video-RAM latches, and the number of samples the frame produced.
void write_report_line(std::ostream& out, int32_t frame, const Board& board);

// Runs frames frames, reporting after frame 1, every 60th frame and the last; returns exit code 0.
int run_headless(Board& board, int32_t frames, std::ostream& out);
