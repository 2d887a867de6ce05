// The state buffer: a fixed header, then every field that decides the board's future in a fixed
// order, little-endian. One visitor lists the fields; the writer, the checker and the loader all
// walk it, so the three can never disagree about the layout.
#include "board/save_state.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

#include "board/board.h"

static_assert(std::endian::native == std::endian::little, "the state layout is copied as little-endian");

// A new field in any of these records must be added to visit_board / visit_cpu / visit_psg below
// (and kStateFormatVersion raised); these checks fail the build until the sizes are updated. The
// records hold pointers (the bus callbacks, the sample vector), so their sizes are stated for both
// pointer widths we build for: 64-bit (Linux, Windows) and 32-bit (WebAssembly).
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "the record sizes below are known for 4- and 8-byte pointers");
constexpr bool kPointers64 = sizeof(void*) == 8;
static_assert(sizeof(Z80Cpu) == (kPointers64 ? 80 : 60), "Z80Cpu changed: update visit_cpu and the state format");
static_assert(sizeof(Psg) == 600, "Psg changed: update visit_psg and the state format");
static_assert(sizeof(Board) == (kPointers64 ? 1220184 : 1220112),
              "Board changed: update visit_board and the state format");

namespace {

constexpr char kStateMagic[8] = {'V', 'T', 'R', 'N', 'S', 'T', 'A', 'T'};
constexpr char kFileMagic[8] = {'V', 'T', 'R', 'N', 'S', 'A', 'V', 'Z'};
constexpr uint16_t kFlagPicture = 1;
constexpr std::size_t kHeaderSize = 104;
constexpr std::size_t kFileHeaderSize = 12;

// The main CPU's cycle counter after a frame holds only the last instruction's overshoot.
constexpr uint32_t kMaxCarriedCycles = 1024;
// The sample clock after a frame is at most one sample period past the sound CPU's cycle count.
constexpr uint64_t kMaxSamplePhase = uint64_t{2048} << 32;

// Appends fields to a buffer.
class StateWriter {
 public:
  explicit StateWriter(uint8_t* out) : p_(out) {}
  void u8(uint8_t& v, const char* = nullptr, unsigned = 0xFF) { *p_++ = v; }
  void boolean(bool& v, const char* = nullptr) { *p_++ = v ? 1 : 0; }
  void u16(uint16_t& v, const char* = nullptr, unsigned = 0xFFFF, unsigned = 0) { put(&v, 2); }
  void u32(uint32_t& v, const char* = nullptr, uint32_t = 0xFFFFFFFFu) { put(&v, 4); }
  void i32(int32_t& v, const char*, int32_t, int32_t) { put(&v, 4); }
  void u64(uint64_t& v, const char* = nullptr, uint64_t = ~uint64_t{0}) { put(&v, 8); }
  void f64(double& v, const char*, double, double) { put(&v, 8); }
  void bytes(uint8_t* v, std::size_t n) { put(v, n); }
  void u32s(uint32_t* v, std::size_t n) { put(v, n * 4); }
  uint8_t* position() const { return p_; }

 private:
  void put(const void* v, std::size_t n) {
    std::memcpy(p_, v, n);
    p_ += n;
  }
  uint8_t* p_;
};

// Reads fields back. With apply false it only checks every value's range (the first pass of a
// load); with apply true it stores them (the second pass, after the first found nothing wrong).
class StateReader {
 public:
  StateReader(const uint8_t* data, bool apply) : p_(data), apply_(apply) {}
  void u8(uint8_t& v, const char* name = nullptr, unsigned max = 0xFF) {
    const uint8_t x = *p_++;
    if (x > max) fail(name);
    if (apply_) v = x;
  }
  void boolean(bool& v, const char* name = nullptr) {
    const uint8_t x = *p_++;
    if (x > 1) fail(name);
    if (apply_) v = x != 0;
  }
  void u16(uint16_t& v, const char* name = nullptr, unsigned max = 0xFFFF, unsigned min = 0) {
    uint16_t x;
    get(&x, 2);
    if (x > max || x < min) fail(name);
    if (apply_) v = x;
  }
  void u32(uint32_t& v, const char* name = nullptr, uint32_t max = 0xFFFFFFFFu) {
    uint32_t x;
    get(&x, 4);
    if (x > max) fail(name);
    if (apply_) v = x;
  }
  void i32(int32_t& v, const char* name, int32_t lo, int32_t hi) {
    int32_t x;
    get(&x, 4);
    if (x < lo || x > hi) fail(name);
    if (apply_) v = x;
  }
  void u64(uint64_t& v, const char* name = nullptr, uint64_t max = ~uint64_t{0}) {
    uint64_t x;
    get(&x, 8);
    if (x > max) fail(name);
    if (apply_) v = x;
  }
  // Accepts lo <= x < hi (NaN never passes).
  void f64(double& v, const char* name, double lo, double hi) {
    double x;
    get(&x, 8);
    if (!(x >= lo && x < hi)) fail(name);
    if (apply_) v = x;
  }
  void bytes(uint8_t* v, std::size_t n) {
    if (apply_) std::memcpy(v, p_, n);
    p_ += n;
  }
  void u32s(uint32_t* v, std::size_t n) {
    if (apply_) std::memcpy(v, p_, n * 4);
    p_ += n * 4;
  }
  // The first field found out of range, or null.
  const char* bad_field() const { return bad_; }

