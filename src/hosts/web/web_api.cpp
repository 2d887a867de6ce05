// The module's C entry points, called by the page's script with the machine it created. Byte
// buffers go through the machine's io buffer: the page writes into vtrn_io_reserve's memory, or
// reads vtrn_io_data for vtrn_io_size bytes after a call that filled it.
#include <emscripten.h>

#include <cstdint>
#include <string>

#include "hosts/web/web_machine.h"
#include "hosts/web/web_menus.h"

#define VTRN_EXPORT extern "C" EMSCRIPTEN_KEEPALIVE

// A new machine with no set loaded.
VTRN_EXPORT WebMachine* vtrn_create() { return new WebMachine(); }

// Makes io size bytes long and returns it, for the page to fill.
VTRN_EXPORT uint8_t* vtrn_io_reserve(WebMachine* m, int size) {
  m->io.assign(size > 0 ? static_cast<std::size_t>(size) : 0, 0);
  return m->io.data();
}
// The io buffer after a call that filled it.
VTRN_EXPORT const uint8_t* vtrn_io_data(WebMachine* m) { return m->io.data(); }
VTRN_EXPORT int vtrn_io_size(WebMachine* m) { return static_cast<int>(m->io.size()); }
// The last refusal (UTF-8), "" when none.
VTRN_EXPORT const char* vtrn_message(WebMachine* m) { return m->message.c_str(); }

// Loads the archive in io; 1 on success.
VTRN_EXPORT int vtrn_load_set(WebMachine* m, const char* name) { return web_load_set(*m, name) ? 1 : 0; }
// 1 while a set runs; the release loaded (0 new, 1 old).
VTRN_EXPORT int vtrn_loaded(WebMachine* m) { return m->session ? 1 : 0; }
VTRN_EXPORT int vtrn_release(WebMachine* m) { return m->release == Release::Old ? 1 : 0; }

// One logical input (LogicalInput order) pressed or released.
VTRN_EXPORT void vtrn_set_input(WebMachine* m, int input, int pressed) {
  if (input >= 0 && input < kLogicalInputCount) m->pressed[input] = pressed != 0;
}
// The table of inputs: count, settings name, label, desktop key code, pad control.
VTRN_EXPORT int vtrn_input_count() { return kLogicalInputCount; }
VTRN_EXPORT const char* vtrn_input_name(int input) { return kLogicalInputs[input].name; }
VTRN_EXPORT const char* vtrn_input_label(int input) { return kLogicalInputs[input].label; }
VTRN_EXPORT int vtrn_input_default_key(int input) { return kLogicalInputs[input].default_key; }
VTRN_EXPORT int vtrn_input_controller(int input) { return kLogicalInputs[input].controller; }
VTRN_EXPORT int vtrn_input_pad_control(int input) { return static_cast<int>(kLogicalInputs[input].control); }

// One frame (mode 0 played, 1 silent, 2 one frame back) with the page's queued sample count and
// the time since the last block; returns the step's result (0 ran, 1 rewound, ...).
VTRN_EXPORT int vtrn_step(WebMachine* m, int mode, int queued, double elapsed_ns) {
  const FrameMode frame_mode = mode == 1 ? FrameMode::silent : mode == 2 ? FrameMode::rewind : FrameMode::normal;
  return static_cast<int>(web_step(*m, frame_mode, queued > 0 ? static_cast<uint32_t>(queued) : 0,
                                   static_cast<int64_t>(elapsed_ns)));
}
// The picture as 256 x 224 RGBA bytes.
VTRN_EXPORT const uint8_t* vtrn_rgba(WebMachine* m) { return m->rgba.data(); }
// The sound to queue for the last frame (int16, 48 kHz mono) and its length.
VTRN_EXPORT const int16_t* vtrn_sound(WebMachine* m) { return m->sound.data(); }
VTRN_EXPORT int vtrn_sound_count(WebMachine* m) { return static_cast<int>(m->sound.size()); }
// The pacing: the frame period the rate control asks for, in nanoseconds.
VTRN_EXPORT double vtrn_frame_period_ns(WebMachine* m, double nominal_ns) {
  return static_cast<double>(audio_paced_frame_period(m->audio, static_cast<int64_t>(nominal_ns)));
}
// The sound's target depth, and a new start of the sound (after a pause).
VTRN_EXPORT int vtrn_audio_target(WebMachine* m) { return static_cast<int>(m->audio.target); }
VTRN_EXPORT void vtrn_audio_prime(WebMachine* m) { request_audio_prime(m->audio); }
VTRN_EXPORT void vtrn_audio_pull(WebMachine* m, int samples) {
  if (samples > 0) set_audio_pull_size(m->audio, static_cast<uint32_t>(samples));
}

