// A small libretro front end of our own for the core's tests: loads the core with dlopen
// (LoadLibrary on Windows) and drives it as a front end does.
//
//   retro_host hashes CORE ARCHIVE FRAMES   the hash line of every frame under the scripted pads
//   retro_host record ARCHIVE FRAMES FILE   the same scripted inputs as a recording of the program
//   retro_host checks CORE ARCHIVE OLD_ARCHIVE
//                                           states, refused states and content, messages, options
//                                           and cheat codes
#include <zlib.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <system_error>
#include <string>
#include <vector>

#include "ui/playback/state_files.h"
#include "board/board.h"
#include "board/save_state.h"
#include "hosts/libretro/libretro_api.h"
#include "romset/rom_set.h"
#include "session/session.h"
#include "game/input_config.h"
#include "game/game_settings.h"

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// ---------------------------------------------------------------- the scripted player
// Which board inputs are held in a frame (1-based): a coin and a start, then both players move
// and press their buttons in changing patterns.
void scripted_inputs(int frame, bool (&pressed)[kLogicalInputCount]) {
  // Callers pass an uninitialised array, so every entry is cleared first. Inputs not named below,
  // such as the second start and the service switch, are therefore never held.
  for (bool& p : pressed) p = false;
  pressed[kCoin1] = frame >= 40 && frame < 46;
  pressed[kCoin2] = frame >= 50 && frame < 54;
  pressed[kStart1] = frame >= 90 && frame < 96;
  // Up to frame 119 only the coins and the start are played; movement begins at frame 120.
  if (frame < 120) return;
  // A phase lasts 9 frames and the cycle 72. Frame 120 gives 13 % 8 = 5, which is left, and frame
  // 126 gives phase 6, which is right. Each phase belongs to exactly one direction, so player 1
  // never holds two at once.
  const int phase = (frame / 9) % 8;
  pressed[kP1Left] = phase == 0 || phase == 5;
  pressed[kP1Right] = phase == 2 || phase == 6;
  pressed[kP1Up] = phase == 1 || phase == 4;
  pressed[kP1Down] = phase == 3 || phase == 7;
  // The buttons and player 2 use other periods than the movement, so the combinations keep
  // changing. Button 1 is held for 5 frames out of 15, for example 120 to 124, and button 2 for 7
  // out of 28.
  pressed[kP1Button1] = (frame / 5) % 3 == 0;
  pressed[kP1Button2] = (frame / 7) % 4 == 1;
  pressed[kP2Left] = (frame / 11) % 2 == 0;
  pressed[kP2Button1] = (frame / 13) % 3 == 2;
}

// The RetroPad button the core reads for a board input (port 0 player 1, port 1 player 2).
struct PadButton {
  LogicalInput input;
  unsigned port;
  unsigned button;
};
// Each pair of port and button occurs once, so input_state finds at most one board input for a
// query. A board input missing here could be pressed in a recording but would never reach the
// core.
constexpr PadButton kPadButtons[] = {
    {kP1Left, 0, retro::kJoypadLeft},   {kP1Right, 0, retro::kJoypadRight}, {kP1Up, 0, retro::kJoypadUp},
    {kP1Down, 0, retro::kJoypadDown},   {kP1Button1, 0, retro::kJoypadB},   {kP1Button2, 0, retro::kJoypadA},
    {kP2Left, 1, retro::kJoypadLeft},   {kP2Right, 1, retro::kJoypadRight}, {kP2Up, 1, retro::kJoypadUp},
    {kP2Down, 1, retro::kJoypadDown},   {kP2Button1, 1, retro::kJoypadB},   {kP2Button2, 1, retro::kJoypadA},
    {kCoin1, 0, retro::kJoypadSelect},  {kCoin2, 1, retro::kJoypadSelect},  {kStart1, 0, retro::kJoypadStart},
    {kStart2, 1, retro::kJoypadStart},  {kService, 0, retro::kJoypadL2},
};

// ---------------------------------------------------------------- the front end's side
struct FrontEnd {
  int frame = 0;  // the frame being run (1-based), for the scripted pads
  bool polled = false;
  // Rows packed without padding, width * height pixels; it keeps the last picture until the core
  // delivers another.
  std::vector<uint32_t> picture;
  unsigned width = 0;
  unsigned height = 0;
  // Holds one frame's samples, because run_frame empties it before each run.
  std::vector<int16_t> sound;  // mono, after checking both channels are equal
  // Once set it stays set, so a single differing sample anywhere in the run is still seen at the
  // end.
  bool stereo_differs = false;
  // One entry per call of the logger. Checks clear it before the action they test, so that an
  // older line cannot satisfy them.
  std::vector<std::string> log;
  // Owns the strings whose pointers kEnvGetVariable hands to the core; such a pointer is good
  // until the entry is assigned again.
  std::map<std::string, std::string> variables;
  std::map<std::string, std::vector<std::string>> option_values;
  std::map<std::string, std::vector<std::string>> option_labels;  // in English
  std::map<std::string, std::string> option_info;                 // the English description
  std::vector<std::string> messages;                               // shown on the screen
  std::vector<std::string> set_variables;                          // "KEY=VALUE" the core asked to store
  bool refuse_log = false;                                         // answer nothing to the log request
  // At 1 the extended message call is accepted; at 0 it is refused and only the plain message call
  // is left to the core.
  unsigned message_version = 1;
  int stick_x = 0;                                                  // port 0's left stick
  std::vector<std::string> local_titles;  // option titles in the front end's language (Korean)
  std::vector<std::string> us_titles;     // and in English
  unsigned language = 0;
  // A check must set this after editing variables, otherwise the core is told that nothing
  // changed. It is cleared when the core asks, so a change is reported once.
  bool variables_updated = false;
  bool pixel_format_set = false;
  bool quirks_set = false;
  unsigned memory_descriptors = 0;
  unsigned input_descriptors = 0;
};
// Global because libretro's callbacks carry no user pointer through which they could reach their
// front end.
FrontEnd fe;

