// The front-end state of one interactive run: board, loop flags, settings, window, renderer, audio, pads.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

#include "ui/audio_rate.h"
#include "ui/picture.h"
#include "ui/playback_state.h"
#include "ui/notices.h"
#include "ui/pad_registry.h"
#include "ui/settings.h"

struct Board;
class Session;
struct SDL_Window;
struct SDL_Surface;
struct MenuState;  // the menu bar and dialogs; defined and owned by the menu code

// Where modal error boxes go; the menu code may install its own (for example in-window modals).
using ErrorDialogFn = void (*)(struct App& app, const std::string& caption, const std::string& text);

// Large (picture buffers inside): create it on the heap.
struct App {
  // Main loop. The board is read here and changed only through the session.
  Session* session = nullptr;
  const Board* board = nullptr;
  PlayerInputs inputs;  // what the player's keys and pads give the board this frame
  bool running = false;
  bool paused = false;
  std::atomic<int32_t> pending_command{0};  // menu command id, 0 = none; taken with an exchange
  int64_t screenshot_message_until = 0;     // monotonic ns; the title shows the saved notice before it
  // A hot key that re-created the window is still held when the new window takes the focus, and SDL
  // then reports it pressed once more; that repeat of this key code is ignored until this time.
  int32_t recreating_key = 0;
  int64_t recreating_key_until = 0;
  Release loaded_release = Release::New;
  std::filesystem::path exe_dir;
  std::filesystem::path roms_dir;
  std::filesystem::path screenshots_folder;  // "screenshots" beside the program, or the user's pictures folder
  Settings settings;

  // Window and menu. On Linux the SDL window is the top-level window.
  SDL_Window* sdl_window = nullptr;
  MenuState* menu = nullptr;
  int menu_bar_height = 0;  // pixels above the picture reserved for the menu bar in windowed mode

  // Presentation.
  bool gl_active = false;
  void* gl_context = nullptr;  // SDL_GLContext
  uint32_t gl_texture = 0;
  SDL_Surface* window_surface = nullptr;
  Picture picture;                               // the last presented picture
  uint8_t upload[kPictureHeight * kPictureWidth * 3];  // RGB texture upload buffer
  ScaleTables scale_tables;                      // software scaler positions for the current size

  // Audio: SDL device id, 0 = no device (or shutdown has begun); the queue depth control.
  uint32_t audio_device = 0;
  AudioRateControl audio_rate;

  // Short notices drawn over the picture (never part of screenshots).
  NoticeBoard notices;

  // Game pads, and presses seen as events since the last board read.
  PadRegistry pads;
  InputTaps input_taps;

  // States, rewind, fast-forward, run-ahead, recording and replay.
  PlaybackState playback;

  // Error dialogs; null uses the platform message box.
  ErrorDialogFn error_dialog = nullptr;
};
