// Pause, sound, fullscreen, renderer, reset, the per-frame step, notices and screenshots.
#include "ui/run/actions.h"

#include <cstdio>
#include <ctime>
#include <memory>
#include <span>

#include "board/board.h"
#include "platform/clock.h"
#include "platform/local_time.h"
#include "session/session.h"
#include "ui/run/app_state.h"
#include "ui/run/board_truth.h"
#include "game/cheats.h"
#include "game/set_loading.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/commands.h"
#include "ui/presentation/picture.h"
#include "ui/playback/playback.h"
#include "ui/presentation/png_writer.h"
#include "ui/run/window_title.h"

namespace {

constexpr int64_t kStatusNoticeNs = 2'000'000'000;

// Sets the fullscreen flag and re-creates the output; on failure restores the previous mode.
void set_fullscreen(App& app, bool fullscreen) {
  app.settings.fullscreen = fullscreen;
  if (!app.host->recreate_video()) {
    app.settings.fullscreen = !fullscreen;
    app.host->recreate_video();
  }
  app.settings.save();
  refresh_menu_checks(app);
}

}  // namespace

std::string current_window_title(const App& app) {
  const int64_t now = monotonic_now_ns();
  std::string title = window_title_text(app.loaded_release, app.paused, now, app.screenshot_message_until);
  if (app.focus_held && !app.paused) title += std::string(" [") + kNoticeFocusPaused + "]";
  return title + playback_title_suffix(app, now);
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

void toggle_pause(App& app) {
  app.paused = !app.paused;
  // What was queued before the pause has played out or is stale: start again from a primed queue.
  if (!app.paused) app.host->clear_audio();
  app.notices.set_lasting(app.paused ? kNoticePaused : app.focus_held ? kNoticeFocusPaused : "");
  update_window_title(app);
  refresh_menu_checks(app);
}

void quit_by_escape(App& app) {
  constexpr int64_t kSecondEscapeNs = 1'000'000'000;
  const int64_t now = monotonic_now_ns();
  const bool recording = app.session != nullptr && app.session->recording();
  if (recording && (app.escape_at == 0 || now - app.escape_at > kSecondEscapeNs)) {
    app.escape_at = now;
    show_notice(app, kNoticeEscapeAgain, NoticeKind::status);
    return;
  }
  app.running = false;
}

void set_focus_hold(App& app, bool held) {
  if (app.focus_held == held) return;
  app.focus_held = held;
  app.notices.set_lasting(app.paused ? kNoticePaused : app.focus_held ? kNoticeFocusPaused : "");
  update_window_title(app);
}

void toggle_sound(App& app) {
  app.settings.sound_enabled = !app.settings.sound_enabled;
  if (app.session != nullptr) app.session->set_host_mute(!app.settings.sound_enabled);
  app.host->clear_audio();
  app.settings.save();
  show_notice(app, app.settings.sound_enabled ? kNoticeSoundOn : kNoticeSoundOff);
  app.host->sound_switched(app.settings.sound_enabled);
  refresh_menu_checks(app);
}

void toggle_fullscreen(App& app) { set_fullscreen(app, !app.settings.fullscreen); }

void leave_fullscreen(App& app) { set_fullscreen(app, false); }

void switch_renderer(App& app, Renderer renderer) {
  if (renderer == app.settings.renderer) return;
  const Renderer old_renderer = app.settings.renderer;
  app.settings.renderer = renderer;
  if (!app.host->recreate_video()) {
    app.settings.renderer = old_renderer;
    app.host->recreate_video();
    show_error(app, "Renderer", "Failed to switch renderer.");
  }
  show_notice(app, app.settings.renderer == Renderer::OpenGL ? kNoticeRendererOpenGL : kNoticeRendererSoftware);
  app.settings.save();
  refresh_menu_checks(app);
}

void front_end_reset(App& app) {
  if (app.session == nullptr || refused_while_replaying(app, cmd::kReset)) return;
  app.session->reset();
  app.host->clear_audio();
  apply_dips_and_cheats(app.settings, *app.session);
  show_notice(app, kNoticeReset);
}

void emulate_frame(App& app, FrameMode mode) {
  Session& session = *app.session;
  CheatWrites cheats;
  const std::size_t cheat_count = app.settings.cheats_enabled ? cheat_writes(app.settings, cheats) : 0;
  const FrameInput input{app.inputs.p1, app.inputs.p2, app.inputs.system,
                         std::span<const WorkRamWrite>(cheats.data(), cheat_count)};
  const bool replaying = session.replaying();
  const FrameOutput step = session.step(input, mode);
  if (replaying && step.result != StepResult::ran) {
    report_replay_end(app, step);
    return;
  }
  if (replaying) follow_board_dips(app, DipsKept::this_run);  // the recorded DIP changes show in the menu
  if (mode == FrameMode::normal && app.settings.sound_enabled) app.host->queue_audio();
}

void save_screenshot(App& app) {
  auto picture = std::make_unique<Picture>();
  if (app.board != nullptr) extract_picture(app.board->frame_buffer, *picture);
  const std::tm local = local_time_of(std::time(nullptr));
  std::filesystem::path written;
  std::string error;
  const std::filesystem::path folder =
      app.screenshots_folder.empty() ? app.exe_dir / "screenshots" : app.screenshots_folder;
  if (!write_screenshot(folder, loaded_set_name(app), local, *picture, written, error)) {
    show_error(app, "Screenshot", error);
    return;
  }
  app.screenshot_message_until = monotonic_now_ns() + 1'200'000'000;
  show_notice(app, kNoticeScreenshotSaved + written.filename().string());
  update_window_title(app);
}
