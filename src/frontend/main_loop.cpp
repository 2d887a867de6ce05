// The interactive driver: start-up in a fixed order, one loop iteration per frame, orderly shutdown.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/board.h"
#include "frontend/actions.h"
#include "frontend/app_state.h"
#include "frontend/audio_output.h"
#include "frontend/dialog.h"
#include "frontend/frontend.h"
#include "frontend/menu_hooks.h"
#include "frontend/pacing.h"
#include "frontend/playback.h"
#include "app/app.h"
#include "ui/state_slots.h"
#include "ui/key_conflicts.h"
#include "ui/rom_mode.h"
#include "frontend/video.h"
#include "ui/cheats.h"
#include "ui/user_files.h"

namespace {

constexpr int64_t kOwnBreakNs = 100'000'000;  // event handling longer than this was a menu or a dialog

// Remembers a hot key whose action re-creates the window, so that its re-report is ignored.
void note_recreating_key(App& app, SDL_Keycode key) {
  app.recreating_key = key;
  app.recreating_key_until = monotonic_now_ns() + 300'000'000;
}

// True for the key press SDL reports again when a new window gets the focus while the key that
// created it is still held down.
bool is_recreation_echo(App& app, SDL_Keycode key) {
  if (key != app.recreating_key || monotonic_now_ns() >= app.recreating_key_until) return false;
  app.recreating_key = 0;  // at most one echo per re-creation
  return true;
}

// The hot keys (key repeats never reach here).
void handle_key(App& app, const SDL_KeyboardEvent& key) {
  if (is_recreation_echo(app, key.keysym.sym)) return;
  // A key the player gave to a game input is that input only (Esc always leaves).
  if (key.keysym.sym != SDLK_ESCAPE && key_is_game_input(app.settings.input, key.keysym.sym)) return;
  switch (key.keysym.sym) {
    case SDLK_ESCAPE:
      if (app.settings.fullscreen) {
        leave_fullscreen(app);
        note_recreating_key(app, SDLK_ESCAPE);
      } else {
        app.running = false;
      }
      break;
    case SDLK_F11:
      toggle_fullscreen(app);
      note_recreating_key(app, SDLK_F11);
      break;
    case SDLK_RETURN:
      if ((key.keysym.mod & KMOD_ALT) != 0) {
        toggle_fullscreen(app);
        note_recreating_key(app, SDLK_RETURN);
      }
      break;
    case SDLK_F12:
      save_screenshot(app);
      break;
    case SDLK_F2:
      front_end_reset(app);
      break;
    case SDLK_p:
      toggle_pause(app);
      break;
    case SDLK_m:
      toggle_sound(app);
      break;
    case SDLK_F5:
      save_state_slot(app, app.settings.playback.slot);
      break;
    case SDLK_F6:
      select_state_slot(app, next_slot(app.settings.playback.slot));
      break;
    case SDLK_F7:
      load_state_slot(app, app.settings.playback.slot);
      break;
    case SDLK_F8:
      if (!app.paused) toggle_pause(app);
      app.playback.frame_advance = true;
      break;
    default:
      break;
  }
}

// What a pass over the event queue found.
struct DrainedEvents {
  bool any = false;             // at least one event (the picture may need drawing again)
  bool device_changed = false;  // a pad was plugged in or out
};

// Drains the event queue.
DrainedEvents drain_events(App& app) {
  DrainedEvents drained;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    drained.any = true;
    const bool consumed = menu_process_event(app, event);
    if (!consumed) note_input_tap(app.input_taps, app.settings.input, app.pads, event, !menu_has_keyboard(app));
    switch (event.type) {
      case SDL_QUIT:
        app.running = false;
        break;
      case SDL_KEYDOWN:
        if (!consumed && event.key.repeat == 0) handle_key(app, event.key);
        break;
      case SDL_JOYDEVICEADDED:
      case SDL_JOYDEVICEREMOVED:
      case SDL_CONTROLLERDEVICEADDED:
      case SDL_CONTROLLERDEVICEREMOVED:
        drained.device_changed = true;
        break;
      default:
        break;
    }
  }
  return drained;
}

// When the paused picture next changes by itself (a notice fades or goes, the title's message
// ends); INT64_MAX when only an event can change it.
int64_t paused_picture_next_change(const App& app, int64_t now) {
  int64_t next = notices_next_change(app.notices, now);
  for (int64_t until : {app.screenshot_message_until, app.playback.notice_until}) {
    if (until > now) next = std::min(next, until);
  }
  return next;
}

