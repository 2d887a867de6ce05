// The core's board, its frames and its states.
#include "hosts/libretro/core.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "game/cheats.h"
#include "game/input_config.h"
#include "game/set_loading.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"

namespace {

// A RetroPad button and the board input it drives on one port.
struct PadInput {
  unsigned button;
  LogicalInput player1;
  LogicalInput player2;
};

constexpr PadInput kPadInputs[] = {
    {retro::kJoypadLeft, kP1Left, kP2Left},        {retro::kJoypadRight, kP1Right, kP2Right},
    {retro::kJoypadUp, kP1Up, kP2Up},              {retro::kJoypadDown, kP1Down, kP2Down},
    {retro::kJoypadB, kP1Button1, kP2Button1},     {retro::kJoypadA, kP1Button2, kP2Button2},
    {retro::kJoypadSelect, kCoin1, kCoin2},        {retro::kJoypadStart, kStart1, kStart2},
};
// The service switch: a further button of the first pad.
constexpr unsigned kServiceButton = retro::kJoypadL3;

// Reads one hexadecimal number of up to digits digits at text; advances text past it.
bool read_hex(const char*& text, int digits, unsigned& value) {
  value = 0;
  int count = 0;
  for (; count < digits; ++count) {
    const char c = text[count];
    const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) break;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  text += count;
  return count > 0;
}

}  // namespace

Core::Core() : picture_(std::make_unique<std::array<uint32_t, kPictureWidth * kPictureHeight>>()) {
  stereo_.reserve(2 * 4096);
  state_.reserve(state_size(false));
  frame_cheats_.reserve(kMaxCheatWrites);
}

void Core::set_environment(retro_environment_t environment) {
  environment_ = environment;
  retro_log_callback logging{};
  log_printf_ = environment(retro::kEnvGetLogInterface, &logging) ? logging.log : nullptr;
  options_.announce(environment);
}

void Core::log(retro::LogLevel level, const std::string& line) const {
  if (log_printf_ != nullptr) {
    log_printf_(level, "[VTRN] %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "[VTRN] %s\n", line.c_str());
  }
}

void Core::log_lines(retro::LogLevel level, const std::string& text) const {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) log(level, text.substr(start, end - start));
    start = end + 1;
  }
}

void Core::read_options() { values_ = options_.read(environment_); }

bool Core::load_game(const char* path) {
  unload_game();
  if (path == nullptr || path[0] == '\0') {
    log(retro::LogLevel::error, "no ROM set archive was given (the core needs a vtrndk.zip or vtrnkod.zip)");
    return false;
  }
  read_options();
  auto board = std::make_unique<Board>();
  board->power_on();
  auto session = std::make_unique<Session>(*board, RomSetIdentity{});
  const SetRequest request{path_from_utf8(path),
                           values_.release == ReleaseChoice::old_release ? Release::Old : Release::New,
                           values_.release == ReleaseChoice::automatic, SetOpening::start_up};
  SetFailure failure;
  if (!open_set(*session, request, SetSteps{{}, &values_.settings}, release_, failure)) {
    log_lines(retro::LogLevel::error, failure.text);
    return false;
  }
  archive_ = path;
  board_ = std::move(board);
  session_ = std::move(session);
  board_->picture_256 = picture_->data();  // the board renders the picture handed over (not frame_buffer)
  session_->set_host_mute(false);
  log(retro::LogLevel::info, std::string("loaded ") + release_set_name(release_) + " from " + archive_);

  unsigned language = 0;
  if (environment_ == nullptr || !environment_(retro::kEnvGetLanguage, &language)) language = 0;
  set_up_front_end(language == retro::kLanguageKorean);
  if (environment_ != nullptr) {
    unsigned format = retro::kPixelFormatXrgb8888;
    if (!environment_(retro::kEnvSetPixelFormat, &format)) {
      log(retro::LogLevel::error, "the front end cannot show XRGB8888 pictures");
      unload_game();
      return false;
    }
  }
  return true;
}