 private:
  void get(void* v, std::size_t n) {
    std::memcpy(v, p_, n);
    p_ += n;
  }
  void fail(const char* name) {
    if (bad_ == nullptr) bad_ = name != nullptr ? name : "a value";
  }
  const uint8_t* p_;
  bool apply_;
  const char* bad_ = nullptr;
};

// A Z80's registers and interrupt state (the bus callbacks and user pointer stay as they are).
template <class Io>
void visit_cpu(Io& io, Z80Cpu& c) {
  io.u32(c.cycles, "CPU cycle count", kMaxCarriedCycles);
  io.u16(c.pc);
  io.u16(c.sp);
  io.u16(c.ix);
  io.u16(c.iy);
  io.u16(c.wz);
  for (uint8_t* r : {&c.a, &c.b, &c.c, &c.d, &c.e, &c.h, &c.l, &c.a_alt, &c.b_alt, &c.c_alt, &c.d_alt, &c.e_alt,
                     &c.h_alt, &c.l_alt, &c.f_alt, &c.i, &c.r, &c.f}) {
    io.u8(*r);
  }
  io.u8(c.ei_delay, "EI delay", 1);
  io.u8(c.im, "interrupt mode", 2);
  io.u8(c.irq_data);
  io.boolean(c.status.iff1, "IFF1");
  io.boolean(c.status.iff2, "IFF2");
  io.boolean(c.status.halted, "HALT state");
  io.boolean(c.status.irq_pending, "pending interrupt");
  io.boolean(c.status.nmi_pending, "pending NMI");
}

// A tone generator's registers, counters and noise shift register (its clock is the board's).
template <class Io>
void visit_psg(Io& io, Psg& p) {
  io.u8(p.latched_register, "tone generator register", 7);
  for (uint16_t& period : p.tone_period) io.u16(period, "tone period", 0x3FF);
  for (uint8_t& a : p.attenuation) io.u8(a, "attenuation", 15);
  io.u8(p.noise_control, "noise control", 7);
  for (double& phase : p.tone_phase) io.f64(phase, "tone phase", 0.0, 1.0);
  io.f64(p.noise_phase, "noise phase", 0.0, 1.0);
  io.u16(p.noise_shift, "noise shift register", 0xFFFF, 1);  // never 0 in play
  // The band-limited output: the level the steps have reached, the filtered output so far and the
  // parts of recent steps still due to the next samples (a chip's level never passes 4).
  io.f64(p.step_level, "tone generator level", -64.0, 64.0);
  io.f64(p.step_output, "tone generator output", -64.0, 64.0);
  for (double& pending : p.step_pending) io.f64(pending, "tone generator step", -64.0, 64.0);
  io.u32(p.step_head, "tone generator step position", kPsgStepSlots - 1);
}

// Every field of the board that decides its future, in file order.
template <class Io>
void visit_board(Io& io, Board& b, bool with_picture) {
  visit_cpu(io, b.main_cpu);
  visit_cpu(io, b.sound_cpu);
  io.bytes(b.work_ram, sizeof b.work_ram);
  io.bytes(b.sound_ram, sizeof b.sound_ram);
  io.bytes(b.sprite_ram, sizeof b.sprite_ram);
  io.bytes(b.palette_ram, sizeof b.palette_ram);
  io.bytes(b.video_ram, sizeof b.video_ram);
  io.bytes(b.background_collision, sizeof b.background_collision);
  io.bytes(b.sprite_collision, sizeof b.sprite_collision);
  io.u8(b.background_collision_flag);
  io.u8(b.sprite_collision_flag);
  io.u8(b.input_p1);
  io.u8(b.input_p2);
  io.u8(b.input_system);
  io.u8(b.dip_a);
  io.u8(b.dip_b);
  io.u8(b.rom_bank, "ROM bank", 3);
  io.u8(b.video_mode);
  io.u8(b.vram_select);
  io.u8(b.ppi_port_a);
  io.u8(b.ppi_port_b);
  io.u8(b.ppi_port_c);
  io.u8(b.ppi_control);
  io.u8(b.sound_latch);
  io.boolean(b.sound_latch_pending, "sound latch flag");
  io.boolean(b.sound_nmi_line, "sound NMI line");
  io.boolean(b.board_mute, "mute latch");
  io.i32(b.current_line, "scanline", 0, kLinesPerFrame - 1);
  io.i32(b.last_rendered_line, "rendered line", -1, kScreenLines - 1);
  io.i32(b.wait_state_phase, "wait state phase", 0, 4);
  visit_psg(io, b.psg_a);
  visit_psg(io, b.psg_b);
  io.u64(b.sample_phase, "sample phase", kMaxSamplePhase);
  if (with_picture) io.u32s(b.frame_buffer, kScreenLines * kLineWidth);
}

// Counts the bytes the fields take without touching them.
class StateSizer {
 public:
  void u8(uint8_t&, const char* = nullptr, unsigned = 0xFF) { n_ += 1; }
  void boolean(bool&, const char* = nullptr) { n_ += 1; }
  void u16(uint16_t&, const char* = nullptr, unsigned = 0xFFFF, unsigned = 0) { n_ += 2; }
  void u32(uint32_t&, const char* = nullptr, uint32_t = 0xFFFFFFFFu) { n_ += 4; }
  void i32(int32_t&, const char*, int32_t, int32_t) { n_ += 4; }
  void u64(uint64_t&, const char* = nullptr, uint64_t = ~uint64_t{0}) { n_ += 8; }
  void f64(double&, const char*, double, double) { n_ += 8; }
  void bytes(uint8_t*, std::size_t n) { n_ += n; }
  void u32s(uint32_t*, std::size_t n) { n_ += n * 4; }
  std::size_t size() const { return n_; }

