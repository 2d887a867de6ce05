// ZIP reader: archives written by real tools, damaged archives (one per message) and lookup rules.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "romset/zip_archive.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

// Lets the sanitizer allocator report a failed huge allocation instead of aborting, as the
// ordinary allocator does.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

// Repeatable test data. The i * 7 part alone repeats every 256 bytes, so i >> 8 shifts each block
// by one: with seed 3, byte 0 is 3 and byte 256 is 4. Data copied from the wrong block therefore
// does not compare equal.
std::vector<uint8_t> pattern(std::size_t size, uint8_t seed) {
  std::vector<uint8_t> out(size);
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
  return out;
}

std::vector<uint8_t> text_bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Opens bytes written to a file named archive.zip; returns the message or "" on success.
std::string open_message(const TempDir& dir, const std::vector<uint8_t>& bytes, ZipArchive& archive) {
  // The name is the same for every call, so a second call in one folder replaces the file, and
  // expected messages can end in one known path.
  write_file(dir / "archive.zip", bytes);
  std::string error;
  const bool ok = archive.open(dir / "archive.zip", error);
  // Success and an empty message must go together: a failure without a reason and a success that
  // leaves one are both errors.
  EXPECT_EQ(ok, error.empty()) << error;
  return ok ? std::string() : error;
}

// Reads one member; returns the message or "" when exactly size bytes equal to expected came out.
std::string read_message(const ZipArchive& archive, const std::string& name, const std::vector<uint8_t>& expected,
                         std::size_t size) {
  // One byte more than requested, filled with 0xEE as a guard. It must still be 0xEE after the
  // read, and it also keeps the buffer non-empty when size is 0.
  std::vector<uint8_t> out(size + 1, 0xEE);
  std::string error;
  if (!archive.read_member(name, out.data(), size, error)) return error;
  EXPECT_EQ(out[size], 0xEE) << "wrote past the requested size";
  // The guard byte is dropped before comparing, so that the vectors must match in length as well
  // as in content.
  out.resize(size);
  EXPECT_EQ(out, expected) << name;
  return {};
}

// Either kind of slash ends a folder part, and the last one counts. The two UTF-8 bytes C3 84 pass
// through unchanged while the Z after them is lowered. A name ending in a slash gives an empty
// key, which is how folder records can be told from members.
TEST(MemberKey, DropsFolderAndLowersAsciiOnly) {
  EXPECT_EQ(member_key("ROMS/ABC.BIN"), "abc.bin");
  EXPECT_EQ(member_key("a\\b/C.Bin"), "c.bin");
  EXPECT_EQ(member_key("x/y\\Vk_Main1.BIN"), "vk_main1.bin");
  EXPECT_EQ(member_key("plain.bin"), "plain.bin");
  EXPECT_EQ(member_key("\xC3\x84Z.bin"), "\xC3\x84z.bin");
  EXPECT_EQ(member_key("dir/"), "");
}