void Core::set_up_front_end(bool korean) {
  if (environment_ == nullptr) return;
  // Readable names for the pads' buttons (kept while loaded: the front end keeps the pointers).
  std::vector<std::string>& names = input_names_;
  std::vector<retro_input_descriptor>& descriptors = input_descriptors_;
  names.clear();
  descriptors.clear();
  names.reserve(2 * std::size(kPadInputs) + 1);
  const auto label = [&](LogicalInput input) {
    names.push_back(korean ? kLogicalInputs[input].label : kLogicalInputs[input].english);
    return names.back().c_str();
  };
  for (unsigned port = 0; port < 2; ++port) {
    for (const PadInput& pad : kPadInputs) {
      descriptors.push_back({port, retro::kDeviceJoypad, 0, pad.button, label(port == 0 ? pad.player1 : pad.player2)});
    }
  }
  descriptors.push_back({0, retro::kDeviceJoypad, 0, kServiceButton, label(kService)});
  descriptors.push_back({0, 0, 0, 0, nullptr});
  environment_(retro::kEnvSetInputDescriptors, descriptors.data());

  // States are plain bytes of a fixed size, the same on every machine: no quirks to declare.
  uint64_t quirks = 0;
  environment_(retro::kEnvSetSerializationQuirks, &quirks);

  memory_map_ = {
      {retro::kMemDescConst, board_->program_rom, 0, 0x0000, 0, 0, 0x8000, nullptr},
      {retro::kMemDescSystemRam, board_->work_ram, 0, 0xC000, 0, 0, sizeof board_->work_ram, nullptr},
      {0, board_->sprite_ram, 0, 0xD000, 0, 0, sizeof board_->sprite_ram, nullptr},
      {0, board_->palette_ram, 0, 0xD800, 0, 0, sizeof board_->palette_ram, nullptr},
  };
  retro_memory_map map{memory_map_.data(), static_cast<unsigned>(memory_map_.size())};
  environment_(retro::kEnvSetMemoryMaps, &map);
}

void Core::unload_game() {
  session_.reset();
  board_.reset();
  archive_.clear();
}

void Core::reload_for_release_choice() {
  const bool automatic = values_.release == ReleaseChoice::automatic;
  const Release wanted = values_.release == ReleaseChoice::old_release ? Release::Old : Release::New;
  if (automatic || wanted == release_) return;
  SetFailure failure;
  if (!open_set(*session_, SetRequest{path_from_utf8(archive_), wanted, false, SetOpening::release_option},
                SetSteps{{}, &values_.settings}, release_, failure)) {
    log_lines(retro::LogLevel::warn, failure.text);
    return;
  }
  log(retro::LogLevel::info, std::string("loaded ") + release_set_name(release_) + " from " + archive_);
}

void Core::rebuild_frame_cheats() {
  code_writes_.clear();
  for (const auto& [index, writes] : codes_) code_writes_.insert(code_writes_.end(), writes.begin(), writes.end());
  frame_cheats_.reserve(kMaxCheatWrites + code_writes_.size());
}

void Core::read_pads(uint8_t& p1, uint8_t& p2, uint8_t& system) const {
  bool pressed[kLogicalInputCount] = {};
  if (input_state_ != nullptr) {
    for (unsigned port = 0; port < 2; ++port) {
      for (const PadInput& pad : kPadInputs) {
        if (input_state_(port, retro::kDeviceJoypad, 0, pad.button) != 0) {
          pressed[port == 0 ? pad.player1 : pad.player2] = true;
        }
      }
    }
    pressed[kService] = input_state_(0, retro::kDeviceJoypad, 0, kServiceButton) != 0;
  }
  input_bytes_from(pressed, p1, p2, system);
}

