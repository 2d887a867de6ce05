// Input recording: every input byte, DIP change, reset and cheat write the board receives, with
// a mark per frame, as a compact event stream; and the byte form of a recording (with the ROM set
// identity).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/save_state.h"

struct Board;

// Layout version of a recording file; reading refuses any other.
constexpr uint16_t kRecordingVersion = 1;

// Event tags of the stream. Each is followed by its fixed operands.
enum class InputEvent : uint8_t {
  frame = 1,   // one Board::run_frame
  inputs = 2,  // p1, p2, system
  dips = 3,    // dip_a, dip_b
  reset = 4,   // Board::reset
  poke = 5,    // address (2 bytes), value, mask
  check = 6,   // frame count (8), picture CRC (4), sound CRC (4), RAM CRC (4): verified on replay
};

// The stream the board appends to while Board::input_log points here.
struct InputLog {
  std::vector<uint8_t> events;
  uint32_t frames = 0;

  // The board calls these as it receives each thing.
  void note_inputs(uint8_t p1, uint8_t p2, uint8_t system);
  void note_dips(uint8_t a, uint8_t b);
  void note_reset();
  void note_poke(uint16_t address, uint8_t value, uint8_t mask);
  void note_frame();
  // Adds a check of the board as it is now (replay stops with an error when it differs).
  void note_check(const Board& board);
};

// The checks a replay compares: frame count and CRC-32s of the picture, the frame's samples (0 when
// the host muted the output, and then not compared) and RAM.
struct BoardCheck {
  uint64_t frame = 0;
  uint32_t picture = 0;
  uint32_t sound = 0;
  uint32_t ram = 0;
  bool operator==(const BoardCheck&) const = default;
};
BoardCheck board_check(const Board& board);

// A recording: the set it was made on, where it starts (power-on, or an embedded state) and the
// event stream.
struct Recording {
  RomSetIdentity rom_set;
  std::vector<uint8_t> start_state;  // empty: the board as the ROM set loaded it (power-on)
  InputLog log;
};

// Encodes a recording as the bytes of its file (header, then the compressed state and events).
bool encode_recording(const Recording& recording, std::vector<uint8_t>& file_bytes, std::string& error);
// Decodes a recording file's whole content and checks every event; false with a one-line message
// when damaged.
bool parse_recording(std::span<const uint8_t> bytes, Recording& recording, std::string& error);

// One event of a recording, as the replay applies it.
struct ReplayEvent {
  InputEvent tag = InputEvent::frame;
  const uint8_t* operands = nullptr;  // its fixed operands, inside the recording's events
};

// Plays a recording back event by event.
struct ReplayCursor {
  std::size_t position = 0;
  uint32_t frames_done = 0;
  uint32_t checks_passed = 0;

  // Starts the replay: loads the start state when there is one. False with a message when the
  // recording belongs to another ROM set or its state does not load.
  bool start(Board& board, const Recording& recording, const RomSetIdentity& running_set, std::string& error);
  // The next event of the frame being replayed: false at the end of the recording, or when a
  // frame has run (after_frame) and the next event belongs to the following frame (the checks
  // right after a frame mark still belong to it).
  bool next(const Recording& recording, bool after_frame, ReplayEvent& event);
  // Compares a check event with the board; false with a one-line message when they differ.
  bool verify(const ReplayEvent& check, const Board& board, std::string& error);
  // True when every event has been played.
  bool finished(const Recording& recording) const { return position >= recording.log.events.size(); }
};