// Archives written by Python's zipfile and by Info-ZIP's zip, stored and deflated.
TEST(ZipArchiveTools, ReadsArchivesWrittenByPythonAndInfoZip) {
  TempDir dir;
  // The larger member is 128 KiB and the smaller 256 bytes, and only the larger lies in a folder,
  // so both sizes and both name forms go through each tool.
  const std::vector<uint8_t> big = pattern(0x20000, 3);
  const std::vector<uint8_t> small = pattern(256, 9);
  std::filesystem::create_directories(dir / "src" / "ROMS");
  write_file(dir / "src" / "ROMS" / "BIG.BIN", big);
  write_file(dir / "src" / "small.prm", small);

  // The first loop adds an explicit folder record and an archive comment. The Unseekable class
  // offers only write and flush, so zipfile cannot go back to fill in the local header and has to
  // put the sizes after the data.
  const std::string script =
      "import zipfile,sys\n"
      "src=sys.argv[1]\n"
      "for name,method in (('py_deflated.zip',zipfile.ZIP_DEFLATED),('py_stored.zip',zipfile.ZIP_STORED)):\n"
      "  with zipfile.ZipFile(name,'w',method) as z:\n"
      "    z.comment=b'written by zipfile'\n"
      "    z.writestr(zipfile.ZipInfo('ROMS/'),b'')\n"
      "    z.write(src+'/ROMS/BIG.BIN','ROMS/BIG.BIN')\n"
      "    z.write(src+'/small.prm','small.prm')\n"
      "with open('py_stream.zip','wb') as raw:\n"
      "  class Unseekable:\n"
      "    def write(self,b): return raw.write(b)\n"
      "    def flush(self): raw.flush()\n"
      "  with zipfile.ZipFile(Unseekable(),'w',zipfile.ZIP_DEFLATED) as z:\n"
      "    with z.open('small.prm','w') as m: m.write(open(src+'/small.prm','rb').read())\n";
  // The script writes its archives to the current folder and takes the source folder as its
  // argument.
  ProcessOptions in_dir;
  in_dir.cwd = dir.path;
  const ProcessResult py = run_process("/usr/bin/env", {"python3", "-c", script, (dir / "src").string()}, in_dir);
  ASSERT_EQ(py.exit_code, 0) << py.err;

  ProcessOptions in_src;
  in_src.cwd = dir / "src";
  // Run from inside the source folder so that the stored names are relative, such as ROMS/BIG.BIN.
  // With -r the folder itself is recorded too; -9 compresses, and -0 below stores.
  ASSERT_EQ(run_process("/usr/bin/env", {"zip", "-q", "-9", "-r", "../info_deflated.zip", "ROMS", "small.prm"}, in_src)
                .exit_code, 0);
  ASSERT_EQ(run_process("/usr/bin/env", {"zip", "-q", "-0", "-r", "../info_stored.zip", "ROMS", "small.prm"}, in_src)
                .exit_code, 0);

  for (const char* name : {"py_deflated.zip", "py_stored.zip", "info_deflated.zip", "info_stored.zip"}) {
    SCOPED_TRACE(name);
    ZipArchive archive;
    std::string error;
    ASSERT_TRUE(archive.open(dir / name, error)) << error;
    EXPECT_EQ(archive.entries.size(), 2u) << "the folder record is not a member";
    // The names asked for differ in case from the stored ones and leave out the folder, so these
    // reads go through the same key rule as the lookup.
    EXPECT_EQ(read_message(archive, "big.bin", big, big.size()), "");
    EXPECT_EQ(read_message(archive, "SMALL.PRM", small, small.size()), "");
  }

  // Written to a stream that cannot seek: sizes follow the data in a descriptor (flag bit 3).
  ZipArchive streamed;
  std::string error;
  ASSERT_TRUE(streamed.open(dir / "py_stream.zip", error)) << error;
  // Confirms that the script really produced a descriptor. Without this flag the read below would
  // only repeat the ordinary case.
  EXPECT_NE(streamed.entries.at("small.prm").flags & 8, 0);
  EXPECT_EQ(read_message(streamed, "small.prm", small, small.size()), "");
}

TEST(ZipArchiveOpen, MissingFileAndFolderAreNotFound) {
  TempDir dir;
  // A folder with an archive's name is reported just like a missing path.
  std::filesystem::create_directory(dir / "vtrndk.zip");
  for (const auto& path : {dir / "absent.zip", dir / "vtrndk.zip"}) {
    ZipArchive archive;
    std::string error;
    EXPECT_FALSE(archive.open(path, error));
    EXPECT_EQ(error, "ROM ZIP not found: " + path.string());
  }
}

