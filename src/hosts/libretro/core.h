// The libretro core's one board: loading the archive, running frames through the session with
// the front end's pads, options and cheat codes, and handing over picture, sound and states.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "hosts/libretro/content.h"
#include "hosts/libretro/core_options.h"
#include "hosts/libretro/libretro_api.h"
#include "session/session.h"

class Core {
 public:
  Core();
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // The front end's environment: options are announced, the log interface is asked for (a logger
  // handed over before stays when a later environment has none).
  void set_environment(retro_environment_t environment);
  // retro_init: the log interface is asked for again.
  void init();
  // Where each frame's picture goes.
  void set_video(retro_video_refresh_t video) { video_ = video; }
  // Where each frame's samples go (one batch, stereo).
  void set_audio_batch(retro_audio_sample_batch_t audio) { audio_batch_ = audio; }
  // Asked once a frame before the pads are read.
  void set_input_poll(retro_input_poll_t poll) { input_poll_ = poll; }
  // Reads one button of one pad.
  void set_input_state(retro_input_state_t state) { input_state_ = state; }

  // Loads the archive at path (UTF-8; "ARCHIVE.zip#MEMBER" names the archive) as the release option
  // says; false with the one message that says what is wrong, logged and shown.
  bool load_game(const char* path);
  // Drops the board.
  void unload_game();
  // Whether a set is loaded.
  bool loaded() const { return session_ != nullptr; }
  // Frames the board has run since power-on (part of a state; 0 without a set).
  uint64_t frames_run() const { return loaded() ? session_->board().frame_count : 0; }

  // One frame: options, pads and cheats in, picture and sound out.
  void run();
  // The reset button.
  void reset();

  // Size of a state (fixed while a set is loaded; 0 without one).
  std::size_t serialize_size() const;
  // Writes the state; false when size is too small or no set is loaded.
  bool serialize(void* data, std::size_t size);
  // Loads a state; false with the reason logged and shown and nothing changed when it is refused.
  // The board keeps the state's DIP switches until an option changes (said when they differ).
  bool unserialize(const void* data, std::size_t size);

  // Drops every front-end cheat code.
  void cheat_reset();
  // Sets or clears front-end cheat code index: "address:value" in hexadecimal (work RAM only),
  // several joined by '+'; a bad code is refused with a message.
  void cheat_set(unsigned index, bool enabled, const char* code);

  // The work RAM as the system RAM region (null for other regions).
  void* memory_data(unsigned id);
  // The size of memory_data's region (0 for other regions).
  std::size_t memory_size(unsigned id) const;

  // One line to the front end's log (standard error without one).
  void log(retro::LogLevel level, const std::string& line) const;
  // Every non-empty line of text to the log.
  void log_lines(retro::LogLevel level, const std::string& text) const;
  // A message for the player: on the front end's screen and in its log, in its language.
  void tell(retro::LogLevel level, const CoreText& text) const;

 private:
  void ask_for_logger();
  void read_language();
  void set_up_front_end();
  void read_options();
  void apply_option_dips();
  void reload_for_release_choice();
  void set_option(const char* key, const char* value);
  void say_state_switches();
  void rebuild_frame_cheats();
  void read_pads(uint8_t& p1, uint8_t& p2, uint8_t& system) const;
  void send_picture();
  void send_sound();

  retro_environment_t environment_ = nullptr;
  retro_video_refresh_t video_ = nullptr;
  retro_audio_sample_batch_t audio_batch_ = nullptr;
  retro_input_poll_t input_poll_ = nullptr;
  retro_input_state_t input_state_ = nullptr;
  retro_log_printf_t log_printf_ = nullptr;
  bool korean_ = false;  // the front end's language

  CoreOptions options_;
  OptionValues values_;
  uint8_t option_dip_a_ = kDefaultDipA;  // the switches the options gave the board last
  uint8_t option_dip_b_ = kDefaultDipB;
  uint16_t told_state_dips_ = 0xFFFF;    // the switch pair a loaded state was last said to differ by
  std::string archive_;  // UTF-8 path of the loaded archive
  ContentReleases releases_;             // the releases the archive holds
  Release release_ = Release::New;
  const char* release_option_ = CoreOptions::kReleaseAuto;  // the release option's value in effect
  std::unique_ptr<Board> board_;
  std::unique_ptr<Session> session_;

  std::map<unsigned, std::vector<WorkRamWrite>> codes_;  // the front end's cheat codes by index
  std::vector<WorkRamWrite> frame_cheats_;               // menu cheats and codes of one frame
  std::vector<WorkRamWrite> code_writes_;                // every enabled code's writes
  std::vector<uint8_t> state_;
  std::unique_ptr<std::array<uint32_t, kPictureWidth * kPictureHeight>> picture_;
  std::vector<int16_t> stereo_;
  std::vector<retro_memory_descriptor> memory_map_;
  std::vector<std::string> input_names_;
  std::vector<retro_input_descriptor> input_descriptors_;
};
