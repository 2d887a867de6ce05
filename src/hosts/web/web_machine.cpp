// The page's board: loading from bytes, frames, and the byte forms of states and recordings.
#include "hosts/web/web_machine.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <span>
#include <utility>

#include "board/save_state.h"
#include "romset/rom_error_text.h"
#include "romset/rom_set.h"
#include "session/input_log.h"
#include "ui/presentation/png_writer.h"

namespace {

// The loader reads a path: the archive goes into the module's in-memory file system under a
// name with no folder part.
std::filesystem::path archive_path(const std::string& name) {
  // Separators become underscores, so the name stays one component inside /sets: "a/b\c.zip" gives
  // "a_b_c.zip". An empty name becomes set.zip.
  std::string base = name.empty() ? std::string("set.zip") : name;
  for (char& c : base) {
    if (c == '/' || c == '\\') c = '_';
  }
  // These two names hold no separator and so pass the loop unchanged, yet they would name a
  // directory, which cannot be opened for writing.
  if (base == "." || base == "..") base = "set.zip";
  mkdir("/sets", 0700);  // fails harmlessly when it is there
  return std::filesystem::path("/sets") / base;
}

// An empty vector counts as success and leaves an empty file, since zero bytes asked for equals
// zero written.
bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close is tested too, because buffered bytes may fail only when they are flushed. It stands
  // first in the condition so that the file is closed even after a short write.
  return std::fclose(f) == 0 && written;
}

// The caller must have sized rgba to four bytes per pixel, as nothing is checked or grown here.
// Pixel 0x00123456 becomes the bytes 12 34 56 FF; its top byte is dropped and alpha is always
// opaque.
void copy_to_rgba(const Picture& picture, std::vector<uint8_t>& rgba) {
  uint8_t* out = rgba.data();
  for (const uint32_t pixel : picture.pixels) {
    out[0] = static_cast<uint8_t>(pixel >> 16);
    out[1] = static_cast<uint8_t>(pixel >> 8);
    out[2] = static_cast<uint8_t>(pixel);
    out[3] = 0xFF;
    out += 4;
  }
}

}  // namespace

bool web_load_set(WebMachine& machine, const std::string& name) {
  machine.message.clear();
  const std::filesystem::path path = archive_path(name);
  if (!write_bytes(path, machine.io)) {
    machine.message = rom_error_text(name, "the page could not hold the archive", RomError::load_failed);
    return false;
  }
  // As the command line does for a named archive: the new release first, then the old one.
  Release release = Release::New;
  std::string error;
  // Once a session exists the board must be asked for through it; the machine's own pointer serves
  // only the first load.
  Board& board = machine.session ? machine.session->board_for_loading() : *machine.board;
  if (!machine.session) board.power_on();  // the first set goes onto a board switched on, as the program's
  const bool loaded = load_rom_set_choosing(board, path, release, true, error);
  // The temporary copy goes before the result is looked at, so neither outcome leaves an archive
  // behind in memory.
  std::remove(path.c_str());
  if (!loaded) {
    machine.message = rom_error_text(name, error, RomError::load_failed);
    return false;
  }
  // Set only past the failure returns, so a refused archive leaves the release and name of the set
  // loaded before.
  machine.release = release;
  machine.set_name = name;
  // The board draws into its own frame buffer (recordings' checks and states cover it); the
  // picture is taken from it after each frame.
  board.picture_256 = nullptr;
  // The identity is taken from the board, so this has to follow the load.
  const RomSetIdentity identity = rom_set_identity(board, release);
  if (machine.session) {
    machine.session->rom_set_changed(identity);
  } else {
    machine.session = std::make_unique<Session>(board, identity);
    machine.session->set_host_mute(false);
  }
  // Settings read before the first set had no session to go to; this is where their DIP switches
  // reach the board.
  machine.session->set_dip_switches(machine.settings.dip_a, machine.settings.dip_b);
  request_audio_prime(machine.audio);
  return true;
}

// Without a session only the sound is cleared; picture, rgba and message keep their contents.
// Otherwise the picture is refreshed whatever the step's result, while sound is produced only by a
// normal frame that ran.
StepResult web_step(WebMachine& machine, FrameMode mode, uint32_t queued_samples, int64_t elapsed_ns) {
  machine.sound.clear();
  if (!machine.session) return StepResult::refused;
  FrameInput input;
  input_bytes_from(machine.pressed, input.p1, input.p2, input.system);
  if (machine.settings.cheats_enabled) {
    // The return value of cheat_writes becomes the span's length. The span only views the
    // machine's array, so that array must stay untouched until the step is done.
    input.cheats = std::span<const WorkRamWrite>(machine.cheat_writes.data(),
                                                 cheat_writes(machine.settings, machine.cheat_writes));
  }
  const FrameOutput out = machine.session->step(input, mode);
  // Overwritten on each step, so text left by an earlier call lasts only until the next frame.
  machine.message = out.error;
  extract_picture(machine.session->board().frame_buffer, machine.picture);
  copy_to_rgba(machine.picture, machine.rgba);
  if (out.result == StepResult::ran && mode == FrameMode::normal) {
    const std::vector<int16_t>& samples = machine.session->board().samples;
    machine.sound = prepare_audio_block(machine.audio, samples.data(), samples.size(), queued_samples, elapsed_ns);
  } else if (mode != FrameMode::normal) {
    // Frames in other modes queue no sound, so priming is requested for when normal play resumes.
    request_audio_prime(machine.audio);
  }
  return out.result;
}