 private:
  std::size_t n_ = 0;
};

std::size_t payload_size(Board& board, bool with_picture) {
  StateSizer sizer;
  visit_board(sizer, board, with_picture);
  return sizer.size();
}

template <class T>
void put_le(uint8_t* at, T v) {
  std::memcpy(at, &v, sizeof v);
}
template <class T>
T get_le(const uint8_t* at) {
  T v;
  std::memcpy(&v, at, sizeof v);
  return v;
}

}  // namespace

std::size_t state_size(bool with_picture) {
  // The field list does not depend on the values, so any board measures it.
  static const std::size_t sizes[2] = {[] {
                                         auto scratch = std::make_unique<Board>();
                                         return kHeaderSize + payload_size(*scratch, false);
                                       }(),
                                       [] {
                                         auto scratch = std::make_unique<Board>();
                                         return kHeaderSize + payload_size(*scratch, true);
                                       }()};
  return sizes[with_picture ? 1 : 0];
}

void save_state(const Board& board, const RomSetIdentity& rom_set, bool with_picture, std::vector<uint8_t>& out) {
  // The writer only reads the board; the visitor takes it non-const so that loading shares it.
  Board& source = const_cast<Board&>(board);
  const std::size_t payload = payload_size(source, with_picture);
  out.resize(kHeaderSize + payload);
  uint8_t* h = out.data();
  std::memset(h, 0, kHeaderSize);
  std::memcpy(h, kStateMagic, sizeof kStateMagic);
  put_le<uint16_t>(h + 8, kStateFormatVersion);
  put_le<uint16_t>(h + 10, with_picture ? kFlagPicture : 0);
  std::memcpy(h + 12, kProgramVersion, std::min(sizeof kProgramVersion, std::size_t{15}));
  h[28] = release_byte(rom_set.release);
  h[29] = kStateRomMembers;
  for (int i = 0; i < kStateRomMembers; ++i) put_le<uint32_t>(h + 32 + 4 * i, rom_set.member_crc[i]);
  put_le<uint64_t>(h + 92, board.frame_count);
  put_le<uint32_t>(h + 100, static_cast<uint32_t>(payload));
  StateWriter writer(h + kHeaderSize);
  visit_board(writer, source, with_picture);
}

bool read_state_header(std::span<const uint8_t> data, StateHeader& header, std::string& error) {
  if (data.size() < kHeaderSize || std::memcmp(data.data(), kStateMagic, sizeof kStateMagic) != 0) {
    error = data.size() >= sizeof kStateMagic && std::memcmp(data.data(), kStateMagic, sizeof kStateMagic) == 0
                ? "the state is truncated (header incomplete)"
                : "not a VTRN state";
    return false;
  }
  const uint8_t* h = data.data();
  header.format_version = get_le<uint16_t>(h + 8);
  if (header.format_version != kStateFormatVersion) {
    error = "the state has format version " + std::to_string(header.format_version) + "; this program reads version " +
            std::to_string(kStateFormatVersion);
    return false;
  }
  const uint16_t flags = get_le<uint16_t>(h + 10);
  if ((flags & ~kFlagPicture) != 0 || h[29] != kStateRomMembers || h[28] > 1) {
    error = "the state's header is damaged";
    return false;
  }
  header.has_picture = (flags & kFlagPicture) != 0;
  std::memcpy(header.program_version, h + 12, 15);
  header.program_version[15] = '\0';
  header.rom_set.release = release_of_byte(h[28]);
  for (int i = 0; i < kStateRomMembers; ++i) header.rom_set.member_crc[i] = get_le<uint32_t>(h + 32 + 4 * i);
  header.frame_number = get_le<uint64_t>(h + 92);
  return true;
}

