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
#include "ui/run/play_state.h"
#include "ui/run/board_truth.h"
#include "ui/run/status.h"
#include "game/cheats.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/commands.h"
#include "ui/presentation/picture.h"
#include "ui/presentation/png_writer.h"
#include "ui/playback/playback.h"

namespace {

// Sets the fullscreen flag and re-creates the output; on failure restores the previous mode.
void set_fullscreen(Play& play, bool fullscreen) {
  // Set before the call because recreate_video builds the output from the current settings.
  play.settings.fullscreen = fullscreen;
  if (!play.host->recreate_video()) {
    play.settings.fullscreen = !fullscreen;
    play.host->recreate_video();
  }
  // Saving waits until after the fallback, so a mode whose output could not be created is not the
  // one written.
  play.settings.save();
  refresh_menu_checks(play);
}

}  // namespace

void toggle_pause(Play& play) {
  play.paused = !play.paused;
  // What was queued before the pause has played out or is stale: start again from a primed queue.
  if (!play.paused) play.host->clear_audio();
  // The player's own pause outranks the focus hold. Resuming while another window still has the
  // focus therefore swaps the pause notice for the focus one instead of clearing it.
  play.notices.set_lasting(play.paused ? kNoticePaused : play.focus_held ? kNoticeFocusPaused : "");
  update_window_title(play);
  refresh_menu_checks(play);
}

void quit_by_escape(Play& play) {
  constexpr int64_t kSecondEscapeNs = 1'000'000'000;
  const int64_t now = monotonic_now_ns();
  const bool recording = play.session != nullptr && play.session->recording();
  // An escape_at of 0 means no Esc has asked yet. With a first Esc at 5.0 s, one at 5.8 s quits,
  // while one at 6.5 s is too late and counts as a new first press.
  if (recording && (play.escape_at == 0 || now - play.escape_at > kSecondEscapeNs)) {
    play.escape_at = now;
    show_notice(play, kNoticeEscapeAgain, NoticeKind::status);
    return;
  }
  play.running = false;
}

void set_focus_hold(Play& play, bool held) {
  // Repeated reports of the same focus state stop here, so the notice and title are set only on a
  // change.
  if (play.focus_held == held) return;
  play.focus_held = held;
  play.notices.set_lasting(play.paused ? kNoticePaused : play.focus_held ? kNoticeFocusPaused : "");
  update_window_title(play);
}

void toggle_sound(Play& play) {
  play.settings.sound_enabled = !play.settings.sound_enabled;
  if (play.session != nullptr) play.session->set_host_mute(!play.settings.sound_enabled);
  play.host->clear_audio();
  play.settings.save();
  show_notice(play, play.settings.sound_enabled ? kNoticeSoundOn : kNoticeSoundOff);
  // Comes after the flag is flipped: report_audio_problem tells the player nothing while
  // sound_enabled is false.
  play.host->sound_switched(play.settings.sound_enabled);
  refresh_menu_checks(play);
}

void toggle_fullscreen(Play& play) { set_fullscreen(play, !play.settings.fullscreen); }

void leave_fullscreen(Play& play) { set_fullscreen(play, false); }

void switch_renderer(Play& play, Renderer renderer) {
  // Choosing the active renderer again neither rebuilds the window nor saves.
  if (renderer == play.settings.renderer) return;
  const Renderer old_renderer = play.settings.renderer;
  play.settings.renderer = renderer;
  if (!play.host->recreate_video()) {
    play.settings.renderer = old_renderer;
    play.host->recreate_video();
    show_error(play, "Renderer", "Failed to switch renderer.");
  }
  // Reads the setting rather than the argument, so after a failed switch the notice names the
  // restored renderer.
  show_notice(play, play.settings.renderer == Renderer::OpenGL ? kNoticeRendererOpenGL : kNoticeRendererSoftware);
  play.settings.save();
  refresh_menu_checks(play);
}

void front_end_reset(Play& play) {
  if (play.session == nullptr || refused_while_replaying(play, cmd::kReset)) return;
  play.session->reset();
  play.host->clear_audio();
  // Follows the reset so that the switches and cheats reach the restarted board.
  apply_dips_and_cheats(play.settings, *play.session);
  show_notice(play, kNoticeReset);
}

void save_screenshot(Play& play) {
  auto picture = std::make_unique<Picture>();
  if (play.session != nullptr) extract_picture(play.session->board().frame_buffer, *picture);
  const std::tm local = local_time_of(std::time(nullptr));
  std::filesystem::path written;
  std::string error;
  const std::filesystem::path folder =
      play.screenshots_folder.empty() ? play.exe_dir / "screenshots" : play.screenshots_folder;
  if (!write_screenshot(folder, loaded_set_name(play), local, *picture, written, error)) {
    show_error(play, "Screenshot", error);
    return;
  }
  play.screenshot_message_until = monotonic_now_ns() + 1'200'000'000;
  // Shows the file name alone, without its folder.
  show_notice(play, kNoticeScreenshotSaved + written.filename().string());
  // A brief notice leaves the title alone, so the saved message appears there only through this
  // call.
  update_window_title(play);
}
