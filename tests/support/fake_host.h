// A host without any window, sound device or pad: it records what the code under test asked of
// it, and answers with what the test scripted.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ui/run/host.h"

struct ShownMessage {
  std::string caption;
  std::string text;
  MessageStyle style = MessageStyle::Plain;
  bool error() const { return style == MessageStyle::Error; }
};

class FakeHost final : public Host {
 public:
  void set_title(const std::string& title) override { titles.push_back(title); }
  void show_message(const std::string& caption, const std::string& text, MessageStyle style) override {
    messages.push_back({caption, text, style});
  }
  void open_key_window() override { ++key_windows_opened; }
  void choose_rom_set() override { ++rom_set_choosers_opened; }
  bool recreate_video() override {
    ++video_recreations;
    return video_works;
  }
  void clear_audio() override { ++audio_clears; }
  void queue_audio() override { ++audio_blocks; }
  int rescan_pads() override {
    ++pad_rescans;
    return static_cast<int>(pads.size());
  }
  std::string pads_summary() const override { return "pads: " + std::to_string(pads.size()); }
  void read_pads(std::vector<std::optional<PadBaseline>>& states) override { states = pads; }
  std::string key_name(int32_t keycode) const override {
    if (keycode >= 'a' && keycode <= 'z') return std::string(1, static_cast<char>(keycode - 'a' + 'A'));
    return "#" + std::to_string(keycode);
  }

  // What the test scripts.
  bool video_works = true;
  std::vector<std::optional<PadBaseline>> pads;

  // What was asked.
  std::vector<std::string> titles;
  std::vector<ShownMessage> messages;
  int key_windows_opened = 0;
  int rom_set_choosers_opened = 0;
  int video_recreations = 0;
  int audio_clears = 0;
  int audio_blocks = 0;
  int pad_rescans = 0;
};