// Formats like printf and cuts the text at 1023 characters. The level is dropped, so the checks
// see only what was said.
void log_printf(retro::LogLevel, const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  fe.log.emplace_back(text);
}

// Answers the core's requests from fe and stores there what the core announces, which the checks
// then read. True means the request was handled; false tells the core that this front end does not
// support it.
bool environment(unsigned command, void* data) {
  switch (command) {
    case retro::kEnvGetLogInterface:
      // Returns before touching data, so the core gets no new log function from this call.
      if (fe.refuse_log) return false;
      static_cast<retro_log_callback*>(data)->log = log_printf;
      return true;
    case retro::kEnvGetMessageInterfaceVersion: *static_cast<unsigned*>(data) = fe.message_version; return true;
    case retro::kEnvSetMessage: fe.messages.emplace_back(static_cast<const retro_message*>(data)->msg); return true;
    case retro::kEnvSetMessageExt:
      if (fe.message_version < 1) return false;
      fe.messages.emplace_back(static_cast<const retro_message_ext*>(data)->msg);
      return true;
    case retro::kEnvSetVariable: {
      const auto* variable = static_cast<const retro_variable*>(data);
      // A null variable only asks whether the command is supported, so nothing is stored.
      if (variable == nullptr) return true;
      fe.set_variables.push_back(std::string(variable->key) + "=" + variable->value);
      // The value takes effect as if the user had chosen it: it replaces the stored one and is
      // announced at the next update query. set_variables keeps the request itself for the checks.
      fe.variables[variable->key] = variable->value;
      fe.variables_updated = true;
      return true;
    }
    case retro::kEnvSetPixelFormat:
      // Only XRGB8888 is accepted, since video_refresh and run_frame count on four bytes a pixel.
      fe.pixel_format_set = *static_cast<const unsigned*>(data) == retro::kPixelFormatXrgb8888;
      return fe.pixel_format_set;
    case retro::kEnvGetCoreOptionsVersion: *static_cast<unsigned*>(data) = 2; return true;
    case retro::kEnvGetLanguage: *static_cast<unsigned*>(data) = fe.language; return true;
    case retro::kEnvSetCoreOptionsV2Intl: {
      const auto* intl = static_cast<const retro_core_options_v2_intl*>(data);
      // The core may send its options again, so the lists are emptied first; otherwise titles and
      // values would pile up. The variables are not emptied, but each option sent goes back to its
      // default below, which undoes what a check had set.
      fe.local_titles.clear();
      fe.us_titles.clear();
      fe.option_values.clear();
      fe.option_labels.clear();
      fe.option_info.clear();
      // There may be no local table, as for an English front end; local_titles then stays empty.
      if (intl->local != nullptr) {
        // The table has no count: an entry with a null key ends it. The values of an option end in
        // the same way with a null value.
        for (const retro_core_option_v2_definition* d = intl->local->definitions; d->key != nullptr; ++d) {
          fe.local_titles.emplace_back(d->desc);
        }
      }
      for (const retro_core_option_v2_definition* d = intl->us->definitions; d->key != nullptr; ++d) {
        fe.us_titles.emplace_back(d->desc);
        fe.variables[d->key] = d->default_value;
        // A missing description becomes an empty string, which check_option_texts reports as a
        // failure.
        fe.option_info[d->key] = d->info != nullptr ? d->info : "";
        for (const retro_core_option_value* v = d->values; v->value != nullptr; ++v) {
          fe.option_values[d->key].emplace_back(v->value);
          // An option value without a label is shown as the value itself. Adding one entry to both
          // lists each time keeps them parallel, and check_option_texts relies on the same index
          // in both.
          fe.option_labels[d->key].emplace_back(v->label != nullptr ? v->label : v->value);
        }
      }
      return true;
    }
    case retro::kEnvGetVariable: {
      auto* variable = static_cast<retro_variable*>(data);
      const auto found = fe.variables.find(variable->key);
      // An unknown key gives a null value as well as false, so the core never sees a stale
      // pointer.
      variable->value = found != fe.variables.end() ? found->second.c_str() : nullptr;
      return found != fe.variables.end();
    }
    case retro::kEnvGetVariableUpdate:
      *static_cast<bool*>(data) = fe.variables_updated;
      fe.variables_updated = false;
      return true;
    case retro::kEnvSetInputDescriptors:
      fe.input_descriptors = 0;
      // This array also carries no count; a null description marks its end.
      for (const auto* d = static_cast<const retro_input_descriptor*>(data); d->description != nullptr; ++d) {
        ++fe.input_descriptors;
      }
      return true;
    case retro::kEnvSetMemoryMaps:
      fe.memory_descriptors = static_cast<const retro_memory_map*>(data)->num_descriptors;
      return true;
    case retro::kEnvSetSerializationQuirks: fe.quirks_set = true; return true;
    // All other requests count as unsupported, so the core has to manage without them.
    default: return false;
  }
}

// pitch is the distance between rows in bytes and can be larger than width * 4. Copying row by row
// drops that padding, so the picture's hash does not depend on it. For a 256-pixel row 1024 bytes
// are copied.
void video_refresh(const void* data, unsigned width, unsigned height, size_t pitch) {
  fe.width = width;
  fe.height = height;
  fe.picture.resize(static_cast<std::size_t>(width) * height);
  for (unsigned y = 0; y < height; ++y) {
    std::memcpy(fe.picture.data() + y * width, static_cast<const uint8_t*>(data) + y * pitch, width * 4);
  }
}

