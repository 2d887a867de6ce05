// The window title, the notices and the error boxes.
#include "ui/run/status.h"

#include <cstdio>

#include "game/set_loading.h"
#include "platform/clock.h"
#include "session/session.h"
#include "ui/run/app_state.h"
#include "ui/run/host.h"
#include "ui/run/window_title.h"

namespace {

constexpr int64_t kStatusNoticeNs = 2'000'000'000;

// The title's status words: fast-forward, rewind, recording, replay and the notice.
std::string playback_title_suffix(const App& app, int64_t now_ns) {
  const PlaybackState& p = app.playback;
  std::string s;
  if (app.session != nullptr && app.session->recording()) s += " [REC]";
  if (app.session != nullptr && app.session->replaying()) s += " [REPLAY]";
  if (p.rewinding) s += " [REWIND]";
  else if (p.fast_forward_held || p.fast_forward_on) s += " [FAST]";
  if (now_ns < p.notice_until) s += " [" + p.notice + "]";
  return s;
}

}  // namespace

std::string current_window_title(const App& app) {
  const int64_t now = monotonic_now_ns();
  return window_title_text(app.loaded_release, app.paused, now, app.screenshot_message_until) +
         playback_title_suffix(app, now);
}

void update_window_title(App& app) { app.host->set_title(current_window_title(app)); }

void refresh_window_title(App& app) {
  const std::string title = current_window_title(app);
  if (title == app.playback.last_title) return;
  app.playback.last_title = title;
  update_window_title(app);
}

void show_notice(App& app, std::string_view text, NoticeKind kind) {
  const int64_t now = monotonic_now_ns();
  app.notices.post(text, now);
  if (kind == NoticeKind::brief) return;
  app.playback.notice = std::string(text);
  app.playback.notice_until = now + kStatusNoticeNs;
  if (kind == NoticeKind::failure) std::fprintf(stderr, "%s\n", app.playback.notice.c_str());
  refresh_window_title(app);
}

void show_error(App& app, const std::string& caption, const std::string& text) {
  app.host->show_message(caption, text, MessageStyle::Error);
}

void show_set_failure(App& app, const SetFailure& failure) {
  std::fprintf(stderr, "%s\n", failure.log_line.c_str());
  show_error(app, failure.caption, failure.text);
}
