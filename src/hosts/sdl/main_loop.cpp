// The interactive driver: start-up in a fixed order, one loop iteration per frame, orderly shutdown.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "board/board.h"
#include "debug/debugger.h"
#include "ui/run/actions.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/audio_output.h"
#include "hosts/sdl/shell.h"
#include "hosts/sdl/frontend.h"
#include "hosts/sdl/pacing.h"
#include "ui/playback/playback.h"
#include "hosts/sdl/pointer_idle.h"
#include "ui/playback/playback_files.h"
#include "ui/playback/state_slots.h"
#include "ui/keys/hot_keys.h"
#include "ui/keys/key_conflicts.h"
#include "ui/menus/menu_ids.h"
#include "ui/romsets/rom_mode.h"
#include "hosts/sdl/video.h"
#include "game/cheats.h"
#include "ui/settings/user_files.h"
#include "platform/diagnostics.h"
#include "platform/utf8_path.h"
#include "ui/menus/menu_state.h"
#include "ui/romsets/open_set.h"
#include "ui/run/status.h"
#include "ui/run/frame_step.h"

namespace {

constexpr int64_t kOwnBreakNs = 100'000'000;  // event handling longer than this was a menu or a dialog

// Remembers a hot key whose action re-creates the window, so that its re-report is ignored.
void note_recreating_key(SdlHost& host, SDL_Keycode key) {
  host.recreating_key = key;
  host.recreating_key_until = monotonic_now_ns() + 300'000'000;
}

// True for the key press SDL reports again when a new window gets the focus while the key that
// created it is still held down.
bool is_recreation_echo(SdlHost& host, SDL_Keycode key) {
  if (key != host.recreating_key || monotonic_now_ns() >= host.recreating_key_until) return false;
  host.recreating_key = 0;  // at most one echo per re-creation
  return true;
}

// A hot key press (key repeats never reach here) goes through the command dispatch, as the
// menu item of the same command does.
void handle_key(SdlHost& host, const SDL_KeyboardEvent& key) {
  if (is_recreation_echo(host, key.keysym.sym)) return;
  // A key the player gave to a game input is that input only (Esc always leaves).
  const HotKey* hot = pressed_hot_key(host.play.settings.input, key.keysym.sym, (key.keysym.mod & KMOD_ALT) != 0,
                                      (key.keysym.mod & KMOD_CTRL) != 0);
  if (hot == nullptr) return;
  const Uint32 window_before = host.video.window != nullptr ? SDL_GetWindowID(host.video.window) : 0;
  dispatch_command(host.play, hot->command);
  // Only a window really made anew reports the key again (Esc in a window quits, or asks for a
  // second Esc while recording: that one is no echo).
  const Uint32 window_after = host.video.window != nullptr ? SDL_GetWindowID(host.video.window) : 0;
  if (hot->recreates_window && window_after != window_before) note_recreating_key(host, key.keysym.sym);
}

// Whether the held hot key is down now (and is not a game input's key).
bool held_hot_key_down(const SdlHost& host, const Uint8* keys, HotKeyId id) {
  const int32_t keycode = hot_key(id).keycode;
  return keys[SDL_GetScancodeFromKey(keycode)] != 0 && !key_is_game_input(host.play.settings.input, keycode);
}

// What a pass over the event queue found.
struct DrainedEvents {
  bool any = false;             // at least one event (the picture may need drawing again)
  bool device_changed = false;  // a pad was plugged in or out
};

// Drains the event queue.
DrainedEvents drain_events(SdlHost& host) {
  DrainedEvents drained;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) {
    drained.any = true;
    const bool consumed = menu_process_event(host, event);
    if (!consumed) note_input_tap(host.input_taps, host.play.settings.input, host.pads, event, !menu_has_keyboard(host));
    switch (event.type) {
      case SDL_QUIT:
        host.play.running = false;
        break;
      case SDL_KEYDOWN:
        if (!consumed && event.key.repeat == 0) handle_key(host, event.key);
        break;
      case SDL_WINDOWEVENT:
        // Only the game window's own focus counts (a dialog window of ours takes it for a while).
        if (!menu_window_tells_focus(host) && host.video.window != nullptr &&
            event.window.windowID == SDL_GetWindowID(host.video.window)) {
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) host.focus_away = true;
          if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) host.focus_away = false;
        }
        break;
      case SDL_DROPFILE:
        // A ROM set archive dropped onto the window.
        if (event.drop.file != nullptr) {
          host.play.dropped_set = path_from_utf8(event.drop.file);
          SDL_free(event.drop.file);
          dispatch_command(host.play, cmd::kDroppedSet);
        }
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
int64_t paused_picture_next_change(const SdlHost& host, int64_t now) {
  int64_t next = notices_next_change(host.play.notices, now);
  for (int64_t until : {host.play.screenshot_message_until, host.play.playback.notice_until}) {
    if (until > now) next = std::min(next, until);
  }
  return next;
}

// The paused game with nothing to step: the picture is drawn again only when something changed,
// and the loop sleeps until the next event or the next change of the picture, so a paused game
// costs next to nothing.
// Frames an open menu is drawn after an input before it waits for the next one.
constexpr int kMenuSettleFrames = 4;

void idle_while_paused(SdlHost& host, bool redraw, int64_t longest_wait_ns = 250'000'000) {
  const int64_t now = monotonic_now_ns();
  const int64_t next = paused_picture_next_change(host, now);
  if (redraw || next <= now) present_frame(host);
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

void run_loop(SdlHost& host, const PacingClock& clock) {
  int64_t deadline = clock.now_ns(clock.context);
  int skipped_presents = 0;
  const bool tracing_inputs = trace_enabled(Trace::Input);
  uint32_t traced_inputs = UINT32_MAX;
  bool was_idle = false;
  int menu_frames = 0;  // frames an open menu is still drawn after its last input
  PointerIdle pointer;
  while (host.play.running) {
    // Time the program spends in its own event handling (a menu loop, a dialog) is a break it
    // makes on purpose: the sound queue starts again from a primed depth instead of counting it
    // as a stall of the machine.
    const int64_t events_start = monotonic_now_ns();
    const DrainedEvents drained = drain_events(host);
    update_pointer(pointer, host.play.settings.fullscreen, monotonic_now_ns());
    if (drained.device_changed) host.pads.rescan();
    const int32_t command = host.play.pending_command.exchange(0);
    if (command != 0) dispatch_command(host.play, command);
    if (!host.play.running) break;
    if (monotonic_now_ns() - events_start > kOwnBreakNs) request_audio_prime(host.audio.rate);
    const bool keyboard = !menu_has_keyboard(host);
    // Replays bring their own inputs (the session ignores the player's while it replays).
    host.play.inputs = poll_board_inputs(host.play.settings.input, host.pads, keyboard, &host.input_taps);
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    host.play.playback.fast_forward_held = keyboard && held_hot_key_down(host, keys, HotKeyId::fast_forward);
    host.play.playback.rewind_held = keyboard && held_hot_key_down(host, keys, HotKeyId::rewind);
    // An open menu holds the game, as the Windows program's menu loop does, and so does a window
    // without the focus when the player asked for that; the sound queue starts again primed when
    // the game goes on (a frame that queued no sound is a break).
    const bool menu_open = menu_is_open(host);
    const bool focus_held = host.play.settings.pause_on_focus_loss && host.focus_away;
    set_focus_hold(host.play, focus_held);
    const bool held = menu_open || focus_held;
    const bool idle = held || (host.play.paused && !host.play.playback.frame_advance && !host.play.playback.rewind_held);
    const uint64_t blocks_before = host.audio.rate.frames;
    if (!held) run_playback_step(host.play);
    // A frame that queued no sound (paused, fast-forward, rewind, sound off) is a break on purpose.
    if (host.audio.rate.frames == blocks_before) request_audio_prime(host.audio.rate);
    if (tracing_inputs) trace_inputs(host.play.session->board(), traced_inputs);
    if (host.play.screenshot_message_until != 0 && monotonic_now_ns() >= host.play.screenshot_message_until) {
      update_window_title(host.play);
      host.play.screenshot_message_until = 0;
    }
    if (idle) {
      rest_audio_device(host);  // nothing to play: the device waits once its queue has run out
      // An open menu (or the file chooser) is drawn for a few frames after each input, as the
      // drawing settles what it did (a highlight, a closed menu), then waits for the next input.
      if (menu_open) {
        if (!was_idle || drained.any || command != 0) menu_frames = kMenuSettleFrames;
        if (menu_frames > 0) {
          --menu_frames;
          idle_while_paused(host, true, kFramePeriodNs);
        } else {
          idle_while_paused(host, false);
        }
      } else {
        idle_while_paused(host, !was_idle || drained.any || command != 0);
      }
      was_idle = true;
      deadline = clock.now_ns(clock.context);  // frames start on a new grid when the game goes on
      continue;
    }
    was_idle = false;
    if (host.play.paused || should_present(clock.now_ns(clock.context), deadline, skipped_presents)) present_frame(host);
    const bool audio_paced = host.audio.device != 0 && host.play.settings.sound_enabled && !host.play.paused;
    // With sound, the frames a stall held up are caught up as far as the queue lost sound to it,
    // so the queue is full again at once instead of refilling slowly through the rate control.
    deadline = pace_frame(deadline, clock,
                          audio_paced ? audio_paced_frame_period(host.audio.rate, kFramePeriodNs) : kFramePeriodNs,
                          audio_paced ? audio_catch_up_ns(host.audio.rate, kFramePeriodNs) : kResyncThresholdNs);
  }
}

void shut_down(SdlHost& host) {
  finish_recording(host.play);
  host.play.settings.save();
  report_audio_statistics(host);
  host.audio.device = 0;  // commands no longer touch the queue; SDL_Quit closes the device
  host.pads.close_all();
  host.pads.subsystem_ready = false;
  teardown_video(host);
  destroy_menu_bar(host);
  SDL_Quit();
  host.play.session = nullptr;
}

}  // namespace

int run_interactive(Session& session, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                    Release release, bool set_locked) {
  return run_interactive_with(session, exe_dir, roms_dir, release, set_locked, PlaybackFiles{});
}

int run_interactive_with(Session& session, const std::filesystem::path& exe_dir, const std::filesystem::path& roms_dir,
                         Release release, bool set_locked, const PlaybackFiles& playback_files,
                         Debugger* debugger) {
  auto run = std::make_unique<Play>();
  auto owned = std::make_unique<SdlHost>(*run);
  SdlHost& host = *owned;
  host.play.session = &session;
  host.play.exe_dir = exe_dir;
  host.play.roms_dir = roms_dir;
  const UserFileLocations files = user_file_locations(exe_dir, current_user_file_environment());
  const StartUpNotes start_up = note_user_files(files);
  prepare_config_folder(files);
  host.play.settings.path = files.settings_file;
  host.play.screenshots_folder = files.screenshots_folder;
  host.play.loaded_release = release;
  host.play.loaded_archive = playback_files.archive.empty() ? roms_dir / release_archive_name(release)
                                                          : playback_files.archive;
  host.play.running = true;
  host.play.paused = false;
  host.play.screenshot_message_until = 0;
  host.play.settings.load();
  // --dev and --mute change this run only (as a screen too small for the kept scale does, below).
  host.play.debugger = debugger;
  if (debugger != nullptr) {
    if (debugger->print_port()) host.play.settings.hold_for_this_run([](Settings& s) { s.developer_mode = true; });
    debugger->set_print_port(host.play.settings.developer_mode);
  }
  if (session.board().host_mute) host.play.settings.hold_for_this_run([](Settings& s) { s.sound_enabled = false; });
  apply_saved_rom_mode(host.play, set_locked);
  session.set_host_mute(!host.play.settings.sound_enabled);
  if (!start_playback(host.play, playback_files.record, playback_files.replay)) return 1;
  // A replay sets the DIP switches and cheat writes it recorded.
  if (!session.replaying()) apply_dips_and_cheats(host.play.settings, session);

  for (const char* hint : {"SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "SDL_JOYSTICK_HIDAPI", "SDL_JOYSTICK_HIDAPI_PS4",
                           "SDL_JOYSTICK_HIDAPI_PS5", "SDL_JOYSTICK_HIDAPI_XBOX"}) {
    SDL_SetHint(hint, "1");
  }
  // The software renderer draws into the window surface, which SDL would otherwise put on the
  // screen through an OpenGL texture of its own (on systems without a GPU driver that is Mesa's
  // CPU rasteriser, costlier than the whole emulation); the plain X11 image path is direct.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool no_display = choose_video_driver();
  // Sound starts on its own (open_audio): a sound system that cannot start leaves the game silent.
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    const std::string text = std::string("SDL initialization failed.\n\n") +
                             (no_display ? "No display is available." : SDL_GetError());
    std::fprintf(stderr, "%s\n", text.c_str());
    host.show_message("Startup error", text, MessageStyle::Error);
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
  host.play.settings.hold_for_this_run([](Settings& s) { fit_settings_to_screen(s); });
  load_controller_mappings(files.config_folder);
  host.pads.rescan();
  build_menu_bar(host);
  refresh_slot_labels(host.play);
  if (!host.recreate_video()) {
    const std::string text = std::string("Could not create the game window.\n\n") + SDL_GetError();
    std::fprintf(stderr, "%s\n", text.c_str());
    host.show_message("Video initialization failed", text, MessageStyle::Error);
    host.pads.close_all();
    destroy_menu_bar(host);
    SDL_Quit();
    return 1;
  }
  open_audio(host);
  announce_start_up(host, files, start_up);

  run_loop(host, system_pacing_clock());
  shut_down(host);
  return 0;
}