// A frame is a left and a right sample next to each other, so frame i sits at 2 * i and 2 * i + 1.
// The left one is kept and the right one only compared. Samples are appended because one run may
// deliver several batches.
size_t audio_batch(const int16_t* data, size_t frames) {
  for (size_t i = 0; i < frames; ++i) {
    if (data[2 * i] != data[2 * i + 1]) fe.stereo_differs = true;
    fe.sound.push_back(data[2 * i]);
  }
  // Reports everything as taken, so the core has nothing to send again.
  return frames;
}

void input_poll() { fe.polled = true; }

// Answers one button query at a time from the same script that mode_record turns into input bytes;
// that is what makes the two runs comparable. The analog stick is not part of the script and comes
// from fe.stick_x.
int16_t input_state(unsigned port, unsigned device, unsigned index, unsigned id) {
  if (device == retro::kDeviceAnalog && port == 0 && index == retro::kAnalogLeft && id == retro::kAnalogX) {
    return static_cast<int16_t>(fe.stick_x);
  }
  if (device != retro::kDeviceJoypad || index != 0) return 0;
  bool pressed[kLogicalInputCount];
  // Worked out anew for each query. The result depends on fe.frame alone, so all queries within
  // one frame agree.
  scripted_inputs(fe.frame, pressed);
  for (const PadButton& b : kPadButtons) {
    if (b.port == port && b.button == id && pressed[b.input]) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- the core's entry points
struct CoreApi {
  // The types must match the core's exported functions exactly: find_symbol casts whatever address
  // it finds, and neither compiler nor linker can notice a difference.
  void (*set_environment)(retro_environment_t);
  void (*set_video_refresh)(retro_video_refresh_t);
  void (*set_audio_sample_batch)(retro_audio_sample_batch_t);
  void (*set_input_poll)(retro_input_poll_t);
  void (*set_input_state)(retro_input_state_t);
  void (*init)();
  void (*deinit)();
  unsigned (*api_version)();
  void (*get_system_info)(retro_system_info*);
  void (*get_system_av_info)(retro_system_av_info*);
  bool (*load_game)(const retro_game_info*);
  void (*unload_game)();
  void (*run)();
  void (*reset)();
  size_t (*serialize_size)();
  bool (*serialize)(void*, size_t);
  bool (*unserialize)(const void*, size_t);
  void (*cheat_set)(unsigned, bool, const char*);
  void (*cheat_reset)();
  void* (*get_memory_data)(unsigned);
  size_t (*get_memory_size)(unsigned);
};

// Looks up one exported function and stores it in out, whose type decides the cast. A missing name
// is printed and gives false, with out left null.
template <typename F>
bool find_symbol(void* library, const char* name, F& out) {
#if defined(_WIN32)
  out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name)));
#else
  out = reinterpret_cast<F>(dlsym(library, name));
#endif
  if (out == nullptr) std::fprintf(stderr, "the core has no %s\n", name);
  return out != nullptr;
}

// Loads the core, fills api and connects the callbacks; on success the core is initialised but has
// no content yet. The library is not unloaded, as api keeps pointing into it.
bool open_core(const std::string& path, CoreApi& api) {
#if defined(_WIN32)
  void* library = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
#else
  // RTLD_NOW resolves the core's symbols here, so an unresolved one fails the load and not a later
  // call. RTLD_LOCAL keeps the core's own symbols out of the lookups of libraries loaded
  // afterwards.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
  if (library == nullptr) {
    std::fprintf(stderr, "cannot load the core %s\n", path.c_str());
    return false;
  }
  // The chain stops at the first missing function, so only that one is printed and the pointers
  // after it stay null. The api must not be used then.
  bool ok = find_symbol(library, "retro_set_environment", api.set_environment) &&
            find_symbol(library, "retro_set_video_refresh", api.set_video_refresh) &&
            find_symbol(library, "retro_set_audio_sample_batch", api.set_audio_sample_batch) &&
            find_symbol(library, "retro_set_input_poll", api.set_input_poll) &&
            find_symbol(library, "retro_set_input_state", api.set_input_state) &&
            find_symbol(library, "retro_init", api.init) && find_symbol(library, "retro_deinit", api.deinit) &&
            find_symbol(library, "retro_api_version", api.api_version) &&
            find_symbol(library, "retro_get_system_info", api.get_system_info) &&
            find_symbol(library, "retro_get_system_av_info", api.get_system_av_info) &&
            find_symbol(library, "retro_load_game", api.load_game) &&
            find_symbol(library, "retro_unload_game", api.unload_game) && find_symbol(library, "retro_run", api.run) &&
            find_symbol(library, "retro_reset", api.reset) &&
            find_symbol(library, "retro_serialize_size", api.serialize_size) &&
            find_symbol(library, "retro_serialize", api.serialize) &&
            find_symbol(library, "retro_unserialize", api.unserialize) &&
            find_symbol(library, "retro_cheat_set", api.cheat_set) &&
            find_symbol(library, "retro_cheat_reset", api.cheat_reset) &&
            find_symbol(library, "retro_get_memory_data", api.get_memory_data) &&
            find_symbol(library, "retro_get_memory_size", api.get_memory_size);
  if (!ok) return false;
  // libretro requires the environment callback before retro_init, as the core may already ask for
  // things there. The other callbacks have to be in place before the first retro_run.
  api.set_environment(environment);
  api.init();
  api.set_video_refresh(video_refresh);
  api.set_audio_sample_batch(audio_batch);
  api.set_input_poll(input_poll);
  api.set_input_state(input_state);
  return true;
}