// Whatever is at the path, open returns at once: what cannot be sized is an invalid size, what
// cannot be opened is not found. (A hang here ends the test program through the alarm.)
TEST(ZipArchiveOpen, NonRegularFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  const std::filesystem::path fifo = dir / "fifo.zip";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::filesystem::path fed_fifo = dir / "fed.zip";
  ASSERT_EQ(::mkfifo(fed_fifo.c_str(), 0644), 0);
  // Opening for both reading and writing does not wait for another side on Linux. Keeping the
  // descriptor open until the end of the test keeps the writer and the buffered bytes in place.
  const int writer_side = ::open(fed_fifo.c_str(), O_RDWR | O_NONBLOCK);  // a FIFO with a writer and data
  ASSERT_GE(writer_side, 0);
  // These four bytes begin an end record, so a reader that went by the contents instead of the
  // reported size would find something to read here.
  ASSERT_EQ(::write(writer_side, "PK\x05\x06", 4), 4);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.zip");
  const std::filesystem::path socket_path = dir / "socket.zip";
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The address is zero-filled and the copy stops one byte short, so the path is terminated
  // whatever its length.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  // Each row is a path and the message expected before it. The whole text is compared, so the path
  // must be reported exactly as it was given.
  struct Case {
    std::filesystem::path path;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {fifo, "Invalid ZIP size: "},
      {fed_fifo, "Invalid ZIP size: "},
      {dir / "zero.zip", "Invalid ZIP size: "},
      {"/proc/self/status", "Invalid ZIP size: "},  // a regular file that reports no size
      {socket_path, "Invalid ZIP size: "},
  };
  ::alarm(60);
  for (const Case& c : cases) {
    ZipArchive archive;
    std::string error;
    EXPECT_FALSE(archive.open(c.path, error));
    EXPECT_EQ(error, c.prefix + c.path.string());
  }
  ::alarm(0);
  ::close(writer_side);
  ::close(socket_fd);
}

// Every archive-level message, each from a small archive damaged in one field.
TEST(ZipArchiveOpen, DamagedArchivesGiveTheirMessages) {
  // The layout records where build_zip put each structure, so the cases below can change one field
  // by its offset instead of searching for it.
  ZipLayout layout;
  const std::vector<uint8_t> base =
      build_zip({{"a.bin", pattern(40, 1)}, {"b.bin", pattern(50, 2), true}}, {}, &layout);
  const std::size_t eocd = layout.end_record_offset;
  const std::size_t cd = layout.central_directory_offset;
  using Damage = std::function<void(std::vector<uint8_t>&)>;
  // A damage function gets its own copy of the bytes. The expected message is the prefix followed
  // by the archive's path.
  struct Case {
    const char* what;
    Damage damage;
    const char* prefix;
  };
  // The order of the checks matters, as some cases could match two messages. With two members,
  // setting only the count at offset 8 to 1 makes it differ from the total at offset 10, and that
  // is reported as multi-disk. The directory size case uses the whole file length, which runs past
  // the end because the directory does not start at 0.
  const Case cases[] = {
      {"empty file", [](auto& b) { b.clear(); }, "Invalid ZIP size: "},
      {"21 bytes", [](auto& b) { b.resize(21); }, "Invalid ZIP size: "},
      {"no end record", [](auto& b) { b.assign(3000, 0x5A); }, "ZIP central directory not found: "},
      {"one byte after the declared comment", [](auto& b) { b.push_back(0); }, "ZIP central directory not found: "},
      {"end record cut short", [](auto& b) { b.pop_back(); }, "ZIP central directory not found: "},
      {"disk number 1", [&](auto& b) { put16(b, eocd + 4, 1); }, "Multi-disk ZIP is not supported: "},
      {"directory on disk 1", [&](auto& b) { put16(b, eocd + 6, 1); }, "Multi-disk ZIP is not supported: "},
      {"records on disk differ", [&](auto& b) { put16(b, eocd + 8, 1); }, "Multi-disk ZIP is not supported: "},
      {"ZIP64 offset", [&](auto& b) { put32(b, eocd + 16, 0xFFFFFFFF); }, "ZIP64 is not supported: "},
      {"ZIP64 size", [&](auto& b) { put32(b, eocd + 12, 0xFFFFFFFF); }, "ZIP64 is not supported: "},
      {"ZIP64 count",
       [&](auto& b) {
         // Both counts are changed together. If they differed, the multi-disk message would be
         // given instead.
         put16(b, eocd + 8, 0xFFFF);
         put16(b, eocd + 10, 0xFFFF);
       },
       "ZIP64 is not supported: "},
      {"directory offset past the end", [&](auto& b) { put32(b, eocd + 16, static_cast<uint32_t>(b.size() + 1)); },
       "Damaged ZIP central directory: "},
      {"directory size past the end", [&](auto& b) { put32(b, eocd + 12, static_cast<uint32_t>(b.size())); },
       "Damaged ZIP central directory: "},
      {"bad record signature", [&](auto& b) { b[cd] = 0; }, "Damaged ZIP entry table: "},
      {"more records than listed",
       [&](auto& b) {
         // With three records announced but two present, the walk arrives at the end record, which
         // has another signature and is only 22 bytes long.
         put16(b, eocd + 8, 3);
         put16(b, eocd + 10, 3);
       },
       "Damaged ZIP entry table: "},
      {"name longer than the file", [&](auto& b) { put16(b, layout.central_record_offsets[1] + 28, 0xFFFF); },
       "Truncated ZIP entry table: "},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Always starts from the undamaged bytes, so the damages do not add up from case to case.
    std::vector<uint8_t> bytes = base;
    c.damage(bytes);
    ZipArchive archive;
    EXPECT_EQ(open_message(dir, bytes, archive), c.prefix + (dir / "archive.zip").string());
  }
}

