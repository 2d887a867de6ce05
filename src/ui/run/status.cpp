// The window title, the notices and the error boxes.
#include "ui/run/status.h"

#include <cstdio>

#include "game/set_loading.h"
#include "platform/clock.h"
#include "session/session.h"
#include "ui/run/play_state.h"
#include "ui/run/host.h"
#include "ui/run/window_title.h"

namespace {

// How long a status or failure notice stays in the title.
constexpr int64_t kStatusNoticeNs = 2'000'000'000;

// The title's status words: fast-forward, rewind, recording, replay and the notice.
std::string playback_title_suffix(const Play& play, int64_t now_ns) {
  const PlaybackState& p = play.playback;
  std::string s;
  if (play.session != nullptr && play.session->recording()) s += " [REC]";
  if (play.session != nullptr && play.session->replaying()) s += " [REPLAY]";
  // Rewinding hides the fast-forward word even while fast_forward_on is set. Recording with
  // fast-forward on gives " [REC] [FAST]".
  if (p.rewinding) s += " [REWIND]";
  else if (p.fast_forward_held || p.fast_forward_on) s += " [FAST]";
  if (now_ns < p.notice_until) s += " [" + p.notice + "]";
  return s;
}

}  // namespace

std::string current_window_title(const Play& play) {
  // The clock is read once, so the screenshot and notice deadlines are judged at the same instant.
  const int64_t now = monotonic_now_ns();
  std::string title = window_title_text(play.loaded_release, play.paused, now, play.screenshot_message_until);
  // While the player's own pause is on, " [PAUSE]" already stands in the title and the focus words
  // are left out.
  if (play.focus_held && !play.paused) title += std::string(" [") + kNoticeFocusPaused + "]";
  return title + playback_title_suffix(play, now);
}

void update_window_title(Play& play) { play.host->set_title(current_window_title(play)); }

void refresh_window_title(Play& play) {
  const std::string title = current_window_title(play);
  // The frame step calls this every time; comparing with the last text spares the host a call when
  // nothing changed.
  if (title == play.playback.last_title) return;
  play.playback.last_title = title;
  update_window_title(play);
}

void show_notice(Play& play, std::string_view text, NoticeKind kind) {
  const int64_t now = monotonic_now_ns();
  play.notices.post(text, now);
  // Brief notices end here and leave any status notice already in the title untouched.
  if (kind == NoticeKind::brief) return;
  // Copied into a string because the title is rebuilt from it after text, a view, may be gone.
  play.playback.notice = std::string(text);
  play.playback.notice_until = now + kStatusNoticeNs;
  if (kind == NoticeKind::failure) std::fprintf(stderr, "%s\n", play.playback.notice.c_str());
  refresh_window_title(play);
}

void show_error(Play& play, const std::string& caption, const std::string& text) {
  play.host->show_message(caption, text, MessageStyle::Error);
}

void show_set_failure(Play& play, const SetFailure& failure) {
  std::fprintf(stderr, "%s\n", failure.log_line.c_str());
  show_error(play, failure.caption, failure.text);
}