// Hashes picture rather than rgba, so the opaque alpha bytes do not enter the sum.
uint32_t web_picture_crc(const WebMachine& machine) {
  uLong crc = crc32_z(0, nullptr, 0);
  uint8_t row[4 * kPictureWidth];
  for (int y = 0; y < kPictureHeight; ++y) {
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t pixel = machine.picture.pixels[y * kPictureWidth + x];
      // Lowest byte first, whatever the machine's byte order: 0x00123456 is hashed as 56 34 12 00.
      for (int b = 0; b < 4; ++b) row[4 * x + b] = static_cast<uint8_t>(pixel >> (8 * b));
    }
    // Feeding the running value back in gives the same CRC as hashing all rows in one block.
    crc = crc32_z(crc, row, sizeof row);
  }
  return static_cast<uint32_t>(crc);
}

// Takes the board's own samples, not machine.sound, so the result does not depend on how full the
// page's queue was. With no session it is the CRC of no bytes, which is 0.
uint32_t web_sound_crc(const WebMachine& machine) {
  uLong crc = crc32_z(0, nullptr, 0);
  if (!machine.session) return static_cast<uint32_t>(crc);
  for (const int16_t sample : machine.session->board().samples) {
    // The unsigned form keeps the bit pattern: sample -2 is 0xFFFE and is hashed as FE FF.
    const auto value = static_cast<uint16_t>(sample);
    const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    crc = crc32_z(crc, bytes, 2);
  }
  return static_cast<uint32_t>(crc);
}

bool web_save_state(WebMachine& machine) {
  machine.message.clear();
  if (!machine.session) {
    machine.message = "no ROM set is running";
    return false;
  }
  std::vector<uint8_t> state;
  machine.session->save_state(true, state);
  return compress_state(state, machine.io, machine.message);
}

bool web_load_state(WebMachine& machine) {
  machine.message.clear();
  if (!machine.session) {
    machine.message = "no ROM set is running";
    return false;
  }
  std::vector<uint8_t> state;
  // Unpacked into a local buffer, so a file that cannot be decompressed is refused before the
  // session is touched.
  if (!decompress_state(machine.io, state, machine.message)) return false;
  if (!machine.session->load_state(state, machine.message)) return false;
  // The loaded state's picture is shown at once.
  extract_picture(machine.session->board().frame_buffer, machine.picture);
  copy_to_rgba(machine.picture, machine.rgba);
  request_audio_prime(machine.audio);
  return true;
}

bool web_recording_bytes(WebMachine& machine) {
  machine.message.clear();
  if (!machine.session) {
    machine.message = "no ROM set is running";
    return false;
  }
  return encode_recording(machine.session->recorded(), machine.io, machine.message);
}

bool web_start_replay(WebMachine& machine) {
  machine.message.clear();
  if (!machine.session) {
    machine.message = "no ROM set is running";
    return false;
  }
  Recording recording;
  if (!parse_recording(machine.io, recording, machine.message)) return false;
  // A file that does not parse has already returned, so it does not end a recording under way.
  if (machine.session->recording()) machine.session->stop_recording();
  if (!machine.session->start_replay(std::move(recording), machine.message)) return false;
  request_audio_prime(machine.audio);
  return true;
}

// Needs no session: it encodes the last extracted picture, or the zeroed one if no frame has been
// shown.
bool web_screenshot(WebMachine& machine) {
  machine.message.clear();
  return encode_png(machine.picture, machine.io, machine.message);
}

void web_load_settings(WebMachine& machine) {
  mkdir("/settings", 0700);
  machine.settings.path = "/settings/vtrn.ini";
  write_bytes(machine.settings.path, machine.io);
  machine.settings.load();
  // With no session the values wait in machine.settings until web_load_set applies them.
  if (machine.session) machine.session->set_dip_switches(machine.settings.dip_a, machine.settings.dip_b);
}

void web_settings_text(WebMachine& machine) {
  // Saving and reading back below both need the path, which web_load_settings sets. That call also
  // takes whatever io holds as the settings text.
  if (machine.settings.path.empty()) web_load_settings(machine);
  // The current values go through the file and back, so io receives the text exactly as the
  // settings writer forms it.
  machine.settings.save();
  // Emptied before the open, so a file that cannot be opened yields empty text and not the old
  // bytes.
  machine.io.clear();
  std::FILE* f = std::fopen(machine.settings.path.c_str(), "rb");
  if (f == nullptr) return;
  uint8_t chunk[4096];
  // Only the n bytes read are appended, as the last chunk is usually short: 10000 bytes arrive as
  // 4096, 4096 and 1808.
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) {
    machine.io.insert(machine.io.end(), chunk, chunk + n);
  }
  std::fclose(f);
}
