/*
 * Keeps the timed notices packed at the front of a fixed array, oldest first, and derives from
 * their end times what to draw and when to redraw. Posting and listing first drop what has
 * expired, while the query for the next change only reads the board. Callers pass the time in, so
 * these calls must share one clock.
 */
#include "ui/overlay/notices.h"

#include <algorithm>
#include <climits>

void NoticeBoard::post(std::string_view text, int64_t now_ns) {
  if (text.empty()) return;
  expire(now_ns);
  // Expiry ran first, so repeating a notice that is already gone appends it as new.
  if (timed_count > 0 && timed[static_cast<size_t>(timed_count - 1)].text == text) {
    timed[static_cast<size_t>(timed_count - 1)].until_ns = now_ns + kNoticeShowNs;
    return;
  }
  // The rotation puts the oldest in the last place, where the new text overwrites it.
  if (timed_count == kMaxTimed) {
    std::rotate(timed.begin(), timed.begin() + 1, timed.end());
    --timed_count;
  }
  Notice& n = timed[static_cast<size_t>(timed_count++)];
  n.text.assign(text);
  n.until_ns = now_ns + kNoticeShowNs;
}

void NoticeBoard::set_lasting(std::string_view text) { lasting.assign(text); }

void NoticeBoard::expire(int64_t now_ns) {
  int kept = 0;
  for (int i = 0; i < timed_count; ++i) {
    if (timed[static_cast<size_t>(i)].until_ns > now_ns) {
      // Swapping keeps the order of the survivors and leaves the dropped strings in the array for
      // reuse.
      if (kept != i) std::swap(timed[static_cast<size_t>(kept)], timed[static_cast<size_t>(i)]);
      ++kept;
    }
  }
  timed_count = kept;
}

void NoticeBoard::clear() {
  lasting.clear();
  timed_count = 0;
}

int notices_shown(NoticeBoard& board, int64_t now_ns, std::array<ShownNotice, NoticeBoard::kMaxTimed + 1>& out) {
  board.expire(now_ns);
  int count = 0;
  // The entries point into the board, so they hold only until it changes.
  if (!board.lasting.empty()) out[static_cast<size_t>(count++)] = {&board.lasting, 1.0f};
  for (int i = 0; i < board.timed_count; ++i) {
    const Notice& n = board.timed[static_cast<size_t>(i)];
    const int64_t left = n.until_ns - now_ns;
    // With 100 ms left of the 400 ms fade the opacity is 0.25; after expire, left is above zero.
    const float opacity = left >= kNoticeFadeNs ? 1.0f : static_cast<float>(left) / static_cast<float>(kNoticeFadeNs);
    out[static_cast<size_t>(count++)] = {&n.text, opacity};
  }
  return count;
}

int64_t notices_next_change(const NoticeBoard& board, int64_t now_ns) {
  int64_t next = INT64_MAX;
  for (int i = 0; i < board.timed_count; ++i) {
    const Notice& n = board.timed[static_cast<size_t>(i)];
    const int64_t fade_start = n.until_ns - kNoticeFadeNs;
    // While fading the notice changes with every frame; before that, when its fade begins.
    next = std::min(next, now_ns >= fade_start ? now_ns : fade_start);
    next = std::min(next, n.until_ns);
  }
  return next;
}