bool load(const CoreApi& api, const std::string& archive) {
  // Only the path is given, with no data and size 0, which fits the need_fullpath that check_info
  // expects: the core opens the archive itself.
  const retro_game_info game{archive.c_str(), nullptr, 0, nullptr};
  return api.load_game(&game);
}

// Runs one frame as frame number frame; returns its hash line.
std::string run_frame(const CoreApi& api, int frame) {
  // Must be set before the run, because input_state reads it. The number only chooses the scripted
  // inputs and need not follow the board's own count, so checks go back to frame 1 when nothing
  // should be pressed.
  fe.frame = frame;
  fe.sound.clear();
  api.run();
  // With a null buffer zlib returns the start value for a new checksum.
  uLong picture = crc32_z(0, nullptr, 0);
  for (const uint32_t pixel : fe.picture) {
    // Taken apart low byte first, so the hash is the same on machines of either byte order: pixel
    // 0x00112233 is hashed as 33 22 11 00.
    const uint8_t bytes[4] = {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                              static_cast<uint8_t>(pixel >> 16), static_cast<uint8_t>(pixel >> 24)};
    picture = crc32_z(picture, bytes, 4);
  }
  uLong sound = crc32_z(0, nullptr, 0);
  for (const int16_t sample : fe.sound) {
    // Made unsigned before the shift, so a negative sample splits cleanly: -2 becomes 0xFFFE and
    // is hashed as FE FF.
    const auto value = static_cast<uint16_t>(sample);
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    sound = crc32_z(sound, bytes, 2);
  }
  // Large enough for the longest line: a checksum is at most 8 digits, and even an 11-character
  // frame number and a 20-digit sample count give 79 characters.
  char text[96];
  std::snprintf(text, sizeof text, "  hash %d picture=%08lx sound=%08lx samples=%zu", frame,
                static_cast<unsigned long>(picture), static_cast<unsigned long>(sound), fe.sound.size());
  return text;
}

// Returns the running board's state, or an empty vector when the core refuses. Two failures would
// compare equal, which is why check_states also asks that its first state is not empty.
std::vector<uint8_t> serialize(const CoreApi& api) {
  std::vector<uint8_t> state(api.serialize_size());
  if (!api.serialize(state.data(), state.size())) state.clear();
  return state;
}

// ---------------------------------------------------------------- the modes
int mode_hashes(const std::string& core, const std::string& archive, int frames) {
  CoreApi api{};
  // 2 means that the run could not take place, 1 that it ran and the two sound channels differed.
  if (!open_core(core, api)) return 2;
  if (!load(api, archive)) {
    // The lines are printed as the core wrote them, with no newline added.
    for (const std::string& line : fe.log) std::fprintf(stderr, "%s", line.c_str());
    return 2;
  }
  for (int frame = 1; frame <= frames; ++frame) std::printf("%s\n", run_frame(api, frame).c_str());
  api.unload_game();
  api.deinit();
  return fe.stereo_differs ? 1 : 0;
}

