// The rewind ring: the board's state before every frame, newest kept whole and each older one as
// the run-length-coded difference to its successor, in one arena of fixed size that drops the
// oldest frames as new ones arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/save_state.h"

struct Board;

struct RewindRing {
  // Sets the arena size and the most frames kept, and empties the ring. Memory is taken here,
  // once; pushing never allocates afterwards.
  void configure(std::size_t arena_bytes, uint32_t max_frames);
  // Forgets every stored frame (after a reset, a ROM switch or a loaded state).
  void clear();
  // Stores the board's state as the newest frame (call it just before each played frame).
  void push(const Board& board, const RomSetIdentity& rom_set);
  // Loads the newest stored state, runs its frame again so its picture shows (without sound
  // output or input recording), and drops it from the ring. False when the ring is empty.
  bool step_back(Board& board, const RomSetIdentity& rom_set, std::string& error);
  // Frames stored.
  uint32_t frames() const { return current_.empty() ? 0 : count_ + 1; }
  // Bytes the stored frames take (the coded differences plus the newest whole state).
  std::size_t bytes_used() const;
  // Whether configure has given it an arena.
  bool enabled() const { return arena_size_ != 0; }

 private:
  struct Entry {
    uint32_t offset;
    uint32_t size;
  };
  void drop_oldest();
  std::unique_ptr<uint8_t[]> arena_;
  std::size_t arena_size_ = 0;
  std::size_t head_ = 0;  // where the next coded difference goes
  std::vector<Entry> entries_;  // circular, oldest at first_
  uint32_t first_ = 0;
  uint32_t count_ = 0;
  std::size_t coded_bytes_ = 0;
  std::vector<uint8_t> current_;  // the newest state, whole
  std::vector<uint8_t> next_;     // scratch: the state being pushed
  std::vector<uint8_t> coded_;    // scratch: its coded difference
};

// Codes the difference a ^ b (equal sizes) as runs of equal and differing bytes into out, which
// must hold at least coded_difference_bound(size) bytes; returns the coded size.
std::size_t code_difference(const uint8_t* a, const uint8_t* b, std::size_t size, uint8_t* out);
// The most bytes code_difference can write for this size.
std::size_t coded_difference_bound(std::size_t size);
// Applies a coded difference to state in place (state ^= difference). False when the coded data
// do not fit the state's size.
bool apply_difference(const uint8_t* coded, std::size_t coded_size, uint8_t* state, std::size_t size);