// The walk needs 46 bytes at each record start, counted to the end of the file: the third record is
// planted inside the end record's comment, reached through the second record's comment length.
TEST(ZipArchiveOpen, RecordNeedsFortySixBytesBeforeTheEnd) {
  TempDir dir;
  // Both sides of the bound: 45 bytes left must fail and 46 must open.
  for (const std::size_t left : {45u, 46u}) {
    SCOPED_TRACE(left);
    ZipLayout layout;
    // The 50 zero bytes of comment make room for the planted record and give it a name, extra
    // field and comment of length 0, so it needs exactly 46 bytes and no more.
    std::vector<uint8_t> bytes =
        build_zip({{"a.bin", pattern(40, 1)}, {"b.bin", pattern(50, 2)}}, std::string(50, '\0'), &layout);
    const std::size_t eocd = layout.end_record_offset;
    // The file ends 72 bytes after the start of the end record, so the planted record begins at
    // eocd + 27 for 45 bytes left and at eocd + 26 for 46, in both cases inside the comment that
    // starts at eocd + 22.
    const std::size_t third = bytes.size() - left;
    // The second record originally ends at eocd. Giving it a comment of 27 or 26 bytes makes the
    // walk skip over the fixed part of the end record and land on the planted signature.
    put16(bytes, layout.central_record_offsets[1] + 32, static_cast<uint16_t>(third - eocd));
    put32(bytes, third, 0x02014b50);
    // Both counts must say three, or the archive is refused as multi-disk before the walk begins.
    put16(bytes, eocd + 8, 3);
    put16(bytes, eocd + 10, 3);
    ZipArchive archive;
    EXPECT_EQ(open_message(dir, bytes, archive),
              left == 45 ? "Damaged ZIP entry table: " + (dir / "archive.zip").string() : "");
  }
}

TEST(ZipArchiveOpen, EmptyEndRecordOpensWithNoMembers) {
  TempDir dir;
  ZipArchive archive;
  const std::vector<uint8_t> bytes = build_zip({});
  // An archive without members is just the 22-byte end record, the smallest file that can open:
  // the damage table above refuses 21 bytes for its size.
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(open_message(dir, bytes, archive), "");
  EXPECT_TRUE(archive.entries.empty());
  // A read from an empty archive fails in the lookup, so the empty expected data is never
  // compared.
  EXPECT_EQ(read_message(archive, "vk_snd0.bin", {}, 0x8000), "ROM file not found in ZIP: vk_snd0.bin");
}

