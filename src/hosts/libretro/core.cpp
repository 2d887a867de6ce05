// The core's board, its frames and its states.
#include "hosts/libretro/core.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "game/cheats.h"
#include "game/input_config.h"
#include "game/game_options.h"
#include "game/set_loading.h"
#include "platform/utf8_path.h"
#include "romset/rom_set.h"

namespace {

// A RetroPad button and the board input it drives on one port.
struct PadInput {
  // A libretro joypad button id. The same id is read from port 0 for player1 and from port 1 for
  // player2, so one row serves both pads.
  unsigned button;
  LogicalInput player1;
  LogicalInput player2;
};

// Both the pad reading (read_pads) and the button names given to the front end (set_up_front_end)
// walk this table, so a row added here is read and labelled at once.
constexpr PadInput kPadInputs[] = {
    {retro::kJoypadLeft, kP1Left, kP2Left},        {retro::kJoypadRight, kP1Right, kP2Right},
    {retro::kJoypadUp, kP1Up, kP2Up},              {retro::kJoypadDown, kP1Down, kP2Down},
    {retro::kJoypadB, kP1Button1, kP2Button1},     {retro::kJoypadA, kP1Button2, kP2Button2},
    {retro::kJoypadSelect, kCoin1, kCoin2},        {retro::kJoypadStart, kStart1, kStart2},
};
// The service switch: further buttons of the first pad (L2, which RetroArch's keyboard pad has,
// and L3 as in earlier versions).
constexpr unsigned kServiceButtons[] = {retro::kJoypadL2, retro::kJoypadL3};
// How far the left stick must lean (of 32767) to press a direction, as the d-pad does.
constexpr int kStickThreshold = 0x4000;

// Reads one hexadecimal number of up to digits digits at text; advances text past it.
bool read_hex(const char*& text, int digits, unsigned& value) {
  // Reading stops at the first character that is not a hexadecimal digit, the terminator included,
  // so it cannot run past the end of the string. With "1F:" and digits 4, value becomes 0x1F, text
  // ends on the colon and the result is true. With no digit at all, value is 0, text stays where
  // it was and the result is false.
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

// The picture buffer is allocated once and outlasts each load, so every new board is pointed at
// the same memory. The reserves give room up front: 2 * 4096 holds 4096 samples as left and right
// pairs, and a frame within that needs no new memory.
Core::Core() : picture_(std::make_unique<std::array<uint32_t, kPictureWidth * kPictureHeight>>()) {
  stereo_.reserve(2 * 4096);
  state_.reserve(state_size(false));
  frame_cheats_.reserve(kMaxCheatWrites);
}

// The environment is stored first because the logger and language helpers both ask through
// environment_.
void Core::set_environment(retro_environment_t environment) {
  environment_ = environment;
  ask_for_logger();
  read_language();
  options_.announce(environment);
}

void Core::init() { ask_for_logger(); }

void Core::ask_for_logger() {
  if (environment_ == nullptr) return;
  retro_log_callback logging{};
  // A front end may answer nothing on a later call: the logger it gave before still works.
  if (environment_(retro::kEnvGetLogInterface, &logging) && logging.log != nullptr) log_printf_ = logging.log;
}

// The number is set to 0 again after a refused call, since the front end may have written to it.
// Any language other than Korean selects the English texts.
void Core::read_language() {
  unsigned language = 0;
  if (environment_ == nullptr || !environment_(retro::kEnvGetLanguage, &language)) language = 0;
  korean_ = language == retro::kLanguageKorean;
}

// The line is logged before it is shown, so it is kept even when there is no environment. Front
// ends with message interface version 1 or later get the extended message; the plain one is sent
// when the version is lower or the extended call is refused.
void Core::tell(retro::LogLevel level, const CoreText& text) const {
  const std::string& line = text.in(korean_);
  log(level, line);
  if (environment_ == nullptr) return;
  unsigned version = 0;
  if (!environment_(retro::kEnvGetMessageInterfaceVersion, &version)) version = 0;
  if (version >= 1) {
    // The duration here is in milliseconds, while the older message below counts frames: 4000 ms
    // and 240 frames are both four seconds at 60 frames a second. The progress of -1 means the
    // message has no progress to show.
    const retro_message_ext message{line.c_str(), 4000, 1, level, retro::MessageTarget::osd,
                                    retro::MessageType::notification, -1};
    if (environment_(retro::kEnvSetMessageExt, const_cast<retro_message_ext*>(&message))) return;
  }
  const retro_message message{line.c_str(), 240};
  environment_(retro::kEnvSetMessage, const_cast<retro_message*>(&message));
}

// A refusal is only logged. The caller's own record of the option does not depend on the front end
// storing it.
void Core::set_option(const char* key, const char* value) {
  if (environment_ == nullptr) return;
  retro_variable variable{key, value};
  if (!environment_(retro::kEnvSetVariable, &variable)) {
    log(retro::LogLevel::info, std::string("the front end cannot set the option ") + key + " to " + value);
  }
}

void Core::log(retro::LogLevel level, const std::string& line) const {
  if (log_printf_ != nullptr) {
    // The line is passed as an argument and not as the format, so a percent sign in a file name is
    // printed as it is.
    log_printf_(level, "[VTRN] %s\n", line.c_str());
  } else {
    std::fprintf(stderr, "[VTRN] %s\n", line.c_str());
  }
}

void Core::log_lines(retro::LogLevel level, const std::string& text) const {
  std::size_t start = 0;
  // The test is <= so that the search also ends cleanly on text without a last newline. For
  // "a\n\nb" the passes find "a", an empty piece that is skipped, and "b"; start then becomes 5,
  // past the size of 4.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) log(level, text.substr(start, end - start));
    start = end + 1;
  }
}

// This replaces values_ as a whole but does not touch the board. The callers carry the values on:
// load_game through open_set, run through reload_for_release_choice and apply_option_dips.
void Core::read_options() {
  values_ = options_.read(environment_);
  for (const retro_variable& renamed : values_.renamed) {
    log(retro::LogLevel::info, std::string("option ") + renamed.key + ": an earlier version's value, now " +
                                   renamed.value);
    set_option(renamed.key, renamed.value);
  }
}

bool Core::load_game(const char* path) {
  // The old set goes before anything is checked, so each failure below leaves the core with
  // nothing loaded. The new board and session stay in locals until open_set succeeds, which keeps
  // loaded() false up to then.
  unload_game();
  ask_for_logger();
  read_language();
  if (path == nullptr || path[0] == '\0') {
    tell(retro::LogLevel::error, no_content_text());
    return false;
  }
  read_options();
  const std::filesystem::path archive = content_archive(path);
  ContentReleases releases;
  CoreText problem;
  if (!check_content(archive, releases, problem)) {
    log(retro::LogLevel::error, "cannot use " + std::string(path));
    tell(retro::LogLevel::error, problem);
    return false;
  }
  // The release the option names when the archive holds it, else the one it holds.
  const bool wants_old = values_.release == ReleaseChoice::old_release;
  const bool wants_new = values_.release == ReleaseChoice::new_release;
  // The new release is the starting choice whenever the archive holds it, so only a wish for the
  // old one needs a line of its own. An archive with both gives New for automatic and Old for
  // old_release; one with only the new release gives New even when the old one is wanted, and the
  // player is told further down.
  Release release = releases.new_release ? Release::New : Release::Old;
  if (wants_old && releases.old_release) release = Release::Old;
  auto board = std::make_unique<Board>();
  // The board is powered on before the session is built on it. The session is given the board
  // itself, and moving the unique_ptr later does not change the board's address.
  board->power_on();
  auto session = std::make_unique<Session>(*board, RomSetIdentity{});
  SetFailure failure;
  // release_ is handed over here and is not assigned by any other line of the class. The code
  // below reads it as the release that really runs and compares it with the wish.
  if (!open_set(*session, SetRequest{archive, release, false, SetOpening::start_up},
                SetSteps{{}, &values_.settings}, release_, failure)) {
    log(retro::LogLevel::error, "cannot load " + utf8_of(archive));
    tell(retro::LogLevel::error, unusable_set_text(archive, failure.detail));
    return false;
  }
  archive_ = utf8_of(archive);
  releases_ = releases;
  board_ = std::move(board);
  session_ = std::move(session);
  board_->picture_256 = picture_->data();  // the board renders the picture handed over (not frame_buffer)
  session_->set_host_mute(false);
  // These are the switches open_set was just given. Recording them keeps the next option update
  // from setting them again when only some other option changed.
  option_dip_a_ = values_.settings.dip_a;
  option_dip_b_ = values_.settings.dip_b;
  // 0xFFFF stands for "no loaded state has been reported yet", so the first differing state of
  // this set is announced.
  told_state_dips_ = 0xFFFF;
  release_option_ = wants_old ? CoreOptions::kReleaseOld : wants_new ? CoreOptions::kReleaseNew : CoreOptions::kReleaseAuto;
  log(retro::LogLevel::info, std::string("loaded ") + release_set_name(release_) + " from " + archive_);
  if ((wants_old && release_ != Release::Old) || (wants_new && release_ != Release::New)) {
    tell(retro::LogLevel::warn,
         {utf8_of(archive.filename()) + "에는 " + (wants_old ? "구버전" : "신버전") + "이 없어 " +
              (release_ == Release::Old ? "구버전" : "신버전") + "을 실행합니다. ROM 모드는 자동이 됩니다.",
          utf8_of(archive.filename()) + " holds no " + (wants_old ? "old" : "new") + " release: running the " +
              (release_ == Release::Old ? "old" : "new") + " one. ROM Mode is set to Auto."});
    // The value in effect becomes Auto together with the front end's copy.
    // reload_for_release_choice later uses release_option_ as the value to go back to.
    release_option_ = CoreOptions::kReleaseAuto;
    set_option(CoreOptions::kReleaseKey, release_option_);
  }

  set_up_front_end();
  if (environment_ != nullptr) {
    // The picture is an array of 32-bit pixels and no other format is produced, so a refusal ends
    // the load. The set is already in the members by now and must be unloaded, or loaded() would
    // stay true after a failed load.
    unsigned format = retro::kPixelFormatXrgb8888;
    if (!environment_(retro::kEnvSetPixelFormat, &format)) {
      log(retro::LogLevel::error, "the front end cannot show XRGB8888 pictures");
      unload_game();
      return false;
    }
  }
  return true;
}

void Core::set_up_front_end() {
  const bool korean = korean_;
  if (environment_ == nullptr) return;
  // Readable names for the pads' buttons (kept while loaded: the front end keeps the pointers).
  std::vector<std::string>& names = input_names_;
  std::vector<retro_input_descriptor>& descriptors = input_descriptors_;
  names.clear();
  descriptors.clear();
  // The descriptors keep pointers into these strings, and a growing vector would move them and
  // leave the pointers dangling. The reserve covers every label pushed below: 2 * 8 pad labels and
  // 2 service labels, 18 in all. A further label needs a larger reserve.
  names.reserve(2 * std::size(kPadInputs) + std::size(kServiceButtons));
  const auto label = [&](LogicalInput input) {
    names.push_back(korean ? kLogicalInputs[input].label : kLogicalInputs[input].english);
    return names.back().c_str();
  };
  for (unsigned port = 0; port < 2; ++port) {
    for (const PadInput& pad : kPadInputs) {
      descriptors.push_back({port, retro::kDeviceJoypad, 0, pad.button, label(port == 0 ? pad.player1 : pad.player2)});
    }
  }
  for (const unsigned button : kServiceButtons) {
    descriptors.push_back({0, retro::kDeviceJoypad, 0, button, label(kService)});
  }
  // A descriptor with a null description ends the list for the front end.
  descriptors.push_back({0, 0, 0, 0, nullptr});
  environment_(retro::kEnvSetInputDescriptors, descriptors.data());

  // States are plain bytes of a fixed size, the same on every machine: no quirks to declare.
  uint64_t quirks = 0;
  environment_(retro::kEnvSetSerializationQuirks, &quirks);

  // Each row gives a piece of the board's memory and the address at which the board's processor
  // sees it, so work RAM starts at 0xC000. The pointers lead into the current board, so the map is
  // sent again for each load; a change of release keeps the board and needs no new map.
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
  // The session goes first because it was built on the board. Option values and front-end cheat
  // codes are not cleared here and carry over to the next load.
  session_.reset();
  board_.reset();
  archive_.clear();
}

void Core::reload_for_release_choice() {
  const char* const chosen = values_.release == ReleaseChoice::old_release   ? CoreOptions::kReleaseOld
                             : values_.release == ReleaseChoice::new_release ? CoreOptions::kReleaseNew
                                                                              : CoreOptions::kReleaseAuto;
  // Automatic is satisfied by whatever runs, so choosing it never reloads the set.
  if (values_.release == ReleaseChoice::automatic) {
    release_option_ = chosen;
    return;
  }
  const Release wanted = values_.release == ReleaseChoice::old_release ? Release::Old : Release::New;
  const bool held = wanted == Release::Old ? releases_.old_release : releases_.new_release;
  const std::string name = utf8_of(path_from_utf8(archive_).filename());
  if (!held) {
    // The option goes back to what it was, which is what runs.
    tell(retro::LogLevel::warn,
         {name + "에는 " + (wanted == Release::Old ? "구버전" : "신버전") + "이 없습니다. 지금의 " +
              (release_ == Release::Old ? "구버전" : "신버전") + "을 계속 실행합니다.",
          name + " holds no " + (wanted == Release::Old ? "old" : "new") + " release: the " +
              (release_ == Release::Old ? "old" : "new") + " one runs on."});
    // release_option_ has not been changed yet at this point, so it still names the earlier value.
    set_option(CoreOptions::kReleaseKey, release_option_);
    return;
  }
  release_option_ = chosen;
  // Moving from Auto to New while the new release runs ends here: the choice is recorded and the
  // game goes on undisturbed.
  if (wanted == release_) return;
  SetFailure failure;
  // The release is opened in the existing session, so the board, its picture pointer and the
  // memory map given to the front end stay the same.
  if (!open_set(*session_, SetRequest{path_from_utf8(archive_), wanted, false, SetOpening::release_option},
                SetSteps{{}, &values_.settings}, release_, failure)) {
    tell(retro::LogLevel::warn, unusable_set_text(path_from_utf8(archive_), failure.detail));
    return;
  }
  // open_set already received these switches. run calls apply_option_dips next, which then finds
  // no change and returns.
  option_dip_a_ = values_.settings.dip_a;
  option_dip_b_ = values_.settings.dip_b;
  log(retro::LogLevel::info, std::string("loaded ") + release_set_name(release_) + " from " + archive_);
}

void Core::apply_option_dips() {
  // Only a changed option sets the switches: a loaded state keeps its own until then (netplay
  // repairs a peer's board with the host's state, switches included).
  if (values_.settings.dip_a == option_dip_a_ && values_.settings.dip_b == option_dip_b_) return;
  option_dip_a_ = values_.settings.dip_a;
  option_dip_b_ = values_.settings.dip_b;
  session_->set_dip_switches(option_dip_a_, option_dip_b_);
  // The board now follows the options again, so a state that differs by the same pair later is
  // worth announcing once more.
  told_state_dips_ = 0xFFFF;
}

// This must follow each change to codes_, because run reads only the flat list. Writes are joined
// in order of code index, and the reserve leaves room for the largest set of menu cheats plus all
// codes, so adding them in a frame does not allocate.
void Core::rebuild_frame_cheats() {
  code_writes_.clear();
  for (const auto& [index, writes] : codes_) code_writes_.insert(code_writes_.end(), writes.begin(), writes.end());
  frame_cheats_.reserve(kMaxCheatWrites + code_writes_.size());
}

void Core::read_pads(uint8_t& p1, uint8_t& p2, uint8_t& system) const {
  // Each source below only sets entries to true, so d-pad and stick add up and neither releases
  // what the other holds. Without an input callback everything counts as released.
  bool pressed[kLogicalInputCount] = {};
  if (input_state_ != nullptr) {
    for (unsigned port = 0; port < 2; ++port) {
      for (const PadInput& pad : kPadInputs) {
        if (input_state_(port, retro::kDeviceJoypad, 0, pad.button) != 0) {
          pressed[port == 0 ? pad.player1 : pad.player2] = true;
        }
      }
      // The left stick moves the player as the d-pad does.
      const int x = input_state_(port, retro::kDeviceAnalog, retro::kAnalogLeft, retro::kAnalogX);
      const int y = input_state_(port, retro::kDeviceAnalog, retro::kAnalogLeft, retro::kAnalogY);
      const bool second = port == 1;
      if (x <= -kStickThreshold) pressed[second ? kP2Left : kP1Left] = true;
      if (x >= kStickThreshold) pressed[second ? kP2Right : kP1Right] = true;
      if (y <= -kStickThreshold) pressed[second ? kP2Up : kP1Up] = true;
      if (y >= kStickThreshold) pressed[second ? kP2Down : kP1Down] = true;
    }
    for (const unsigned button : kServiceButtons) {
      if (input_state_(0, retro::kDeviceJoypad, 0, button) != 0) pressed[kService] = true;
    }
  }
  input_bytes_from(pressed, p1, p2, system);
}

void Core::run() {
  // The poll comes before the test for a loaded set, so the front end is polled on every call.
  if (input_poll_ != nullptr) input_poll_();
  if (!loaded()) return;
  bool updated = false;
  // The options are read again only when the front end reports a change. The release is dealt with
  // before the switches, since opening another release already hands the switches over.
  if (environment_ != nullptr && environment_(retro::kEnvGetVariableUpdate, &updated) && updated) {
    read_options();
    reload_for_release_choice();
    apply_option_dips();
  }

  FrameInput input;
  read_pads(input.p1, input.p2, input.system);
  frame_cheats_.clear();
  if (values_.settings.cheats_enabled) {
    CheatWrites writes;
    // writes is a fixed array and count says how much of it was filled; only that part is copied.
    const std::size_t count = cheat_writes(values_.settings, writes);
    frame_cheats_.insert(frame_cheats_.end(), writes.begin(), writes.begin() + static_cast<std::ptrdiff_t>(count));
  }
  // Front-end codes are added even when the cheat menu is switched off, and they come after the
  // menu's writes in the list.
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
  // The board's sound is mono, and each sample is written twice to make a left and right pair: 5,
  // -3 becomes 5, 5, -3, -3.
  stereo_.resize(2 * samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    stereo_[2 * i] = samples[i];
    stereo_[2 * i + 1] = samples[i];
  }
  std::size_t sent = 0;
  // The callback counts pairs and may take fewer than offered, so the pointer moves by two values
  // for each pair taken. If 500 of 735 are taken, the next call starts at value 1000 and offers
  // 235. When it takes none, the rest of the frame's sound is dropped instead of looping forever.
  while (sent < samples.size()) {
    const std::size_t taken = audio_batch_(stereo_.data() + 2 * sent, samples.size() - sent);
    if (taken == 0) break;
    sent += taken;
  }
}

void Core::reset() {
  if (!loaded()) return;
  // Switches that came from a loaded state end here too, as the options' values are set whether or
  // not they changed.
  session_->reset();
  // The reset button brings the factory switches back; the options then set theirs.
  option_dip_a_ = values_.settings.dip_a;
  option_dip_b_ = values_.settings.dip_b;
  session_->set_dip_switches(option_dip_a_, option_dip_b_);
}

std::size_t Core::serialize_size() const { return loaded() ? state_size(false) : 0; }

bool Core::serialize(void* data, std::size_t size) {
  // A larger buffer is accepted; the bytes after the state are left as they were.
  if (!loaded() || data == nullptr || size < state_size(false)) return false;
  session_->save_state(false, state_);
  std::memcpy(data, state_.data(), state_.size());
  return true;
}

bool Core::unserialize(const void* data, std::size_t size) {
  if (!loaded()) return false;
  std::span<const uint8_t> state;
  // Null data becomes an empty span, so the refusal and its reason come from load_state as for any
  // other unusable state.
  if (data != nullptr) state = std::span<const uint8_t>(static_cast<const uint8_t*>(data), size);
  std::string error;
  if (!session_->load_state(state, error)) {
    tell(retro::LogLevel::error, {"상태를 불러오지 않았습니다: " + error, "State refused: " + error});
    return false;
  }
  say_state_switches();
  return true;
}

void Core::say_state_switches() {
  const Board& board = session_->board();
  // Both switch bytes form one number for comparing: 0x12 and 0x34 give 0x1234. A front end that
  // loads states in quick succession would otherwise repeat the same message each time.
  const uint16_t pair = static_cast<uint16_t>(board.dip_a << 8 | board.dip_b);
  if ((board.dip_a == option_dip_a_ && board.dip_b == option_dip_b_) || pair == told_state_dips_) return;
  told_state_dips_ = pair;
  std::string ko;
  std::string en;
  for (const DipSetting& dip : kDipSettings) {
    const int in_state = dip_value(dip, board.dip_a, board.dip_b);
    // Only settings whose value differs from the options are listed, each with the state's value.
    // A switch position that matches no choice in the table is shown as "?".
    if (in_state == dip_value(dip, option_dip_a_, option_dip_b_)) continue;
    const int index = choice_index(dip.choices, in_state);
    const GameText value = index >= 0 ? option_label(dip.choices[static_cast<std::size_t>(index)])
                                      : GameText{"?", "?"};
    ko += std::string(ko.empty() ? "" : ", ") + dip.title.korean + " " + value.korean;
    en += std::string(en.empty() ? "" : ", ") + dip.title.english + " " + value.english;
  }
  tell(retro::LogLevel::info,
       {"불러온 상태의 DIP 스위치(" + ko + ")가 코어 옵션과 다릅니다. 옵션을 바꿀 때까지 상태의 스위치로 실행합니다.",
        "The loaded state's DIP switches (" + en + ") differ from the core options: they stay until an option "
        "is changed."});
}

void Core::cheat_reset() {
  codes_.clear();
  rebuild_frame_cheats();
}

void Core::cheat_set(unsigned index, bool enabled, const char* code) {
  // The old code of this index goes first, so a disabled, null, empty or refused code leaves the
  // index without writes.
  codes_.erase(index);
  if (enabled && code != nullptr) {
    std::vector<WorkRamWrite> writes;
    const char* text = code;
    while (*text != '\0') {
      unsigned address = 0;
      unsigned value = 0;
      // The order of the tests matters, as each moves text on for the next. "C012:05+C013:FF"
      // gives two writes; "C0000:1" fails because a fifth digit stands where the colon must be.
      // After a failure text may be past the terminator, so the loop must be left without reading
      // it again.
      const bool ok = read_hex(text, 4, address) && *text++ == ':' && read_hex(text, 2, value) &&
                      (*text == '\0' || *text == '+') && address >= 0xC000 && address <= 0xCFFF;
      if (!ok) {
        tell(retro::LogLevel::warn,
             {std::string("치트 코드 \"") + code + "\"를 쓰지 않습니다: 코드는 16진수 AAAA:VV, 주소는 C000-CFFF입니다.",
              std::string("Cheat code \"") + code + "\" ignored: codes are AAAA:VV in hexadecimal, addresses C000-CFFF."});
        // One bad part refuses the whole code, including the parts before it that were read well.
        writes.clear();
        break;
      }
      writes.push_back(WorkRamWrite{static_cast<uint16_t>(address), static_cast<uint8_t>(value), 0xFF});
      // The plus is skipped without asking for more, so "C000:01+" counts as one write.
      if (*text == '+') ++text;
    }
    if (!writes.empty()) codes_[index] = std::move(writes);
  }
  rebuild_frame_cheats();
}

void* Core::memory_data(unsigned id) {
  // The pointer leads into the current board and is good only until the set is unloaded.
  // memory_size uses the same condition, so a null pointer goes with size 0.
  return id == retro::kMemorySystemRam && loaded() ? board_->work_ram : nullptr;
}

std::size_t Core::memory_size(unsigned id) const {
  return id == retro::kMemorySystemRam && loaded() ? sizeof board_->work_ram : 0;
}