// The paused game with nothing to step: the picture is drawn again only when something changed,
// and the loop sleeps until the next event or the next change of the picture, so a paused game
// costs next to nothing.
void idle_while_paused(App& app, bool redraw, int64_t longest_wait_ns = 250'000'000) {
  const int64_t now = monotonic_now_ns();
  const int64_t next = paused_picture_next_change(app, now);
  if (redraw || next <= now) present_frame(app);
  // A fade is drawn frame by frame; otherwise sleep until the change, at most a quarter second.
  const int64_t wait_ns = std::clamp<int64_t>(next - now, kFramePeriodNs, longest_wait_ns);
  SDL_WaitEventTimeout(nullptr, static_cast<int>(wait_ns / 1'000'000));
}

// With VTRN_TRACE_INPUT set, every change of the three input bytes the board reads is printed on
// standard error with the frame it reached the board in: what a key or pad really does to the game,
// for bug reports and for tests that drive the program from outside.
void trace_inputs(const Board& board, uint32_t& last) {
  const uint32_t now = static_cast<uint32_t>(board.input_p1) << 16 | static_cast<uint32_t>(board.input_p2) << 8 |
                       board.input_system;
  if (now == last) return;
  last = now;
  std::fprintf(stderr, "[input] frame %llu: p1=%02X p2=%02X system=%02X\n",
               static_cast<unsigned long long>(board.frame_count), board.input_p1, board.input_p2,
               board.input_system);
  std::fflush(stderr);
}

void run_loop(App& app, const PacingClock& clock) {
  int64_t deadline = clock.now_ns(clock.context);
  int skipped_presents = 0;
  const bool tracing_inputs = std::getenv("VTRN_TRACE_INPUT") != nullptr;
  uint32_t traced_inputs = UINT32_MAX;
  bool was_idle = false;
  while (app.running) {
    // Time the program spends in its own event handling (a menu loop, a dialog) is a break it
    // makes on purpose: the sound queue starts again from a primed depth instead of counting it
    // as a stall of the machine.
    const int64_t events_start = monotonic_now_ns();
    const DrainedEvents drained = drain_events(app);
    if (drained.device_changed) app.pads.rescan();
    const int32_t command = app.pending_command.exchange(0);
    if (command != 0) dispatch_command(app, command);
    if (!app.running) break;
    if (monotonic_now_ns() - events_start > kOwnBreakNs) request_audio_prime(app.audio_rate);
    const bool keyboard = !menu_has_keyboard(app);
    // Replays bring their own inputs (the session ignores the player's while it replays).
    app.inputs = poll_board_inputs(app.settings.input, app.pads, keyboard, &app.input_taps);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    app.playback.fast_forward_held =
        keyboard && keys[SDL_SCANCODE_TAB] != 0 && !key_is_game_input(app.settings.input, SDLK_TAB);
    app.playback.rewind_held =
        keyboard && keys[SDL_SCANCODE_BACKSPACE] != 0 && !key_is_game_input(app.settings.input, SDLK_BACKSPACE);
    // An open menu holds the game, as the Windows program's menu loop does; the sound queue
    // starts again primed when the menu closes (a frame that queued no sound is a break).
    const bool menu_open = menu_is_open(app);
    const bool idle = menu_open || (app.paused && !app.playback.frame_advance && !app.playback.rewind_held);
    const uint64_t blocks_before = app.audio_rate.frames;
    if (!menu_open) run_playback_step(app);
    // A frame that queued no sound (paused, fast-forward, rewind, sound off) is a break on purpose.
    if (app.audio_rate.frames == blocks_before) request_audio_prime(app.audio_rate);
    if (tracing_inputs) trace_inputs(*app.board, traced_inputs);
    if (app.screenshot_message_until != 0 && monotonic_now_ns() >= app.screenshot_message_until) {
      update_window_title(app);
      app.screenshot_message_until = 0;
    }
    if (idle) {
      // An open menu is drawn every frame: the drawing tells when it has closed.
      if (menu_open) {
        idle_while_paused(app, true, kFramePeriodNs);
      } else {
        idle_while_paused(app, !was_idle || drained.any || command != 0);
      }
      was_idle = true;
      deadline = clock.now_ns(clock.context);  // frames start on a new grid when the game goes on
      continue;
    }
    was_idle = false;
    if (app.paused || should_present(clock.now_ns(clock.context), deadline, skipped_presents)) present_frame(app);
    const bool audio_paced = app.audio_device != 0 && app.settings.sound_enabled && !app.paused;
    // With sound, the frames a stall held up are caught up as far as the queue lost sound to it,
    // so the queue is full again at once instead of refilling slowly through the rate control.
    deadline = pace_frame(deadline, clock,
                          audio_paced ? audio_paced_frame_period(app.audio_rate, kFramePeriodNs) : kFramePeriodNs,
                          audio_paced ? audio_catch_up_ns(app.audio_rate, kFramePeriodNs) : kResyncThresholdNs);
  }
}

