// Pause, sound, fullscreen, reset, the per-frame step and screenshots.
#include "frontend/actions.h"

#include <SDL.h>

#include <ctime>
#include <memory>

#include "board/board.h"
#include "frontend/app_state.h"
#include "frontend/audio_output.h"
#include "frontend/dialog.h"
#include "frontend/menu_hooks.h"
#include "frontend/pacing.h"
#include "frontend/playback.h"
#include "frontend/png_writer.h"
#include "frontend/video.h"
#include "frontend/window_title.h"
#include "platform/local_time.h"
#include "session/session.h"
#include "ui/board_truth.h"
#include "ui/cheats.h"
#include "ui/menu_ids.h"

// Carries out the player's requests by changing the shared App record and then bringing what
// mirrors it back in step: the session, the audio queue, notices, the window title, menu check
// marks and the settings file. The title is computed from App and the clock, so an action that
// changes the pause or screenshot state updates it afterwards. Audio queued under the old state is
// dropped rather than played into the new one.
std::string current_window_title(const App& app) {
  const int64_t now = monotonic_now_ns();
  return window_title_text(app.loaded_release, app.paused, now, app.screenshot_message_until) +
         playback_title_suffix(app, now);
}

void post_notice(App& app, std::string_view text) { app.notices.post(text, monotonic_now_ns()); }

void update_window_title(App& app) {
  if (app.sdl_window != nullptr) SDL_SetWindowTitle(app.sdl_window, current_window_title(app).c_str());
}

void toggle_pause(App& app) {
  // Flipped first, because the title and the check marks below are derived from the new value.
  app.paused = !app.paused;
  // What was queued before the pause has played out or is stale: start again from a primed queue.
  if (!app.paused) drop_queued_audio(app);
  app.notices.set_lasting(app.paused ? kNoticePaused : "");
  update_window_title(app);
  refresh_menu_checks(app);
}

void toggle_sound(App& app) {
  app.settings.sound_enabled = !app.settings.sound_enabled;
  if (app.session != nullptr) app.session->set_host_mute(!app.settings.sound_enabled);
  // Dropped in both directions: samples queued before muting would otherwise still be heard until
  // the queue ran out.
  drop_queued_audio(app);
  app.settings.save();
  post_notice(app, app.settings.sound_enabled ? kNoticeSoundOn : kNoticeSoundOff);
  refresh_menu_checks(app);
}

namespace {

// Sets the fullscreen flag and re-creates the output; on failure restores the previous mode.
void set_fullscreen(App& app, bool fullscreen) {
  // Set before init_video, which builds the output from the settings. Going back with !fullscreen
  // relies on this call having changed the mode.
  app.settings.fullscreen = fullscreen;
  if (!init_video(app)) {
    app.settings.fullscreen = !fullscreen;
    init_video(app);
  }
  // Saved after the outcome is known, so a mode that could not be created is not kept in the file.
  app.settings.save();
  refresh_menu_checks(app);
}

}  // namespace

void toggle_fullscreen(App& app) { set_fullscreen(app, !app.settings.fullscreen); }

void leave_fullscreen(App& app) { set_fullscreen(app, false); }

void front_end_reset(App& app) {
  if (app.session == nullptr || refused_while_replaying(app, cmd::kReset)) return;
  app.session->reset();
  drop_queued_audio(app);
  // Comes after the reset, so the switches and cheats go onto the board as the reset left it.
  apply_dips_and_cheats(app.settings, *app.session);
  post_notice(app, kNoticeReset);
}

void save_screenshot(App& app) {
  // Works on a copy of the last picture, which is what gets saved when there is no board to
  // extract a fresh one from.
  auto picture = std::make_unique<Picture>(app.picture);
  if (app.board != nullptr) extract_picture(app.board->frame_buffer, *picture);
  const std::tm local = local_time_of(std::time(nullptr));
  std::filesystem::path written;
  std::string error;
  const std::filesystem::path folder =
      app.screenshots_folder.empty() ? app.exe_dir / "screenshots" : app.screenshots_folder;
  if (!write_screenshot(folder, release_file_stem(app.loaded_release), local, *picture, written, error)) {
    show_error_dialog(app, "Screenshot", error);
    return;
  }
  // 1.2 seconds from now; the main loop refreshes the title once this time has passed. It must be
  // set before update_window_title, which reads it.
  app.screenshot_message_until = monotonic_now_ns() + 1'200'000'000;
  post_notice(app, kNoticeScreenshotSaved + written.filename().string());
  update_window_title(app);
}
