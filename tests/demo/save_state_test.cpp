// Save states on the demo game: a loaded state continues exactly as the board it was taken from
// (picture, sound and RAM, frame by frame), and every kind of bad state is refused with the board
// left as it was.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "ui/playback/state_files.h"
#include "board/save_state.h"
#include "demo_board.h"
#include "romset/rom_set.h"
#include "support/temp_dir.h"

namespace {

// The scripted player: a coin, a start, then moves and shots from a fixed pseudo-random walk.
DemoInputs scripted_input(uint64_t frame) {
  DemoInputs in;
  if (frame >= 20 && frame < 24) in.system = 0xFE;  // coin 1
  if (frame >= 40 && frame < 44) in.system = 0xFB;  // start 1
  if (frame >= 60) {
    uint32_t x = static_cast<uint32_t>(frame / 7) * 2654435761u;
    x ^= x >> 13;
    in.p1 = static_cast<uint8_t>(~((x & 0x0F) | ((frame % 5 == 0) ? 0x10 : 0) | ((frame % 23 == 0) ? 0x20 : 0)));
  }
  return in;
}

struct FrameTrace {
  uint32_t picture;
  uint32_t sound;
  uint32_t ram;
  bool operator==(const FrameTrace&) const = default;
};

FrameTrace trace_of(const Board& b) {
  FrameTrace t;
  t.picture = crc32_of(reinterpret_cast<const uint8_t*>(b.frame_buffer), sizeof b.frame_buffer);
  t.sound = crc32_of(reinterpret_cast<const uint8_t*>(b.samples.data()), b.samples.size() * sizeof(int16_t));
  uLong ram = crc32(0, b.work_ram, sizeof b.work_ram);
  ram = crc32(ram, b.sound_ram, sizeof b.sound_ram);
  ram = crc32(ram, b.sprite_ram, sizeof b.sprite_ram);
  ram = crc32(ram, b.palette_ram, sizeof b.palette_ram);
  ram = crc32(ram, b.video_ram, sizeof b.video_ram);
  t.ram = static_cast<uint32_t>(ram);
  return t;
}

// Runs frames with the scripted inputs, from the board's own frame count on.
std::vector<FrameTrace> run_traced(Board& b, int frames) {
  std::vector<FrameTrace> trace;
  for (int i = 0; i < frames; ++i) {
    const DemoInputs in = scripted_input(b.frame_count);
    b.set_inputs(in.p1, in.p2, in.system);
    b.run_frame();
    trace.push_back(trace_of(b));
  }
  return trace;
}

bool sound_playing(const Board& b) {
  for (const int16_t s : b.samples) {
    if (s != 0) return true;
  }
  return false;
}

// Overwrites with junk every byte of the board that a state may have to restore: CPU registers,
// RAMs, collision tables, latches, line counters, tone generators and the sample clock. Only
// what a state never carries is kept (ROMs, colour table, bus wiring, the host's mute, clocks).
// A field the state format forgot then shows as a difference in the traces (or as an invalid
// bool under UBSan), wherever it sits in these ranges.
void scramble(Board& b) {
  constexpr uint8_t kJunk = 0xA5;
  for (Z80Cpu* cpu : {&b.main_cpu, &b.sound_cpu}) {
    const Z80Cpu wiring = *cpu;
    std::memset(static_cast<void*>(cpu), kJunk, sizeof *cpu);
    cpu->read = wiring.read;
    cpu->write = wiring.write;
    cpu->port_in = wiring.port_in;
    cpu->port_out = wiring.port_out;
    cpu->user = wiring.user;
  }
  auto fill = [](void* first, void* end) {
    std::memset(first, kJunk, static_cast<std::size_t>(static_cast<uint8_t*>(end) - static_cast<uint8_t*>(first)));
  };
  fill(b.work_ram, &b.input_p1);  // RAMs and collision tables
  const bool host_mute = b.host_mute;
  fill(&b.input_p1, &b.psg_a);
  b.host_mute = host_mute;
  for (Psg* psg : {&b.psg_a, &b.psg_b}) {
    const double clock = psg->clock_hz;
    std::memset(static_cast<void*>(psg), kJunk, sizeof *psg);
    psg->clock_hz = clock;
  }
  std::memset(&b.sample_phase, kJunk, sizeof b.sample_phase);
}

constexpr int kRunLength = 90;   // frames compared after each save point
constexpr int kLastFrame = 900;  // the reference run

TEST(SaveState, LoadedStateContinuesBitForBitAtManyPoints) {
  DemoBoard reference("vtrndk.zip");
  Board& a = *reference.board;
  const RomSetIdentity identity = rom_set_identity(a, Release::New);

  // A second board with another history: the loaded state must overwrite all of it.
  DemoBoard other("vtrndk.zip");
  other.run(37, {0xF0, 0x0F, 0xFE});

  std::vector<uint8_t> state;
  int points = 0;
  bool saw_bank_change = false, saw_sound = false, saw_mid_game = false;
  uint8_t bank_before = a.rom_bank;
  while (a.frame_count < kLastFrame) {
    const DemoInputs in = scripted_input(a.frame_count);
    a.set_inputs(in.p1, in.p2, in.system);
    a.run_frame();
    const bool bank_changed = a.rom_bank != bank_before;
    bank_before = a.rom_bank;
    const bool interesting = bank_changed || a.sound_latch_pending || a.sprite_collision_flag != 0 ||
                             (sound_playing(a) && a.frame_count % 40 == 0) || a.frame_count % 97 == 0;
    if (!interesting) continue;
    saw_bank_change |= bank_changed;
    saw_sound |= sound_playing(a);
    saw_mid_game |= a.frame_count > 300;
    ++points;

    save_state(a, identity, true, state);
    const uint64_t saved_at = a.frame_count;
    const std::vector<uint8_t> copy_of_state = state;
    const std::vector<FrameTrace> trace_a = run_traced(a, kRunLength);

    std::string error;
    scramble(*other.board);
    ASSERT_TRUE(load_state(*other.board, identity, state, error)) << error;
    EXPECT_EQ(other.board->frame_count, saved_at);
    const std::vector<FrameTrace> trace_b = run_traced(*other.board, kRunLength);
    ASSERT_EQ(trace_a, trace_b) << "state saved after frame " << saved_at;

    // Back to the save point on the reference board too, so it keeps walking the same path.
    ASSERT_TRUE(load_state(a, identity, copy_of_state, error)) << error;
  }
  EXPECT_GE(points, 12);
  EXPECT_TRUE(saw_bank_change) << "no save point fell on a bank switch";
  EXPECT_TRUE(saw_sound) << "no save point fell while the game played sound";
  EXPECT_TRUE(saw_mid_game);
}

TEST(SaveState, StateWithoutPictureContinuesTheSameAndKeepsTheFrameBuffer) {
  DemoBoard demo("vtrndk.zip");
  Board& a = *demo.board;
  const RomSetIdentity identity = rom_set_identity(a, Release::New);
  run_traced(a, 400);
  std::vector<uint8_t> small;
  std::vector<uint8_t> full;
  save_state(a, identity, false, small);
  save_state(a, identity, true, full);
  EXPECT_EQ(small.size(), state_size(false));
  EXPECT_EQ(full.size(), state_size(true));
  EXPECT_LT(small.size(), 32u * 1024u);
  const std::vector<FrameTrace> trace_a = run_traced(a, 60);

  DemoBoard other("vtrndk.zip");
  other.run(3);
  const std::vector<uint32_t> picture_before(std::begin(other.board->frame_buffer),
                                             std::end(other.board->frame_buffer));
  std::string error;
  ASSERT_TRUE(load_state(*other.board, identity, small, error)) << error;
  EXPECT_TRUE(std::equal(picture_before.begin(), picture_before.end(), other.board->frame_buffer));
  EXPECT_EQ(run_traced(*other.board, 60), trace_a);
}

// Every way a state can be wrong, each refused with its own message and the board untouched.
TEST(SaveState, BadStatesAreRefusedAndChangeNothing) {
  DemoBoard demo("vtrndk.zip");
  Board& b = *demo.board;
  const RomSetIdentity identity = rom_set_identity(b, Release::New);
  run_traced(b, 200);
  std::vector<uint8_t> good;
  save_state(b, identity, true, good);
  run_traced(b, 50);  // the board has moved on since the save
  std::vector<uint8_t> before;
  save_state(b, identity, true, before);

  RomSetIdentity old_release = identity;
  old_release.release = Release::Old;
  RomSetIdentity other_set = identity;
  other_set.member_crc[6] ^= 1;

  // Offsets inside the state: header fields, then the payload (main CPU first).
  constexpr std::size_t kPayload = 104;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    RomSetIdentity expected;
    const char* message_part;
  };
  auto with = [&](std::size_t offset, std::vector<uint8_t> patch) {
    std::vector<uint8_t> s = good;
    std::memcpy(s.data() + offset, patch.data(), patch.size());
    return s;
  };
  std::vector<Case> cases = {
      {"empty", {}, identity, "not a VTRN state"},
      {"other data", std::vector<uint8_t>(4000, 0x41), identity, "not a VTRN state"},
      {"header cut", std::vector<uint8_t>(good.begin(), good.begin() + 50), identity, "truncated"},
      {"payload cut", std::vector<uint8_t>(good.begin(), good.end() - 1), identity, "truncated"},
      {"payload cut short", std::vector<uint8_t>(good.begin(), good.begin() + 3000), identity, "truncated"},
      {"bytes after the end", [&] { auto s = good; s.push_back(0); return s; }(), identity, "unexpected bytes"},
      {"other format version", with(8, {2, 0}), identity, "format version 2"},
      {"unknown flag", with(10, {3, 0}), identity, "header is damaged"},
      {"size field", with(100, {1, 0, 0, 0}), identity, "size field"},
      {"old release expected", good, old_release, "new release"},
      {"other set", good, other_set, "different ROM set"},
      {"main CPU cycle count", with(kPayload, {0xFF, 0xFF, 0xFF, 0x7F}), identity, "CPU cycle count"},
      {"interrupt mode", with(kPayload + 33, {3}), identity, "interrupt mode"},
      {"boolean not 0 or 1", with(kPayload + 35, {2}), identity, "IFF1"},
  };
  // A tone phase that is not a number, and one that would spin the noise loop.
  const std::size_t psg_a = kPayload + 80 + 26624 + 1088 + 2 + 13 + 3 + 12;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double huge = 1e300;
  std::vector<uint8_t> nan_bytes(8), huge_bytes(8);
  std::memcpy(nan_bytes.data(), &nan, 8);
  std::memcpy(huge_bytes.data(), &huge, 8);
  cases.push_back({"tone phase NaN", with(psg_a + 12, nan_bytes), identity, "tone phase"});
  cases.push_back({"noise phase huge", with(psg_a + 36, huge_bytes), identity, "noise phase"});
  cases.push_back({"noise register 0", with(psg_a + 44, {0, 0}), identity, "noise shift register"});
  cases.push_back({"ROM bank", with(psg_a - 23, {4}), identity, "ROM bank"});
  cases.push_back({"scanline", with(psg_a - 12, {0x04, 0x01, 0, 0}), identity, "scanline"});

  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(load_state(b, c.expected, c.bytes, error)) << c.name;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << c.name;
    std::vector<uint8_t> after;
    save_state(b, identity, true, after);
    EXPECT_EQ(after, before) << c.name << " changed the board";
  }
  std::string error;
  EXPECT_TRUE(load_state(b, identity, good, error)) << error;
}

