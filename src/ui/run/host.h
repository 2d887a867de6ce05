// What the platform-free code asks of the program it runs in: the window's title and picture, the
// sound queue, modal boxes and the input devices. The Linux program (SDL with Dear ImGui) and the Windows program (a
// Win32 window around SDL's) implement it over their outputs; tests hand in a fake that records.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/input_config.h"

// How a message box presents itself (the icon of the box).
enum class MessageStyle : uint8_t { Plain, Information, Error };

class Host {
 public:
  virtual ~Host() = default;

  // Shows title (UTF-8) as the window's title.
  virtual void set_title(const std::string& title) = 0;
  // Shows a modal box with one OK button (UTF-8; Korean falls back to English without a Korean
  // font); returns when the user closed it, at once when nothing can be shown.
  virtual void show_message(const std::string& caption, const std::string& text, MessageStyle style) = 0;
  // Opens the key configuration window and runs it modally until it closes.
  virtual void open_key_window() = 0;
  // Lets the player choose a ROM set archive (a file dialog or the program's own chooser, now or
  // at the next frames) and opens it with open_rom_archive.
  virtual void choose_rom_set() = 0;
  // (Re)creates the window and one presentation path for the current settings; false when none works.
  virtual bool recreate_video() = 0;
  // Drops whatever sound is queued; the next frame primes the queue again.
  virtual void clear_audio() = 0;
  // Queues the sound of the frame the board has just played.
  virtual void queue_audio() = 0;
  // The player turned sound on or off: a sound device that could not be opened is tried again.
  virtual void sound_switched(bool /*on*/) {}

  // Closes every game pad and opens every attached one again; returns how many were found.
  virtual int rescan_pads() = 0;
  // A short UTF-8 description of the opened pads for the user.
  virtual std::string pads_summary() const = 0;
  // The buttons, axes and hats of every pad now, one entry per device (empty where a device
  // could not be opened).
  virtual void read_pads(std::vector<std::optional<PadBaseline>>& states) = 0;
  // The name of a keyboard key code (the settings' key values) as the key window shows it.
  virtual std::string key_name(int32_t keycode) const = 0;
};