TEST(ZipArchiveOpen, EndRecordSearchHonoursTheCommentLength) {
  TempDir dir;
  const std::vector<uint8_t> data = pattern(64, 5);
  // The longest comment is found.
  {
    ZipArchive archive;
    // 65535 is the largest length the 16-bit comment field can hold, so the end record starts
    // 65557 bytes before the end of the file, the farthest the search has to go.
    EXPECT_EQ(open_message(dir, build_zip({{"x.bin", data}}, std::string(65535, 'c')), archive), "");
    EXPECT_EQ(read_message(archive, "x.bin", data, 64), "");
  }
  // One more byte puts the record out of reach.
  {
    ZipArchive archive;
    std::vector<uint8_t> bytes = build_zip({{"x.bin", data}}, std::string(65535, 'c'));
    bytes.push_back('c');
    EXPECT_EQ(open_message(dir, bytes, archive), "ZIP central directory not found: " + (dir / "archive.zip").string());
  }
  // A fake end record inside the comment that would need one byte less is skipped; the real one wins.
  {
    // The fake is 23 bytes long and declares a comment of 0, so it would end after 22 bytes with
    // one left over. The real record declares 23 and ends exactly at the end of the file, which is
    // what the search requires.
    std::vector<uint8_t> fake(23, 0);
    fake[0] = 0x50, fake[1] = 0x4b, fake[2] = 0x05, fake[3] = 0x06;
    ZipArchive archive;
    EXPECT_EQ(open_message(dir, build_zip({{"x.bin", data}}, std::string(fake.begin(), fake.end())), archive), "");
    EXPECT_EQ(read_message(archive, "x.bin", data, 64), "");
  }
}

