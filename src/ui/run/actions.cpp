// Pause, sound, fullscreen, renderer, reset and screenshots.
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
#include "ui/run/status.h"
#include "game/cheats.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/commands.h"
#include "ui/presentation/picture.h"
#include "ui/presentation/png_writer.h"

namespace {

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

void toggle_pause(App& app) {
  app.paused = !app.paused;
  // What was queued before the pause has played out or is stale: start again from a primed queue.
  if (!app.paused) app.host->clear_audio();
  app.notices.set_lasting(app.paused ? kNoticePaused : "");
  update_window_title(app);
  refresh_menu_checks(app);
}

void toggle_sound(App& app) {
  app.settings.sound_enabled = !app.settings.sound_enabled;
  if (app.session != nullptr) app.session->set_host_mute(!app.settings.sound_enabled);
  app.host->clear_audio();
  app.settings.save();
  show_notice(app, app.settings.sound_enabled ? kNoticeSoundOn : kNoticeSoundOff);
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

void save_screenshot(App& app) {
  auto picture = std::make_unique<Picture>();
  if (app.session != nullptr) extract_picture(app.session->board().frame_buffer, *picture);
  const std::tm local = local_time_of(std::time(nullptr));
  std::filesystem::path written;
  std::string error;
  const std::filesystem::path folder =
      app.screenshots_folder.empty() ? app.exe_dir / "screenshots" : app.screenshots_folder;
  if (!write_screenshot(folder, release_file_stem(app.loaded_release), local, *picture, written, error)) {
    show_error(app, "Screenshot", error);
    return;
  }
  app.screenshot_message_until = monotonic_now_ns() + 1'200'000'000;
  show_notice(app, kNoticeScreenshotSaved + written.filename().string());
  update_window_title(app);
}
