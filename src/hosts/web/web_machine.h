// The page's one board: a ROM set loaded from bytes the page read, frames run through the session
// with the page's inputs, and the picture, sound, states, recordings and screenshots handed over as
// byte buffers (the page keeps them in the browser's storage or offers them as downloads).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/release.h"
#include "game/cheats.h"
#include "game/input_config.h"
#include "session/session.h"
#include "ui/presentation/audio_rate.h"
#include "ui/presentation/picture.h"
#include "ui/settings/settings.h"

struct WebMachine {
  std::unique_ptr<Board> board = std::make_unique<Board>();
  std::unique_ptr<Session> session;  // null until a set has loaded
  Release release = Release::New;
  std::string set_name;              // the archive's name as the page gave it
  std::string message;               // the last refusal, one line (or the ROM error report)
  std::vector<uint8_t> io;           // bytes passed between the page and the machine
  Picture picture{};                 // the shown picture, 0x00RRGGBB
  std::vector<uint8_t> rgba = std::vector<uint8_t>(kPictureWidth * kPictureHeight * 4, 0xFF);
  bool pressed[kLogicalInputCount] = {};
  AudioRateControl audio;
  std::vector<int16_t> sound;        // the samples to queue for the last played frame
  // The desktop's settings file, kept by the page: the DIP switches and cheats are read from it
  // (the page's own choices of picture, sound and keys are kept beside it by the page).
  Settings settings;
  CheatWrites cheat_writes{};        // the cheats written around each frame
};

// Loads the archive in machine.io (named name) into the board; false with the report in message
// (the board and a running session are then unchanged).
bool web_load_set(WebMachine& machine, const std::string& name);
// Runs one frame in mode with the pressed inputs; the picture goes to rgba, a played frame's
// sound (rate-controlled against queued samples waiting in the page) to sound.
StepResult web_step(WebMachine& machine, FrameMode mode, uint32_t queued_samples, int64_t elapsed_ns);
// The CRC-32 of the picture and of the last frame's samples, over the bytes the headless report
// hashes (each pixel as four little-endian bytes, each sample as two).
uint32_t web_picture_crc(const WebMachine& machine);
uint32_t web_sound_crc(const WebMachine& machine);
// The state as a state file's bytes (the desktop's slot files) into io; false with message.
bool web_save_state(WebMachine& machine);
// Loads the state file in io; false with message and nothing changed when refused.
bool web_load_state(WebMachine& machine);
// The recording so far as a recording file into io; false with message.
bool web_recording_bytes(WebMachine& machine);
// Replays the recording file in io from its start; false with message when refused.
bool web_start_replay(WebMachine& machine);
// The picture as a PNG file into io; false with message.
bool web_screenshot(WebMachine& machine);
// Reads the settings file's text in io (empty: the defaults) and gives the board its DIP switches.
void web_load_settings(WebMachine& machine);
// The settings file's text into io.
void web_settings_text(WebMachine& machine);