TEST(SaveState, FileFormIsCompressedAndRefusesDamage) {
  DemoBoard demo("vtrndk.zip");
  Board& b = *demo.board;
  const RomSetIdentity identity = rom_set_identity(b, Release::New);
  run_traced(b, 150);
  std::vector<uint8_t> state;
  save_state(b, identity, true, state);

  TempDir dir;
  const std::filesystem::path path = dir.path / "vtrndk-1.sta";
  std::string error;
  ASSERT_TRUE(write_state_file(path, state, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.path / "vtrndk-1.sta.tmp"));
  EXPECT_LT(std::filesystem::file_size(path), state.size() / 4);
  std::vector<uint8_t> back;
  ASSERT_TRUE(read_state_file(path, back, error)) << error;
  EXPECT_EQ(back, state);

  std::vector<uint8_t> file_bytes;
  ASSERT_TRUE(compress_state(state, file_bytes, error));
  struct Damage {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* message_part;
  };
  const std::vector<Damage> damages = {
      {"cut", std::vector<uint8_t>(file_bytes.begin(), file_bytes.end() - 9), "truncated"},
      {"flipped byte", [&] { auto f = file_bytes; f[f.size() / 2] ^= 0x55; return f; }(), "damaged"},
      {"size too large", [&] { auto f = file_bytes; f[11] = 0x40; return f; }(), "too large"},
      {"size too small", [&] { auto f = file_bytes; f[8] ^= 1; return f; }(), "damaged"},
      {"trailing bytes", [&] { auto f = file_bytes; f.push_back(7); return f; }(), "damaged"},
      {"not a state file", std::vector<uint8_t>(100, 0), "not a VTRN state file"},
  };
  for (const Damage& d : damages) {
    std::vector<uint8_t> out;
    EXPECT_FALSE(decompress_state(d.bytes, out, error)) << d.name;
    EXPECT_NE(error.find(d.message_part), std::string::npos) << d.name << ": " << error;
  }

  // Saving again over the file replaces it whole.
  run_traced(b, 10);
  std::vector<uint8_t> later;
  save_state(b, identity, false, later);
  ASSERT_TRUE(write_state_file(path, later, error)) << error;
  ASSERT_TRUE(read_state_file(path, back, error)) << error;
  EXPECT_EQ(back, later);
  EXPECT_FALSE(read_state_file(dir.path / "missing.sta", back, error));
}

}  // namespace