bool load_state(Board& board, const RomSetIdentity& rom_set, std::span<const uint8_t> data, std::string& error) {
  StateHeader header;
  if (!read_state_header(data, header, error)) return false;
  if (header.rom_set.release != rom_set.release) {
    error = std::string("the state belongs to the ") + (header.rom_set.release == Release::Old ? "old" : "new") +
            " release of the ROM set, not the one running";
    return false;
  }
  if (header.rom_set != rom_set) {
    error = "the state belongs to a different ROM set (member checksums differ)";
    return false;
  }
  const std::size_t payload = payload_size(board, header.has_picture);
  const uint32_t declared = get_le<uint32_t>(data.data() + 100);
  if (declared != payload) {
    error = "the state's size field is damaged";
    return false;
  }
  if (data.size() < kHeaderSize + payload) {
    error = "the state is truncated (" + std::to_string(data.size()) + " of " + std::to_string(kHeaderSize + payload) +
            " bytes)";
    return false;
  }
  if (data.size() > kHeaderSize + payload) {
    error = "the state has unexpected bytes after its end";
    return false;
  }
  StateReader check(data.data() + kHeaderSize, false);
  visit_board(check, board, header.has_picture);
  if (check.bad_field() != nullptr) {
    error = std::string("the state is damaged (") + check.bad_field() + " out of range)";
    return false;
  }
  StateReader apply(data.data() + kHeaderSize, true);
  visit_board(apply, board, header.has_picture);
  board.frame_count = header.frame_number;
  board.samples.clear();
  return true;
}

uint32_t crc32_of(const uint8_t* data, std::size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  while (size > 0) {
    const uInt chunk = size > 0x40000000u ? 0x40000000u : static_cast<uInt>(size);
    crc = crc32(crc, data, chunk);
    data += chunk;
    size -= chunk;
  }
  return static_cast<uint32_t>(crc);
}

bool compress_state(std::span<const uint8_t> state, std::vector<uint8_t>& file_bytes, std::string& error) {
  if (state.size() > state_size(true)) {
    error = "the state is too large to store";
    return false;
  }
  uLongf bound = compressBound(static_cast<uLong>(state.size()));
  file_bytes.resize(kFileHeaderSize + bound);
  std::memcpy(file_bytes.data(), kFileMagic, sizeof kFileMagic);
  put_le<uint32_t>(file_bytes.data() + 8, static_cast<uint32_t>(state.size()));
  if (compress2(file_bytes.data() + kFileHeaderSize, &bound, state.data(), static_cast<uLong>(state.size()), 6) !=
      Z_OK) {
    error = "could not compress the state";
    return false;
  }
  file_bytes.resize(kFileHeaderSize + bound);
  return true;
}

bool decompress_state(std::span<const uint8_t> file_bytes, std::vector<uint8_t>& state, std::string& error) {
  if (file_bytes.size() < kFileHeaderSize || std::memcmp(file_bytes.data(), kFileMagic, sizeof kFileMagic) != 0) {
    error = "not a VTRN state file";
    return false;
  }
  const uint32_t size = get_le<uint32_t>(file_bytes.data() + 8);
  if (size > state_size(true)) {
    error = "the state file is damaged (size " + std::to_string(size) + " is too large)";
    return false;
  }
  state.resize(size);
  // inflate directly so that a stream longer than its declared size is caught, not cut short.
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    error = "could not start decompression";
    return false;
  }
  zs.next_in = const_cast<Bytef*>(file_bytes.data() + kFileHeaderSize);
  zs.avail_in = static_cast<uInt>(file_bytes.size() - kFileHeaderSize);
  uint8_t spare = 0;
  zs.next_out = size > 0 ? state.data() : &spare;
  zs.avail_out = size > 0 ? size : 1;
  int rc = inflate(&zs, Z_FINISH);
  const bool exact = rc == Z_STREAM_END && zs.total_out == size && zs.avail_in == 0;
  inflateEnd(&zs);
  if (!exact) {
    error = rc == Z_BUF_ERROR && zs.total_out < size ? "the state file is truncated"
                                                     : "the state file is damaged (compressed data do not check out)";
    state.clear();
    return false;
  }
  return true;
}
