// Rewind ring storage and the difference coding of consecutive states.
#include "session/rewind_ring.h"

#include <algorithm>
#include <cstring>

#include "board/board.h"

namespace {

// Runs are coded as a two-byte count of equal bytes, a two-byte count of differing bytes, then
// the differing bytes XORed (so applying the same difference twice gives the state back).
constexpr std::size_t kMaxRun = 0xFFFF;

void put16(uint8_t*& out, std::size_t v) {
  out[0] = static_cast<uint8_t>(v);
  out[1] = static_cast<uint8_t>(v >> 8);
  out += 2;
}

// How many bytes from `at` on are equal in a and b (at most kMaxRun, not past size). Most of a
// state is the same from one frame to the next: whole words are compared while they match.
std::size_t equal_run(const uint8_t* a, const uint8_t* b, std::size_t at, std::size_t size) {
  const std::size_t limit = std::min(kMaxRun, size - at);
  std::size_t same = 0;
  while (same + 8 <= limit) {
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, a + at + same, 8);
    std::memcpy(&y, b + at + same, 8);
    if (x != y) break;
    same += 8;
  }
  while (same < limit && a[at + same] == b[at + same]) ++same;
  return same;
}

}  // namespace

std::size_t coded_difference_bound(std::size_t size) { return size * 3 + 8; }

std::size_t code_difference(const uint8_t* a, const uint8_t* b, std::size_t size, uint8_t* out) {
  uint8_t* const start = out;
  std::size_t i = 0;
  while (i < size) {
    const std::size_t same = equal_run(a, b, i, size);
    i += same;
    std::size_t differ = 0;
    // A single equal byte between differing ones costs less inside the literal run than a new token.
    while (i + differ < size && differ < kMaxRun &&
           (a[i + differ] != b[i + differ] ||
            (i + differ + 1 < size && a[i + differ + 1] != b[i + differ + 1] && differ + 1 < kMaxRun))) {
      ++differ;
    }
    put16(out, same);
    put16(out, differ);
    for (std::size_t k = 0; k < differ; ++k) out[k] = static_cast<uint8_t>(a[i + k] ^ b[i + k]);
    out += differ;
    i += differ;
  }
  return static_cast<std::size_t>(out - start);
}

bool apply_difference(const uint8_t* coded, std::size_t coded_size, uint8_t* state, std::size_t size) {
  std::size_t at = 0;
  std::size_t c = 0;
  while (c < coded_size) {
    if (coded_size - c < 4) return false;
    const std::size_t same = coded[c] | coded[c + 1] << 8;
    const std::size_t differ = coded[c + 2] | coded[c + 3] << 8;
    c += 4;
    if (differ > coded_size - c || same > size - at || differ > size - at - same) return false;
    at += same;
    for (std::size_t k = 0; k < differ; ++k) state[at + k] ^= coded[c + k];
    at += differ;
    c += differ;
  }
  return true;
}

void RewindRing::configure(std::size_t arena_bytes, uint32_t max_frames) {
  arena_.reset(arena_bytes != 0 ? new uint8_t[arena_bytes] : nullptr);
  arena_size_ = arena_bytes;
  entries_.assign(max_frames > 0 ? max_frames - 1 : 0, Entry{0, 0});
  const std::size_t whole = state_size(false);
  current_.reserve(whole);
  next_.reserve(whole);
  coded_.resize(coded_difference_bound(whole));
  clear();
}

void RewindRing::clear() {
  head_ = 0;
  first_ = 0;
  count_ = 0;
  coded_bytes_ = 0;
  current_.clear();
}

std::size_t RewindRing::bytes_used() const { return coded_bytes_ + current_.size(); }

void RewindRing::drop_oldest() {
  coded_bytes_ -= entries_[first_].size;
  first_ = static_cast<uint32_t>((first_ + 1) % entries_.size());
  --count_;
}

void RewindRing::push(const Board& board, const RomSetIdentity& rom_set) {
  if (!enabled()) return;
  save_state(board, rom_set, false, next_);
  if (!current_.empty() && !entries_.empty()) {
    // The newest-but-one frame is kept as what turns the new state back into it.
    const std::size_t size = code_difference(current_.data(), next_.data(), next_.size(), coded_.data());
    if (size <= arena_size_) {
      if (count_ == entries_.size()) drop_oldest();
      if (head_ + size > arena_size_) {
        // Wrap: the entries past the old head are the oldest; they go first.
        while (count_ > 0 && entries_[first_].offset >= head_) drop_oldest();
        head_ = 0;
      }
      while (count_ > 0 && entries_[first_].offset < head_ + size &&
             entries_[first_].offset + entries_[first_].size > head_) {
        drop_oldest();
      }
      std::memcpy(arena_.get() + head_, coded_.data(), size);
      const uint32_t slot = static_cast<uint32_t>((first_ + count_) % entries_.size());
      entries_[slot] = Entry{static_cast<uint32_t>(head_), static_cast<uint32_t>(size)};
      ++count_;
      coded_bytes_ += size;
      head_ += size;
    } else {
      count_ = 0;  // a difference larger than the arena: only the new state remains
      coded_bytes_ = 0;
      head_ = 0;
    }
  }
  current_.swap(next_);
}

bool RewindRing::step_back(Board& board, const RomSetIdentity& rom_set, std::string& error) {
  if (current_.empty()) return false;
  if (!load_state(board, rom_set, current_, error)) {
    clear();
    return false;
  }
  board.run_frame();
  if (count_ == 0) {
    current_.clear();
    return true;
  }
  const uint32_t newest = static_cast<uint32_t>((first_ + count_ - 1) % entries_.size());
  const Entry e = entries_[newest];
  if (!apply_difference(arena_.get() + e.offset, e.size, current_.data(), current_.size())) {
    clear();
    error = "rewind data damaged";
    return false;
  }
  --count_;
  coded_bytes_ -= e.size;
  head_ = e.offset;  // the space it held is free again
  return true;
}