// Uses no core: the script is played through a Session in this process and written as a recording.
// Frame for frame it has the inputs of mode_hashes, so a replay of the file can be held against
// the core's hash lines.
int mode_record(const std::string& archive, int frames, const std::string& file) {
  auto board = std::make_unique<Board>();
  board->power_on();
  std::string error;
  Release release = Release::New;
  if (!load_rom_set_choosing(*board, archive, release, true, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  Session session(*board, rom_set_identity(*board, release));
  session.start_recording();
  const GameSettings defaults;  // the core's options start from the program's defaults
  // Comes after start_recording and before the first step, so the recording carries the switches
  // that its first frame was played with.
  session.set_dip_switches(defaults.dip_a, defaults.dip_b);
  for (int frame = 1; frame <= frames; ++frame) {
    bool pressed[kLogicalInputCount];
    scripted_inputs(frame, pressed);
    FrameInput input;
    // Packs the flags into the three input bytes of a frame, the counterpart of the button queries
    // that input_state answers.
    input_bytes_from(pressed, input.p1, input.p2, input.system);
    session.step(input, FrameMode::normal);
  }
  session.stop_recording();
  if (!write_recording(file, session.recorded(), error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  return 0;
}

// Shared by all checks; mode_checks turns it into the exit code.
int failures = 0;
// Prints every result and carries on after a failure, so one run shows all that is wrong. Many
// callers do the tested work inside the argument, so removing a check can also remove a step that
// later checks need.
void check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// Finds part anywhere within a line, unlike has(), which wants the whole text to be equal.
bool logged(const std::string& part) {
  for (const std::string& line : fe.log) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// The board a state of the core holds (read back through our own state reader); null when it
// does not read.
std::unique_ptr<Board> board_of(const std::vector<uint8_t>& state) {
  // The header is read first because load_state wants a ROM set identity, and the state's own is
  // used. That way no archive is needed here. The board gets no ROM and serves only for reading
  // its fields, not for running.
  StateHeader header;
  std::string error;
  if (!read_state_header(state, header, error)) return nullptr;
  auto board = std::make_unique<Board>();
  board->power_on();
  if (!load_state(*board, header.rom_set, state, error)) return nullptr;
  return board;
}

// The DIP switch bytes a state of the core holds.
bool dips_of(const std::vector<uint8_t>& state, uint8_t& a, uint8_t& b) {
  const std::unique_ptr<Board> board = board_of(state);
  // a and b are left alone when the state does not read, so callers must test the result before
  // looking at them.
  if (board == nullptr) return false;
  a = board->dip_a;
  b = board->dip_b;
  return true;
}

void check_info(const CoreApi& api) {
  retro_system_info info{};
  api.get_system_info(&info);
  check(api.api_version() == retro::kApiVersion, "API version 1");
  // need_fullpath makes the front end pass a path instead of the file's contents, and
  // block_extract keeps it from unpacking the ZIP first.
  check(std::strcmp(info.library_name, "VTRN") == 0 && std::strcmp(info.valid_extensions, "zip") == 0 &&
            info.need_fullpath && info.block_extract,
        "system info: VTRN, zip, read by the core itself");
  retro_system_av_info av{};
  api.get_system_av_info(&av);
  check(av.geometry.base_width == 256 && av.geometry.base_height == 224 && av.geometry.aspect_ratio == 4.0f / 3.0f,
        "256 x 224 at 4:3");
  // A narrow range and not one value, since the frame rate is no round decimal.
  check(av.timing.fps > 60.0961 && av.timing.fps < 60.0962 && av.timing.sample_rate == 48000.0,
        "60.0962 frames and 48,000 samples a second");
}

bool has_hangul(const std::string& text) {
  // Hangul syllables are U+AC00-U+D7A3: UTF-8 lead bytes EA-ED.
  for (const char c : text) {
    // Plain char may be signed; 0xEB would then be -21 and never fall into the range. Continuation
    // bytes are 0x80 to 0xBF, so only a lead byte can match, as in U+BAA9, which is EB AA A9.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0xEA && byte <= 0xED) return true;
  }
  return false;
}

// A copy of archive whose first member's CRC-32 in the central directory is off by one bit.
std::filesystem::path crc_damaged_copy(const std::string& archive, const std::filesystem::path& scratch) {
  std::ifstream in(archive, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::filesystem::path out = scratch / "crc.zip";
  // The end record is at least 22 bytes long and may be followed by a comment, so the search
  // starts 22 bytes before the end and goes backwards. A file shorter than that skips the loop and
  // is copied unchanged.
  for (std::size_t at = bytes.size() >= 22 ? bytes.size() - 22 : 0; at > 0; --at) {
    if (std::memcmp(bytes.data() + at, "PK\x05\x06", 4) != 0) continue;
    uint32_t directory = 0;
    // Offset 16 of the end record holds the start of the central directory, low byte first, so the
    // bytes are read from the last to the first: 10 02 00 00 gives 0x210.
    for (int k = 3; k >= 0; --k) directory = (directory << 8) | static_cast<uint8_t>(bytes[at + 16 + k]);
    // A directory entry keeps its CRC-32 at offset 16. The member's data stays intact, so the
    // archive still opens and only the comparison of the checksum fails.
    if (directory + 20 < bytes.size()) bytes[directory + 16] ^= 1;
    break;
  }
  std::ofstream(out, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return out;
}

// Content that is no ROM set: one message on the screen, in the front end's language, saying what
// is wrong with this file and what to load instead; the same line once in the log.
void check_refused_loads(const CoreApi& api, const std::string& archive, const std::filesystem::path& scratch) {
  // Starts with the signature of a ZIP member but has no directory, so looking at the first bytes
  // alone would not refuse it.
  const std::filesystem::path junk = scratch / "junk.zip";
  { std::ofstream(junk, std::ios::binary) << "PK\x03\x04 this is not an archive"; }
  const std::filesystem::path empty_zip = scratch / "empty.zip";
  {
    // An empty archive: only the end-of-central-directory record.
    const char eocd[22] = {'P', 'K', 5, 6};
    std::ofstream(empty_zip, std::ios::binary).write(eocd, sizeof eocd);
  }
  std::error_code ec;
  // A folder whose name ends like an archive, so the core cannot go by the extension.
  std::filesystem::create_directories(scratch / "folder.zip", ec);
  struct Case {
    const char* name;
    std::string path;
    unsigned language;
    const char* says;
  };
  const Case cases[] = {
      {"missing archive", (scratch / "absent.zip").string(), 0, "absent.zip was not found. Load the Veltrona ROM set"},
      {"not a ZIP archive", junk.string(), 0, "junk.zip is not a readable ZIP archive"},
      {"archive of another game", empty_zip.string(), 0, "empty.zip is not a Veltrona ROM set"},
      {"a folder named x.zip", (scratch / "folder.zip").string(), 0, "folder.zip is a folder, not a ZIP archive"},
      {"no content", "", 0, "No content was given"},
      {"a member failing its CRC-32", crc_damaged_copy(archive, scratch).string(), 0, "ZIP CRC mismatch for ROM: "},
      {"missing archive, Korean front end", (scratch / "absent.zip").string(), retro::kLanguageKorean,
       "absent.zip 파일이 없습니다."},
  };
  for (const Case& c : cases) {
    fe.log.clear();
    fe.messages.clear();
    // Set before the load, because the core has to choose the language of its message during it.
    fe.language = c.language;
    const bool loaded = load(api, c.path);
    int said = 0;
    // Counts lines and not just a hit, so a message logged twice fails as well.
    for (const std::string& line : fe.log) said += line.find(c.says) != std::string::npos ? 1 : 0;
    const bool one_message = fe.messages.size() == 1 && fe.messages[0].find(c.says) != std::string::npos;
    // The Korean case is proven by its expected text; for the others it is enough that no Hangul
    // appears.
    const bool language = c.language == retro::kLanguageKorean || !has_hangul(fe.messages.empty() ? "" : fe.messages[0]);
    const bool no_desktop_advice = !logged("roms 폴더") && !logged("roms folder");
    check(!loaded && one_message && said == 1 && language && no_desktop_advice,
          std::string("refused load: ") + c.name + ": one message in the front end's language, logged once");
    if (!one_message) {
      for (const std::string& m : fe.messages) std::printf("     message: %s\n", m.c_str());
    }
  }
  // Back to English, which the texts expected by the later checks are written in.
  fe.language = 0;
}

// Needs loaded content. It runs 300 frames, saves, plays 100 more, goes back and plays the same
// 100 again; afterwards it feeds damaged copies of the saved state to the core.
void check_states(const CoreApi& api) {
  for (int frame = 1; frame <= 300; ++frame) run_frame(api, frame);
  const std::vector<uint8_t> at300 = serialize(api);
  check(!at300.empty() && at300 == serialize(api), "a state serialized twice gives the same bytes");
  std::vector<std::string> first;
  for (int frame = 301; frame <= 400; ++frame) first.push_back(run_frame(api, frame));
  // Front ends may reserve their buffers once, so the size must not depend on the moment of the
  // game.
  check(serialize(api).size() == at300.size(), "the state size does not change");
  check(api.unserialize(at300.data(), at300.size()), "the state of frame 300 loads");
  std::vector<std::string> second;
  // The same frame numbers give the same scripted inputs, so a difference can only come from
  // something the state did not bring back.
  for (int frame = 301; frame <= 400; ++frame) second.push_back(run_frame(api, frame));
  check(first == second, "frames 301-400 after loading the state of frame 300: same picture and sound");

  // Every refusal of the state reader, each leaving the running board as it was.
  constexpr std::size_t kPayload = 104;
  // Overwrites bytes in a copy of the good state. The patch has to fit inside it, since memcpy
  // checks nothing.
  const auto patched = [&](std::size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> s = at300;
    std::memcpy(s.data() + offset, bytes.data(), bytes.size());
    return s;
  };
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* logged;
  };
  // Each case breaks one thing and expects the message for exactly that. 50 bytes end before the
  // payload at 104, while dropping the last byte keeps the header whole. The last two lie in the
  // payload, at bytes 137 and 139, behind a header that is in order.
  std::vector<Case> cases = {
      {"empty", {}, "not a VTRN state"},
      {"other data", std::vector<uint8_t>(at300.size(), 0x41), "not a VTRN state"},
      {"header cut", std::vector<uint8_t>(at300.begin(), at300.begin() + 50), "truncated"},
      {"payload cut", std::vector<uint8_t>(at300.begin(), at300.end() - 1), "truncated"},
      {"bytes after the end", [&] { auto s = at300; s.push_back(0); return s; }(), "unexpected bytes"},
      {"other format version", patched(8, {2, 0}), "format version 2"},
      {"unknown flag", patched(10, {3, 0}), "header is damaged"},
      {"size field", patched(100, {1, 0, 0, 0}), "size field"},
      {"other release", patched(28, {1}), "old release"},
      {"other set", patched(32 + 4 * 6, {0x12, 0x34}), "different ROM set"},
      {"interrupt mode out of range", patched(kPayload + 33, {3}), "interrupt mode"},
      {"boolean not 0 or 1", patched(kPayload + 35, {2}), "IFF1"},
  };
  const std::vector<uint8_t> before = serialize(api);
  for (const Case& c : cases) {
    fe.log.clear();
    fe.messages.clear();
    const bool loaded = api.unserialize(c.bytes.data(), c.bytes.size());
    const bool shown = fe.messages.size() == 1 && fe.messages[0].find(c.logged) != std::string::npos;
    // Comparing the whole state shows that nothing was taken over before the fault was found,
    // which matters most for the cases in the payload.
    check(!loaded && logged(c.logged) && shown && serialize(api) == before,
          std::string("refused state: ") + c.name + " (shown on the screen, nothing changed)");
  }
}

bool has(const std::vector<std::string>& texts, const std::string& text) {
  for (const std::string& t : texts) {
    if (t == text) return true;
  }
  return false;
}

// The option titles: English for an English front end, the menus' Korean for a Korean one.
void check_option_languages(const CoreApi& api) {
  // Relies on open_core having called set_environment with language 0, so the English options are
  // already in fe.
  check(fe.local_titles.empty() && has(fe.us_titles, "Lives") && has(fe.us_titles, "Infinite Money") &&
            has(fe.us_titles, "ROM Mode"),
        "options in English for an English front end");
  fe.language = retro::kLanguageKorean;
  // The options are sent from within this call, so a new language only shows after calling it
  // again.
  api.set_environment(environment);
  check(has(fe.local_titles, "목숨") && has(fe.local_titles, "돈 무한") && has(fe.local_titles, "ROM 모드") &&
            has(fe.us_titles, "Lives"),
        "options in Korean for a Korean front end (English beside them)");
  fe.language = 0;
  api.set_environment(environment);
}

// Expects a loaded archive and options still at their defaults. An option is changed by editing
// fe.variables and setting the update flag; the next frame then brings it to the board, whose
// switches are read back from a state.
void check_options_and_cheats(const CoreApi& api) {
  check(fe.option_values.count("vtrn_lives") == 1 && fe.option_values.count("vtrn_coin_a") == 1 &&
            fe.option_values["vtrn_coin_a"].size() == 15 && fe.option_values.count("vtrn_cheat_sword") == 1 &&
            fe.option_values.count("vtrn_release") == 1,
        "options: the DIP switches, the release and the cheats");
  uint8_t a = 0, b = 0;
  check(dips_of(serialize(api), a, b) && a == 0xFE && b == 0xFF, "the default DIP switches are on the board");
  fe.variables["vtrn_lives"] = "3_lives";
  fe.variables["vtrn_coin_a"] = "2c3c";
  fe.variables_updated = true;
  run_frame(api, 1);
  // Lives sit in bits 2 and 3 of the first byte and coin A in the low four bits of the second. The
  // last comparison keeps the other bits at 0xF2, so the first byte as a whole is 0xF6.
  check(dips_of(serialize(api), a, b) && (a & 0x0C) == 0x04 && (b & 0x0F) == 0x06 && (a & ~0x0C) == (0xFE & ~0x0C),
        "a changed DIP option (stored by name) is on the board after the next frame");
  // An options file of an earlier version holds the raw bits: still read, and stored by name.
  fe.set_variables.clear();
  fe.variables["vtrn_lives"] = "8";   // 5 lives
  fe.variables["vtrn_coin_a"] = "1";  // 1 coin, 1 credit, 2 coins 3 credits
  fe.variables_updated = true;
  run_frame(api, 1);
  check(dips_of(serialize(api), a, b) && (a & 0x0C) == 0x08 && (b & 0x0F) == 0x01 && has(fe.set_variables, "vtrn_lives=5_lives") &&
            has(fe.set_variables, "vtrn_coin_a=1c1c_2c3c") && fe.variables["vtrn_lives"] == "5_lives",
        "the old numeric values still load and are stored again by name");

  api.cheat_set(0, true, "C123:5A+C124:A5");
  api.cheat_set(1, true, "8000:01");  // outside work RAM: refused
  run_frame(api, 2);
  // The region starts at 0xC000, so address C123 is ram[0x123]. The pointer is used again further
  // down after another frame, so the core must keep it valid while the content stays loaded.
  const auto* ram = static_cast<const uint8_t*>(api.get_memory_data(retro::kMemorySystemRam));
  check(ram != nullptr && api.get_memory_size(retro::kMemorySystemRam) == 0x1000 && ram[0x123] == 0x5A &&
            ram[0x124] == 0xA5,
        "a cheat code writes work RAM, seen through the system RAM region");
  check(logged("8000:01"), "a cheat code outside work RAM is refused with a message");
  api.cheat_reset();

  // Both are switched on here: the general cheat option and the one for this cheat.
  fe.variables["vtrn_cheats"] = "enabled";
  fe.variables["vtrn_cheat_money"] = "enabled";
  fe.variables_updated = true;
  run_frame(api, 3);
  check(ram[0x21F] == 0x09, "the cheat option \"infinite money\" writes its work RAM byte");
}

// Every option says what it does; a list whose first value is "Off" or "On" would be drawn as a
// switch; a choice's stored value is its name and its label tells it from the others.
void check_option_texts() {
  // Starts false when no options were received at all, so an empty table cannot pass as described.
  bool described = !fe.option_info.empty();
  bool lists = true;
  bool distinct = true;
  bool named = true;
  for (const auto& [key, labels] : fe.option_labels) {
    described = described && !fe.option_info[key].empty();
    if (labels.size() > 2 && (labels[0] == "Off" || labels[0] == "On")) lists = false;
    for (std::size_t k = 0; k < labels.size(); ++k) {
      // Compares each label with those before it, which covers every pair once: 15 labels make 105
      // comparisons.
      for (std::size_t j = 0; j < k; ++j) distinct = distinct && labels[j] != labels[k];
      const std::string& value = fe.option_values[key][k];
      // A value counts as raw bits if it starts with a digit and has neither an underscore nor a
      // c. So "8" fails, while "3_lives", "2c3c" and "hard" pass.
      named = named && !value.empty() && !(value[0] >= '0' && value[0] <= '9' && value.find('_') == std::string::npos &&
                                           value.find('c') == std::string::npos);
    }
  }
  check(described, "every option has a description");
  check(lists, "no option of more than two values starts with Off or On (front ends draw those as switches)");
  check(distinct, "the values of each option read differently (the coinage bonuses spelled out)");
  check(named && has(fe.option_values["vtrn_difficulty"], "hard") && has(fe.option_values["vtrn_lives"], "3_lives"),
        "the options' values are names (\"hard\", \"3_lives\"), not raw bits");
}

// A front end that answers nothing to a later log request still gets the core's messages.
void check_logger_kept(const CoreApi& api) {
  // The log interface is granted in this call and refused in the next one; the core has to go on
  // using the function it already holds.
  api.set_environment(environment);
  fe.refuse_log = true;
  api.set_environment(environment);
  fe.log.clear();
  fe.messages.clear();
  // ZZZZ is no hexadecimal address, so the code must be refused, and the refusal is what gets
  // logged.
  api.cheat_set(5, true, "ZZZZ:01");
  check(logged("ZZZZ:01") && fe.messages.size() == 1,
        "set_environment three times, the third refusing the log interface: a bad cheat code still reaches the "
        "log, and the screen");
  api.cheat_reset();
  fe.refuse_log = false;
}

// The DIP switches belong to a state: one saved on Hard runs on as Hard in a core whose option
// says Easy, until an option changes.
void check_state_switches(const CoreApi& api) {
  fe.variables["vtrn_difficulty"] = "hard";
  fe.variables_updated = true;
  for (int frame = 1; frame <= 120; ++frame) run_frame(api, frame);
  const std::vector<uint8_t> hard = serialize(api);
  std::vector<std::string> saver;
  // These are the hashes to match later: they are what the saver saw after the state, played on
  // Hard.
  for (int frame = 121; frame <= 220; ++frame) saver.push_back(run_frame(api, frame));
  fe.variables["vtrn_difficulty"] = "easy";
  fe.variables_updated = true;
  // This frame puts Easy on the board and uses up the update flag. If the flag were still set
  // after the load, the next frame could put the options' switches back over those of the state.
  run_frame(api, 1);
  fe.messages.clear();
  check(api.unserialize(hard.data(), hard.size()), "the Hard state loads into the core set to Easy");
  const bool said = fe.messages.size() == 1 && fe.messages[0].find("Difficulty Hard") != std::string::npos;
  std::vector<std::string> loader;
  for (int frame = 121; frame <= 220; ++frame) loader.push_back(run_frame(api, frame));
  uint8_t a = 0, b = 0;
  // A cleared bit 0x20 means Hard, a set one Easy.
  check(loader == saver && dips_of(serialize(api), a, b) && (a & 0x20) == 0x00,
        "the loaded state runs on as Hard: frames 121-220 equal the saver's");
  check(said, "the loaded state's switches that differ from the options are said on the screen");
  fe.variables["vtrn_lives"] = "5_lives";
  fe.variables_updated = true;
  run_frame(api, 1);
  // Only the lives were changed, yet the difficulty is Easy again too: a change applies the whole
  // set of switches and not just the one option.
  check(dips_of(serialize(api), a, b) && (a & 0x20) == 0x20 && (a & 0x0C) == 0x08,
        "a changed option gives the board the options' switches again (Easy, 5 lives)");
  fe.variables["vtrn_lives"] = "4_lives";
  fe.variables_updated = true;
  run_frame(api, 1);
}

// The left stick moves player 1 as the d-pad does.
void check_stick(const CoreApi& api) {
  // Close to the end of the 16-bit range at -32768, so it is far outside any usual dead zone. At
  // frame 1 the script presses nothing, so only the stick can press left.
  fe.stick_x = -30000;
  run_frame(api, 1);
  const std::unique_ptr<Board> left = board_of(serialize(api));
  fe.stick_x = 0;
  run_frame(api, 1);
  const std::unique_ptr<Board> centred = board_of(serialize(api));
  // A pressed input is a cleared bit, and left is 0x80. The centred run shows that the bit comes
  // back and does not stick.
  check(left != nullptr && centred != nullptr && (left->input_p1 & 0x80) == 0 && (centred->input_p1 & 0x80) != 0,
        "the left stick pushed left presses 1P left; centred it does not");
}

// A member chosen in the front end's archive browser loads its archive; a release option the
// archive does not hold falls back to what runs, with a message.
void check_content_paths(const CoreApi& api, const std::string& archive) {
  // Front ends name a file inside an archive as archive#member; the core has to cut the path at
  // the # to find the archive.
  check(load(api, archive + "#vk_main1.bin"), "\"vtrndk.zip#vk_main1.bin\" loads the archive");
  fe.variables["vtrn_release"] = "old";
  fe.messages.clear();
  fe.set_variables.clear();
  // No update flag is needed here, as the option is read during the load.
  check(load(api, archive) && fe.messages.size() == 1 && fe.messages[0].find("holds no old release") != std::string::npos &&
            has(fe.set_variables, "vtrn_release=auto"),
        "ROM Mode old for an archive of the new release: the new one runs, said, and the option back on Auto");
  fe.variables["vtrn_release"] = "old";
  fe.variables_updated = true;
  fe.messages.clear();
  fe.set_variables.clear();
  // This time the content is already running, so the change reaches the core through the update
  // flag and the game must go on with the release it has.
  run_frame(api, 1);
  check(fe.messages.size() == 1 && has(fe.set_variables, "vtrn_release=auto"),
        "ROM Mode changed to a release the archive lacks: said, and the option back on what runs");
  fe.variables["vtrn_release"] = "auto";
}

// All checks share one core and one FrontEnd, so their order counts: the refused loads come before
// any content is loaded, the default switches are tested before other checks change them, and the
// reloading checks come last.
int mode_checks(const std::string& core, const std::string& archive, const std::string& old_archive) {
  CoreApi api{};
  if (!open_core(core, api)) return 2;
  check_info(api);
  check_option_languages(api);
  std::error_code ec;
  // A random suffix keeps test runs at the same time from sharing a folder.
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path(ec) / ("vtrn-retro-host-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(scratch, ec);
  check_refused_loads(api, archive, scratch);
  std::filesystem::remove_all(scratch, ec);

  // A state of the other release is foreign to this one.
  check(load(api, old_archive), "the old release loads");
  for (int frame = 1; frame <= 10; ++frame) run_frame(api, frame);
  const std::vector<uint8_t> old_state = serialize(api);

  check(load(api, archive), "the new release loads");
  check(fe.pixel_format_set && fe.quirks_set && fe.memory_descriptors >= 2 && fe.input_descriptors == 18,
        "XRGB8888, states declared, memory map and 18 input descriptors (the service switch on L2 and L3)");
  // Cleared because the loads above may have logged lines naming the old release, which would
  // satisfy the search below.
  fe.log.clear();
  const std::vector<uint8_t> before = serialize(api);
  check(!api.unserialize(old_state.data(), old_state.size()) && logged("old release") && serialize(api) == before,
        "refused state: one of the other release (nothing changed)");
  check_states(api);
  check_options_and_cheats(api);
  check_option_texts();
  check_logger_kept(api);
  check_state_switches(api);
  check_stick(api);
  check_content_paths(api, archive);
  // Asked last, so it covers the sound of every frame run above.
  check(!fe.stereo_differs, "sound: the mono samples on both channels");
  api.unload_game();
  api.deinit();
  std::printf("%s: %d check(s) failed\n", failures == 0 ? "passed" : "FAILED", failures);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  // Each mode takes three arguments, so argc is 5 for all of them. atoi gives 0 for text that is
  // no number, and then no frame is run.
  if (mode == "hashes" && argc == 5) return mode_hashes(argv[2], argv[3], std::atoi(argv[4]));
  if (mode == "record" && argc == 5) return mode_record(argv[2], std::atoi(argv[3]), argv[4]);
  if (mode == "checks" && argc == 5) return mode_checks(argv[2], argv[3], argv[4]);
  std::fprintf(stderr,
               "usage: retro_host hashes CORE ARCHIVE FRAMES | record ARCHIVE FRAMES FILE | "
               "checks CORE ARCHIVE OLD_ARCHIVE\n");
  return 2;
}
