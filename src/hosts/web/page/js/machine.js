// The module's board for the page: a thin wrapper over the C entry points of web_api.cpp. Byte
// buffers are copied in and out of the module's memory (it may grow, so views are taken afresh).

export const FrameMode = Object.freeze({ played: 0, silent: 1, rewind: 2 });
export const StepResult = Object.freeze({
  ran: 0, rewound: 1, rewindEmpty: 2, refused: 3, replayEnded: 4, replayDiffers: 5,
});

const hex = (n) => (n >>> 0).toString(16).padStart(8, '0');

export class Machine {
  constructor(module) {
    this.m = module;
    this.ptr = module._vtrn_create();
    this.nameBuffer = module._malloc(1024);
  }

  // The last refusal of the module, one line (or the ROM error report).
  message() { return this.m.UTF8ToString(this.m._vtrn_message(this.ptr)); }

  putBytes(bytes) {
    const at = this.m._vtrn_io_reserve(this.ptr, bytes.length);
    this.m.HEAPU8.set(bytes, at);
  }

  takeBytes() {
    const at = this.m._vtrn_io_data(this.ptr);
    return this.m.HEAPU8.slice(at, at + this.m._vtrn_io_size(this.ptr));
  }

  // Loads a ROM set archive (bytes) named name; throws the report when the set cannot be used.
  loadSet(bytes, name) {
    this.putBytes(bytes);
    this.m.stringToUTF8(name, this.nameBuffer, 1024);
    if (!this.m._vtrn_load_set(this.ptr, this.nameBuffer)) throw new Error(this.message());
  }

  loaded() { return this.m._vtrn_loaded(this.ptr) !== 0; }
  release() { return this.m._vtrn_release(this.ptr) === 1 ? 'old' : 'new'; }

  // The board's inputs: count, and each one's settings name, label and the desktop's default key.
  inputs() {
    const list = [];
    for (let i = 0; i < this.m._vtrn_input_count(); ++i) {
      list.push({
        index: i,
        name: this.m.UTF8ToString(this.m._vtrn_input_name(i)),
        label: this.m.UTF8ToString(this.m._vtrn_input_label(i)),
        defaultKey: this.m._vtrn_input_default_key(i),
        controller: this.m._vtrn_input_controller(i),
        padControl: this.m._vtrn_input_pad_control(i),
      });
    }
    return list;
  }

  setInput(index, pressed) { this.m._vtrn_set_input(this.ptr, index, pressed ? 1 : 0); }

  // One frame; queued is what the sound queue holds, elapsedNs the time since the last block.
  step(mode, queued = 0, elapsedNs = 0) { return this.m._vtrn_step(this.ptr, mode, queued, elapsedNs); }

  // The picture's 256 x 224 RGBA bytes (a view into the module's memory, valid until the next call).
  rgba() {
    const at = this.m._vtrn_rgba(this.ptr);
    return new Uint8ClampedArray(this.m.HEAPU8.buffer, at, 256 * 224 * 4);
  }

  // The rate-controlled samples of the last played frame (a copy, int16 at 48 kHz).
  sound() {
    const n = this.m._vtrn_sound_count(this.ptr);
    const at = this.m._vtrn_sound(this.ptr) >> 1;
    return this.m.HEAP16.slice(at, at + n);
  }

  framePeriodNs(nominalNs) { return this.m._vtrn_frame_period_ns(this.ptr, nominalNs); }
  audioTarget() { return this.m._vtrn_audio_target(this.ptr); }
  primeAudio() { this.m._vtrn_audio_prime(this.ptr); }
  setAudioPull(samples) { this.m._vtrn_audio_pull(this.ptr, samples); }

  frameCount() { return this.m._vtrn_frame_count(this.ptr); }
  pictureCrc() { return hex(this.m._vtrn_picture_crc(this.ptr)); }
  soundCrc() { return hex(this.m._vtrn_sound_crc(this.ptr)); }
  boardSampleCount() { return this.m._vtrn_board_sample_count(this.ptr); }

  // A state file's bytes (the desktop's slot file format).
  saveState() {
    if (!this.m._vtrn_save_state(this.ptr)) throw new Error(this.message());
    return this.takeBytes();
  }
  loadState(bytes) {
    this.putBytes(bytes);
    if (!this.m._vtrn_load_state(this.ptr)) throw new Error(this.message());
  }

  startRecording() { this.m._vtrn_record_start(this.ptr); }
  stopRecording() { this.m._vtrn_record_stop(this.ptr); }
  recording() { return this.m._vtrn_recording(this.ptr) !== 0; }
  recordingBytes() {
    if (!this.m._vtrn_recording_bytes(this.ptr)) throw new Error(this.message());
    return this.takeBytes();
  }
  startReplay(bytes) {
    this.putBytes(bytes);
    if (!this.m._vtrn_replay_start(this.ptr)) throw new Error(this.message());
  }
  stopReplay() { this.m._vtrn_replay_stop(this.ptr); }
  replaying() { return this.m._vtrn_replaying(this.ptr) !== 0; }
  replayChecks() { return this.m._vtrn_replay_checks(this.ptr); }

  screenshot() {
    if (!this.m._vtrn_screenshot(this.ptr)) throw new Error(this.message());
    return this.takeBytes();
  }

  reset() { this.m._vtrn_reset(this.ptr); }
  dips() { return [this.m._vtrn_dip_a(this.ptr), this.m._vtrn_dip_b(this.ptr)]; }
  setRunAhead(frames) { this.m._vtrn_set_run_ahead(this.ptr, frames); }
  setRewind(seconds) { this.m._vtrn_set_rewind(this.ptr, seconds); }

  // The desktop's settings file (DIP switches, cheats): its text read in, and written out.
  loadSettingsText(text) {
    this.putBytes(new TextEncoder().encode(text || ''));
    this.m._vtrn_settings_load(this.ptr);
  }
  settingsText() {
    this.m._vtrn_settings_text(this.ptr);
    return new TextDecoder().decode(this.takeBytes());
  }

  // The program's menu tree (see web_menus.h), its check marks and the game's commands.
  menuTree(english) {
    this.m._vtrn_menu_json(this.ptr, english ? 1 : 0);
    return JSON.parse(new TextDecoder().decode(this.takeBytes()));
  }
  commandChecked(id, paused) { return this.m._vtrn_command_checked(this.ptr, id, paused ? 1 : 0) !== 0; }
  gameCommand(id) { return this.m._vtrn_game_command(this.ptr, id) !== 0; }
}