// Frames run since power-on, and the CRC-32s the headless report prints for the last frame.
VTRN_EXPORT double vtrn_frame_count(WebMachine* m) {
  return m->session ? static_cast<double>(m->session->board().frame_count) : 0.0;
}
VTRN_EXPORT uint32_t vtrn_picture_crc(WebMachine* m) { return web_picture_crc(*m); }
VTRN_EXPORT uint32_t vtrn_sound_crc(WebMachine* m) { return web_sound_crc(*m); }
// The samples the board made in the last frame (before rate control).
VTRN_EXPORT int vtrn_board_sample_count(WebMachine* m) {
  return m->session ? static_cast<int>(m->session->board().samples.size()) : 0;
}

// States as state files in io: save fills it, load reads it; 1 on success (else vtrn_message).
VTRN_EXPORT int vtrn_save_state(WebMachine* m) { return web_save_state(*m) ? 1 : 0; }
VTRN_EXPORT int vtrn_load_state(WebMachine* m) { return web_load_state(*m) ? 1 : 0; }

// Recording: start (from now), stop, the recording file into io; replay of the file in io.
VTRN_EXPORT void vtrn_record_start(WebMachine* m) {
  if (m->session && !m->session->replaying()) m->session->start_recording();
}
VTRN_EXPORT void vtrn_record_stop(WebMachine* m) {
  if (m->session) m->session->stop_recording();
}
VTRN_EXPORT int vtrn_recording(WebMachine* m) { return m->session && m->session->recording() ? 1 : 0; }
VTRN_EXPORT int vtrn_recording_bytes(WebMachine* m) { return web_recording_bytes(*m) ? 1 : 0; }
VTRN_EXPORT int vtrn_replay_start(WebMachine* m) { return web_start_replay(*m) ? 1 : 0; }
VTRN_EXPORT void vtrn_replay_stop(WebMachine* m) {
  if (m->session) m->session->stop_replay();
}
VTRN_EXPORT int vtrn_replaying(WebMachine* m) { return m->session && m->session->replaying() ? 1 : 0; }
// Checks of the replay that matched so far.
VTRN_EXPORT int vtrn_replay_checks(WebMachine* m) {
  return m->session ? static_cast<int>(m->session->replay_cursor().checks_passed) : 0;
}

// The picture as a PNG file in io; 1 on success.
VTRN_EXPORT int vtrn_screenshot(WebMachine* m) { return web_screenshot(*m) ? 1 : 0; }

// The reset button, run-ahead (0-2) and the rewind ring (seconds, 0 off).
VTRN_EXPORT void vtrn_reset(WebMachine* m) {
  if (m->session) m->session->reset();
}
VTRN_EXPORT int vtrn_dip_a(WebMachine* m) { return m->settings.dip_a; }
VTRN_EXPORT int vtrn_dip_b(WebMachine* m) { return m->settings.dip_b; }
// The desktop's settings file: the text in io read in, and the current text put into io.
VTRN_EXPORT void vtrn_settings_load(WebMachine* m) { web_load_settings(*m); }
VTRN_EXPORT void vtrn_settings_text(WebMachine* m) { web_settings_text(*m); }
VTRN_EXPORT void vtrn_set_run_ahead(WebMachine* m, int frames) {
  if (m->session) m->session->set_run_ahead(frames < 0 ? 0 : frames > 2 ? 2 : frames);
}
VTRN_EXPORT void vtrn_set_rewind(WebMachine* m, int seconds) {
  if (!m->session) return;
  // A smaller arena than the desktop's 48 MB (phones): still more than 120 s of play need.
  constexpr std::size_t kArenaBytes = 24u << 20;
  const uint32_t frames = seconds > 0 ? static_cast<uint32_t>(seconds) * 60u : 0u;
  m->session->configure_rewind(frames > 0 ? kArenaBytes : 0, frames);
}

// The menus: the tree as JSON in io (English labels when english), check marks, game commands.
VTRN_EXPORT void vtrn_menu_json(WebMachine* m, int english) {
  const std::string json = web_menu_json(english != 0);
  m->io.assign(json.begin(), json.end());
}
VTRN_EXPORT int vtrn_command_checked(WebMachine* m, int id, int paused) {
  return web_command_checked(*m, id, paused != 0) ? 1 : 0;
}
VTRN_EXPORT int vtrn_game_command(WebMachine* m, int id) { return web_game_command(*m, id) ? 1 : 0; }