// Every member-level message, with the name exactly as asked.
TEST(ZipArchiveRead, DamagedMembersGiveTheirMessages) {
  const std::vector<uint8_t> data = pattern(300, 7);
  ZipMemberInput short_stream{"short.bin", data, true};
  // The stream inflates to 300 bytes but declares 400. Asking for 400 passes the size check, so
  // the shortage only appears while inflating.
  short_stream.declared_uncompressed = 400;
  ZipMemberInput bad_stream{"garbage.bin", pattern(200, 1)};
  // Raw pattern bytes are labelled as DEFLATE. They begin 1, 8, 15, 22, 29, which reads as a
  // stored block whose length 0x0F08 does not match its complement field 0x1D16, so inflating
  // fails at once.
  bad_stream.method_override = 8;
  ZipMemberInput encrypted{"secret.bin", data};
  encrypted.flags = 1;
  ZipMemberInput method12{"bzip.bin", data};
  method12.method_override = 12;
  ZipMemberInput stored_mismatch{"stored.bin", data};
  // For stored data the compressed and uncompressed sizes must be equal; here they are 299 and
  // 300.
  stored_mismatch.declared_compressed = 299;
  ZipMemberInput huge{"huge.bin", data};
  // The size must be treated as unsigned: the message below prints 4294967295, not -1.
  huge.declared_uncompressed = 0xFFFFFFFF;
  ZipMemberInput huge_data{"hugedata.bin", data};
  // The declared compressed data would run far past the end of the file, so it must be refused
  // before the data is touched.
  huge_data.declared_compressed = 0xFFFFFFFF;
  ZipLayout layout;
  // The order of the members matters, because the patches below pick them by index: 8 is
  // badlocal.bin, 9 is farlocal.bin and 10 is bigextra.bin. The 40-byte comment leaves room for
  // the planted header signature.
  std::vector<uint8_t> bytes = build_zip({{"good.bin", data, true}, short_stream, bad_stream, encrypted, method12,
                                          stored_mismatch, huge, huge_data, {"badlocal.bin", data},
                                          {"farlocal.bin", data}, {"bigextra.bin", data}},
                                         std::string(40, '\0'), &layout);
  put32(bytes, layout.local_header_offsets[8], 0x04034b51);
  put32(bytes, bytes.size() - 29, 0x04034b50);  // a header signature with only 29 bytes left
  // Points farlocal.bin at the planted signature. The signature is right, but a local header takes
  // 30 bytes and only 29 are left, so the length has to be checked as well.
  put32(bytes, layout.central_record_offsets[9] + 42, static_cast<uint32_t>(bytes.size() - 29));
  // An extra field of 65535 bytes moves the start of the data beyond the end of this small file.
  put16(bytes, layout.local_header_offsets[10] + 28, 0xFFFF);

  TempDir dir;
  ZipArchive archive;
  // Opening succeeds in spite of all the damage, since member faults are found only when that
  // member is read. One bad member therefore does not block good.bin.
  ASSERT_EQ(open_message(dir, bytes, archive), "");
  struct Case {
    const char* name;
    std::size_t size;
    const char* message;
  };
  // Some rows also fix the order of the checks: secret.bin is asked for with a wrong size of 1 and
  // must still be reported as encrypted. Names in the messages keep the caller's spelling and
  // folder, as with dir/Missing.Bin and BZIP.bin.
  const Case cases[] = {
      {"Good.BIN", 300, ""},
      {"missing.bin", 300, "ROM file not found in ZIP: missing.bin"},
      {"dir/Missing.Bin", 300, "ROM file not found in ZIP: dir/Missing.Bin"},
      {"good.bin", 299, "Unexpected ROM size in ZIP: good.bin (got 300, expected 299)"},
      {"secret.bin", 1, "Encrypted ZIP entries are not supported: secret.bin"},
      {"short.bin", 400, "DEFLATE failed while reading ROM: short.bin"},
      {"garbage.bin", 200, "DEFLATE failed while reading ROM: garbage.bin"},
      {"BZIP.bin", 300, "Unsupported ZIP compression method 12 for ROM: BZIP.bin"},
      {"stored.bin", 300, "Invalid stored ZIP size for ROM: stored.bin"},
      {"huge.bin", 0x8000, "Unexpected ROM size in ZIP: huge.bin (got 4294967295, expected 32768)"},
      {"hugedata.bin", 300, "Truncated ZIP data for ROM: hugedata.bin"},
      {"badlocal.bin", 300, "Bad local ZIP header for ROM: badlocal.bin"},
      {"farlocal.bin", 300, "Bad local ZIP header for ROM: farlocal.bin"},
      {"bigextra.bin", 300, "Truncated ZIP data for ROM: bigextra.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(read_message(archive, c.name, data, c.size), c.message);
  }
}

TEST(ZipArchiveRead, MembersAreCheckedAgainstTheCentralCrc) {
  const std::vector<uint8_t> data = pattern(1000, 4);
  // Each case damages one archive of a stored and a deflated member; the central record's CRC-32
  // is the one that counts (a local header's may be zero when a data descriptor follows).
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&, const ZipLayout&)> damage;
    const char* stored_message;
    const char* deflated_message;
  };
  // In the last row, 30 + 5 skips the local header and the name a.bin, so the flipped byte is
  // number 500 of the 1000 data bytes. Only the stored member is hit, so b.bin must still read
  // well.
  const Case cases[] = {
      {"untouched", [](std::vector<uint8_t>&, const ZipLayout&) {}, "", ""},
      {"local CRCs wrong",
       [](std::vector<uint8_t>& b, const ZipLayout& l) {
         // Offset 14 of a local header holds its CRC. Both members must still be read, because
         // that copy is not consulted.
         for (std::size_t i = 0; i < 2; ++i) b[l.local_header_offsets[i] + 14] ^= 0xFF;
       },
       "", ""},
      {"central CRCs wrong",
       [](std::vector<uint8_t>& b, const ZipLayout& l) {
         // Offset 16 of a central record holds the CRC that is compared, so one changed bit makes
         // intact data fail.
         for (std::size_t i = 0; i < 2; ++i) b[l.central_record_offsets[i] + 16] ^= 0x01;
       },
       "ZIP CRC mismatch for ROM: a.bin", "ZIP CRC mismatch for ROM: b.bin"},
      {"one stored data byte flipped",
       [](std::vector<uint8_t>& b, const ZipLayout& l) { b[l.local_header_offsets[0] + 30 + 5 + 500] ^= 0x10; },
       "ZIP CRC mismatch for ROM: a.bin", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ZipLayout layout;
    std::vector<uint8_t> bytes = build_zip({{"a.bin", data}, {"b.bin", data, true}}, {}, &layout);
    c.damage(bytes, layout);
    ZipArchive archive;
    ASSERT_EQ(open_message(dir, bytes, archive), "");
    std::vector<uint8_t> out(1000);
    std::string error;
    // The expected result follows from the message: an empty one means that the read must succeed.
    EXPECT_EQ(archive.read_member("a.bin", out.data(), out.size(), error), *c.stored_message == '\0');
    EXPECT_EQ(error, c.stored_message);
    // Cleared so that a message from the first member cannot be taken for one from the second.
    error.clear();
    EXPECT_EQ(archive.read_member("b.bin", out.data(), out.size(), error), *c.deflated_message == '\0');
    EXPECT_EQ(error, c.deflated_message);
  }
}