void shut_down(App& app) {
  finish_recording(app);
  app.settings.save();
  report_audio_statistics(app);
  app.audio_device = 0;  // commands no longer touch the queue; SDL_Quit closes the device
  app.pads.close_all();
  app.pads.subsystem_ready = false;
  teardown_video(app);
  destroy_menu_bar(app);
  SDL_Quit();
  app.board = nullptr;
  app.session = nullptr;
}

}  // namespace

int run_interactive(Session& session, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                    Release release, bool set_locked) {
  return run_interactive_with(session, exe_dir, roms_dir, release, set_locked, PlaybackFiles{});
}

int run_interactive_with(Session& session, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                         Release release, bool set_locked, const PlaybackFiles& playback_files) {
  auto owned = std::make_unique<App>();
  App& app = *owned;
  app.session = &session;
  app.board = &session.board();
  app.exe_dir = exe_dir;
  app.roms_dir = roms_dir;
  const UserFileLocations files = user_file_locations(exe_dir, current_user_file_environment());
  prepare_config_folder(files);
  app.settings.path = files.settings_file;
  app.screenshots_folder = files.screenshots_folder;
  app.loaded_release = release;
  app.running = true;
  app.paused = false;
  app.screenshot_message_until = 0;
  app.settings.load();
  if (session.board().host_mute) app.settings.sound_enabled = false;  // --mute
  apply_saved_rom_mode(app, set_locked);
  session.set_host_mute(!app.settings.sound_enabled);
  if (!start_playback(app, playback_files.record, playback_files.replay)) return 1;
  // A replay sets the DIP switches and cheat writes it recorded.
  if (!session.replaying()) apply_dips_and_cheats(app.settings, session);

  for (const char* hint : {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_HIDAPI_PS4",
                           "SDL_JOYSTICK_HIDAPI_PS5", "SDL_JOYSTICK_HIDAPI_XBOX"}) {
    SDL_SetHint(hint, "1");
  }
  // The software renderer draws into the window surface, which SDL would otherwise put on the
  // screen through an OpenGL texture of its own (on systems without a GPU driver that is Mesa's
  // CPU rasteriser, costlier than the whole emulation); the plain X11 image path is direct.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool no_display = choose_video_driver();
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    const std::string text = std::string("SDL initialization failed.\n\n") +
                             (no_display ? "No display is available." : SDL_GetError());
    std::fprintf(stderr, "%s\n", text.c_str());
    show_error_dialog(app, "Startup error", text);
    return 1;
  }
  // Without a display SDL falls back to an invisible off-screen window: refuse that unless asked for.
  const char* video_driver = SDL_GetCurrentVideoDriver();
  if (video_driver != nullptr && std::getenv("SDL_VIDEODRIVER") == nullptr &&
      (std::strcmp(video_driver, "offscreen") == 0 || std::strcmp(video_driver, "dummy") == 0)) {
    const std::string text = "SDL initialization failed.\n\nNo display is available.";
    std::fprintf(stderr, "%s\n", text.c_str());
    SDL_Quit();
    return 1;
  }
  load_controller_mappings(files.config_folder);
  app.pads.rescan();
  build_menu_bar(app);
  refresh_slot_labels(app);
  if (!init_video(app)) {
    const std::string text = std::string("Could not create the game window.\n\n") + SDL_GetError();
    std::fprintf(stderr, "%s\n", text.c_str());
    show_error_dialog(app, "Video initialization failed", text);
    app.pads.close_all();
    destroy_menu_bar(app);
    SDL_Quit();
    return 1;
  }
  open_audio(app);

  run_loop(app, system_pacing_clock());
  shut_down(app);
  return 0;
}
