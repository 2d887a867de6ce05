// The host of the interactive programs: the SDL window with its OpenGL or software presentation,
// the SDL sound queue and the game pads, around the platform-free record of the run (Play). The
// Linux program draws its menu bar and dialogs with Dear ImGui inside the window; the Windows
// program puts the window into a Win32 host window with a real menu bar.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/sdl/pad_registry.h"
#include "ui/run/play_state.h"
#include "ui/presentation/audio_rate.h"
#include "ui/run/host.h"
#include "ui/presentation/picture.h"

struct SDL_Window;
struct SDL_Surface;

// The window and its presentation path.
struct VideoOutput {
  SDL_Window* window = nullptr;  // on Linux the top-level window
  int menu_bar_height = 0;       // pixels above the picture reserved for the menu bar in windowed mode
  int spare_width = 0;           // pixels asked for right of the picture while an open menu needs the room
  int spare_height = 0;          // pixels asked for below the picture for the same reason
  bool gl_active = false;
  void* gl_context = nullptr;  // SDL_GLContext
  uint32_t gl_texture = 0;
  SDL_Surface* window_surface = nullptr;
  Picture picture;                                     // the last presented picture
  uint8_t upload[kPictureHeight * kPictureWidth * 3];  // RGB texture upload buffer
  ScaleTables scale_tables;                            // software scaler positions for the current size
};

// The sound device and its queue depth control.
struct AudioOutput {
  uint32_t device = 0;  // SDL device id, 0 = no device (or shutdown has begun)
  bool resting = false; // the device is paused while nothing is queued for it
  AudioRateControl rate;
};

// Large (picture buffers inside): create it on the heap.
class SdlHost final : public Host {
 public:
  explicit SdlHost(Play& run) : play(run) { play.host = this; }
  ~SdlHost() override { play.host = nullptr; }
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  void set_title(const std::string& title) override;
  void show_message(const std::string& caption, const std::string& text, MessageStyle style) override;
  void open_key_window() override;
  void choose_rom_set() override;
  bool recreate_video() override;
  void clear_audio() override;
  void queue_audio() override;
  void sound_switched(bool on) override;
  int rescan_pads() override;
  std::string pads_summary() const override;
  void read_pads(std::vector<std::optional<PadBaseline>>& states) override;
  std::string key_name(int32_t keycode) const override;

  Play& play;
  VideoOutput video;
  AudioOutput audio;
  PadRegistry pads;
  InputTaps input_taps;  // presses seen as events since the last board read
  bool focus_away = false;  // the game window lost the keyboard focus and has not got it back
  // A hot key that re-created the window is still held when the new window takes the focus, and SDL
  // then reports it pressed once more; that repeat of this key code is ignored until this time.
  int32_t recreating_key = 0;
  int64_t recreating_key_until = 0;
};