TEST(ZipArchiveRead, EveryFlippedByteInDeflatedDataIsRefused) {
  // Most flips in DEFLATE data still inflate to the full size, only to the wrong bytes.
  std::vector<uint8_t> data(4000);
  // A fixed start value gives the same data, and so the same flips, on every run. The unsigned
  // arithmetic wraps around by definition.
  uint32_t seed = 12345;
  for (uint8_t& byte : data) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<uint8_t>((seed >> 16) & 0x0F);  // a small alphabet: Huffman codes, no stored blocks
  }
  ZipLayout layout;
  const std::vector<uint8_t> clean = build_zip({{"c.bin", data, true}}, {}, &layout);
  // The compressed data starts after the 30-byte local header and the 5 characters of c.bin. With
  // a single member it runs up to the central directory, which gives its length.
  const std::size_t first = layout.local_header_offsets[0] + 30 + 5;
  const std::size_t length = layout.central_directory_offset - first;
  // Also guards the loop below: with more than 100 bytes the step length / 40 is at least 2, while
  // a step of 0 would never end.
  ASSERT_GT(length, 100u);
  int tries = 0;
  int inflated_wrong = 0;
  // Samples about 40 positions, leaving out the first and last 8 bytes of the stream.
  for (std::size_t at = first + 8; at < first + length - 8; at += length / 40) {
    TempDir dir;
    std::vector<uint8_t> bytes = clean;
    bytes[at] ^= 0x04;
    ZipArchive archive;
    ASSERT_EQ(open_message(dir, bytes, archive), "");
    std::vector<uint8_t> out(data.size());
    std::string error;
    EXPECT_FALSE(archive.read_member("c.bin", out.data(), out.size(), error)) << at;
    EXPECT_FALSE(error.empty()) << at;
    // Counts the flips that only the CRC detects. The others fail earlier, while inflating, and
    // both kinds must be refused.
    if (error == "ZIP CRC mismatch for ROM: c.bin") ++inflated_wrong;
    ++tries;
  }
  // These totals keep the test meaningful: enough positions were tried, and at least one of them
  // got as far as the CRC check.
  EXPECT_GT(tries, 30);
  EXPECT_GT(inflated_wrong, 0) << "no flip inflated to the full size";
}

TEST(ZipArchiveRead, CaseFolderPrefixDuplicatesAndFolderRecords) {
  TempDir dir;
  const std::vector<uint8_t> first = pattern(32, 1);
  const std::vector<uint8_t> second = pattern(32, 2);
  const std::vector<uint8_t> abc = pattern(16, 3);
  ZipArchive archive;
  ASSERT_EQ(open_message(dir,
                         build_zip({{"ROMS/", {}},
                                    {"ROMS/ABC.BIN", abc},
                                    {"a/x.bin", first},
                                    {"b\\X.BIN", second, true},
                                    {"", text_bytes("nameless")},
                                    {"win\\", {}}}),
                         archive),
            "");
  EXPECT_EQ(archive.entries.size(), 2u);
  EXPECT_EQ(read_message(archive, "abc.bin", abc, 16), "");
  EXPECT_EQ(read_message(archive, "x.bin", second, 32), "") << "the later record wins";
  // The folder record is not kept under its bare name either, so asking for roms finds nothing.
  EXPECT_EQ(read_message(archive, "roms", {}, 0), "ROM file not found in ZIP: roms");
}