void Core::run() {
  if (input_poll_ != nullptr) input_poll_();
  if (!loaded()) return;
  bool updated = false;
  if (environment_ != nullptr && environment_(retro::kEnvGetVariableUpdate, &updated) && updated) {
    read_options();
    reload_for_release_choice();
  }
  // The switches are part of a state: after a state from before a change, set them again.
  const Board& board = session_->board();
  if (board.dip_a != values_.settings.dip_a || board.dip_b != values_.settings.dip_b) {
    session_->set_dip_switches(values_.settings.dip_a, values_.settings.dip_b);
  }

  FrameInput input;
  read_pads(input.p1, input.p2, input.system);
  frame_cheats_.clear();
  if (values_.settings.cheats_enabled) {
    CheatWrites writes;
    const std::size_t count = cheat_writes(values_.settings, writes);
    frame_cheats_.insert(frame_cheats_.end(), writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(count));
  }
  frame_cheats_.insert(frame_cheats_.end(), code_writes_.begin(), code_writes_.end());
  input.cheats = frame_cheats_;
  session_->step(input, FrameMode::normal);
  send_picture();
  send_sound();
}

void Core::send_picture() {
  // The board wrote the picture at the front end's width while it rendered the frame.
  if (video_ != nullptr) video_(picture_->data(), kPictureWidth, kPictureHeight, kPictureWidth * sizeof(uint32_t));
}

void Core::send_sound() {
  const std::vector<int16_t>& samples = board_->samples;
  if (audio_batch_ == nullptr || samples.empty()) return;
  stereo_.resize(2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    stereo_[2 * i] = samples[i];
    stereo_[2 * i + 1] = samples[i];
  }
  std::size_t sent = 0;
  while (sent < samples.size()) {
    const std::size_t taken = audio_batch_(stereo_.data() + 2 * sent, samples.size() - sent);
    if (taken == 0) break;
    sent += taken;
  }
}

void Core::reset() {
  if (!loaded()) return;
  session_->reset();
  session_->set_dip_switches(values_.settings.dip_a, values_.settings.dip_b);
}

std::size_t Core::serialize_size() const { return loaded() ? state_size(false) : 0; }

bool Core::serialize(void* data, std::size_t size) {
  if (!loaded() || data == nullptr || size < state_size(false)) return false;
  session_->save_state(false, state_);
  std::memcpy(data, state_.data(), state_.size());
  return true;
}

bool Core::unserialize(const void* data, std::size_t size) {
  if (!loaded()) return false;
  std::span<const uint8_t> state;
  if (data != nullptr) state = std::span<const uint8_t>(static_cast<const uint8_t*>(data), size);
  std::string error;
  if (!session_->load_state(state, error)) {
    log(retro::LogLevel::error, "state refused: " + error);
    return false;
  }
  return true;
}

void Core::cheat_reset() {
  codes_.clear();
  rebuild_frame_cheats();
}

void Core::cheat_set(unsigned index, bool enabled, const char* code) {
  codes_.erase(index);
  if (enabled && code != nullptr) {
    std::vector<WorkRamWrite> writes;
    const char* text = code;
    while (*text != '\0') {
      unsigned address = 0;
      unsigned value = 0;
      const bool ok = read_hex(text, 4, address) && *text++ == ':' && read_hex(text, 2, value) &&
                      (*text == '\0' || *text == '+') && address >= 0xC000 && address <= 0xCFFF;
      if (!ok) {
        log(retro::LogLevel::warn, std::string("cheat code \"") + code +
                                       "\" ignored: codes are AAAA:VV in hexadecimal, addresses C000-CFFF");
        writes.clear();
        break;
      }
      writes.push_back(WorkRamWrite{static_cast<uint16_t>(address), static_cast<uint8_t>(value), 0xFF});
      if (*text == '+') ++text;
    }
    if (!writes.empty()) codes_[index] = std::move(writes);
  }
  rebuild_frame_cheats();
}

void* Core::memory_data(unsigned id) {
  return id == retro::kMemorySystemRam && loaded() ? board_->work_ram : nullptr;
}

std::size_t Core::memory_size(unsigned id) const {
  return id == retro::kMemorySystemRam && loaded() ? sizeof board_->work_ram : 0;
}