TEST(ZipArchiveOpen, ReopeningStartsFromScratch) {
  TempDir dir;
  write_file(dir / "one.zip", build_zip({{"one.bin", pattern(8, 1)}}));
  write_file(dir / "two.zip", build_zip({{"two.bin", pattern(8, 2)}}));
  ZipArchive archive;
  std::string error;
  ASSERT_TRUE(archive.open(dir / "one.zip", error));
  ASSERT_TRUE(archive.open(dir / "two.zip", error));
  // A second open replaces the path and the member list together, leaving nothing of one.zip that
  // could be looked up in two.zip's data.
  EXPECT_EQ(archive.path, dir / "two.zip");
  EXPECT_EQ(archive.entries.count("one.bin"), 0u);
  EXPECT_EQ(archive.entries.count("two.bin"), 1u);
  // A failed open also clears the list, so members of the previous archive cannot be read by
  // mistake afterwards.
  EXPECT_FALSE(archive.open(dir / "none.zip", error));
  EXPECT_TRUE(archive.entries.empty());
}

// A file far larger than memory is a read failure, not a crash (sparse, so it costs no disk).
TEST(ZipArchiveOpen, FileTooLargeForMemoryFailsReading) {
  TempDir dir;
  const std::filesystem::path path = dir / "huge.zip";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  // The cast comes before the shift because 1 << 41 does not fit in an int. Extending an empty
  // file this way allocates no data blocks where sparse files are supported.
  const bool sized = ftruncate(fd, static_cast<off_t>(1) << 41) == 0;  // 2 TiB
  ::close(fd);
  if (!sized) GTEST_SKIP() << "this file system cannot hold a 2 TiB sparse file";
  ZipArchive archive;
  std::string error;
  EXPECT_FALSE(archive.open(path, error));
  // The file has a valid size and can be opened, so the failure must come from getting its
  // contents into memory, and it has to end in a message rather than an exception.
  EXPECT_EQ(error, "Failed reading ROM ZIP: " + path.string());
}

TEST(ZipArchiveOpen, RandomBytesNeverCrash) {
  TempDir dir;
  // A fixed start value, so a round that fails can be repeated exactly.
  uint32_t state = 12345;
  for (int round = 0; round < 200; ++round) {
    // Sizes run from 22 to 621 bytes, so even the smallest round has room for the planted end
    // record.
    std::vector<uint8_t> bytes(static_cast<std::size_t>(22 + (state % 600)));
    for (uint8_t& b : bytes) {
      state = state * 1103515245u + 12345u;
      b = static_cast<uint8_t>(state >> 16);
    }
    // Plant an end record pointing into the noise in half of the rounds.
    if (round % 2 == 0) {
      // The record takes the last 22 bytes, and with its comment length set to 0 it ends exactly
      // at the end of the data, as the search demands.
      const std::size_t eocd = bytes.size() - 22;
      put32(bytes, eocd, 0x06054b50);
      put32(bytes, eocd + 4, 0);
      // Copies the random total count into the count for this disk. If they differed, nearly every
      // round would stop at the multi-disk check and never reach the directory fields, which stay
      // random.
      put16(bytes, eocd + 8, static_cast<uint16_t>(bytes[eocd + 10] | (bytes[eocd + 11] << 8)));
      put16(bytes, eocd + 20, 0);
    }
    ZipArchive archive;
    std::string error;
    // Opens straight from memory; noise.zip is never written and serves only as the path.
    if (archive.open_memory(bytes.data(), bytes.size(), dir / "noise.zip", error)) {
      for (const auto& [key, entry] : archive.entries) {
        // Capped at 4096 bytes because a random size field can claim up to 4 GiB. A larger member
        // is then asked for with a size that does not match its own.
        std::vector<uint8_t> out(std::min<uint32_t>(entry.uncompressed_size, 4096));
        // The result is ignored on purpose, since either outcome is acceptable for noise. What
        // matters is that the call returns without touching memory outside its buffers.
        archive.read_member(key, out.data(), out.size(), error);
      }
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

}  // namespace
