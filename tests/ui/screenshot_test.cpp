// PNG screenshots: names with the counter, exclusive creation, and decoding by independent readers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

#include "ui/presentation/png_writer.h"

namespace {

namespace fs = std::filesystem;

// Writes a generated picture through the PNG code and checks the file names, the byte layout and
// the decoded pixels. Each test has its own folder, emptied before and removed after, and a fixed
// time, so expected names can be spelled out.
class Screenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running at the same time out of each other's
    // folders.
    dir_ = fs::temp_directory_path() / ("vtrn_shots_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    picture_ = std::make_unique<Picture>();
    // The unsigned product wraps and the mask keeps 24 bits; pixel 1 becomes 0x3779B1. The
    // multiplier is odd, so no two pixels share a colour and a shifted or swapped pixel shows up.
    for (int i = 0; i < kPictureWidth * kPictureHeight; ++i)
      picture_->pixels[i] = static_cast<uint32_t>((i * 2654435761u) & 0xFFFFFF);
    time_ = std::tm{};
    // tm_year counts from 1900 and tm_mon from 0, so this is January 2026, "202601" in the names.
    time_.tm_year = 2026 - 1900;
    time_.tm_mon = 0;
    time_.tm_mday = 5;
    time_.tm_hour = 7;
    time_.tm_min = 8;
    time_.tm_sec = 9;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
  std::unique_ptr<Picture> picture_;
  std::tm time_;
};

TEST_F(Screenshots, NamesCarryTheSetAndTime) {
  // Counter 0 adds no suffix; other counters are padded to three digits.
  EXPECT_EQ(screenshot_file_name("vtrndk", time_, 0), "vtrndk_20260105_070809.png");
  EXPECT_EQ(screenshot_file_name("vtrnkod", time_, 1), "vtrnkod_20260105_070809_001.png");
  EXPECT_EQ(screenshot_file_name("vtrndk", time_, 999), "vtrndk_20260105_070809_999.png");
}

TEST_F(Screenshots, SameSecondGetsCounterAndNeverOverwrites) {
  // Neither level exists yet, so the first write has to create both.
  const fs::path folder = dir_ / "a" / "screenshots";
  std::string error;
  fs::path written;
  const char* expected[] = {"vtrndk_20260105_070809.png", "vtrndk_20260105_070809_001.png",
                            "vtrndk_20260105_070809_002.png"};
  for (const char* name : expected) {
    ASSERT_TRUE(write_screenshot(folder, "vtrndk", time_, *picture_, written, error)) << error;
    EXPECT_EQ(written, folder / name);
  }
  // With every name up to _999 taken, nothing is replaced and the file error is reported.
  for (int i = 3; i <= 999; ++i) std::ofstream(folder / screenshot_file_name("vtrndk", time_, i)) << "keep";
  EXPECT_FALSE(write_screenshot(folder, "vtrndk", time_, *picture_, written, error));
  EXPECT_EQ(error, "cannot create screenshot file");
  // The last name tried still holds its old text, so it was not truncated.
  std::ifstream last(folder / "vtrndk_20260105_070809_999.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(last), {}), "keep");
}

TEST_F(Screenshots, FolderThatCannotBeCreated) {
  // A plain file in the parent's place makes folder creation fail for any user, even one who
  // bypasses permissions.
  std::ofstream(dir_ / "file") << "x";
  std::string error;
  fs::path written;
  EXPECT_FALSE(write_screenshot(dir_ / "file" / "screenshots", "vtrndk", time_, *picture_, written, error));
  EXPECT_EQ(error, "cannot create screenshots directory");
}

TEST_F(Screenshots, FileLayoutAndIndependentDecodersSeeTheExactColours) {
  std::vector<uint8_t> png;
  std::string error;
  ASSERT_TRUE(encode_png(*picture_, png, error));
  // The signature, then an IHDR chunk of 13 bytes: width 256 (0, 0, 1, 0), height 224, 8 bits per
  // channel, colour type 2 (RGB), no interlacing. The 4 bytes added to the size check are the
  // chunk's CRC.
  const uint8_t head[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                          0, 0, 1, 0, 0, 0, 0, 224, 8, 2, 0, 0, 0};
  ASSERT_GE(png.size(), sizeof head + 4);
  EXPECT_TRUE(std::equal(std::begin(head), std::end(head), png.begin()));
  // The explicit length 12 is needed because the literal starts with zero bytes, which would
  // otherwise end the string at once.
  EXPECT_EQ(std::string(png.end() - 12, png.end()),
            std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));

  fs::path written;
  ASSERT_TRUE(write_screenshot(dir_, "vtrnkod", time_, *picture_, written, error)) << error;
  // pngcheck and Debian's python3-pil come from scripts/install-deps.sh.
  EXPECT_EQ(std::system(("pngcheck -q " + written.string() + " >/dev/null").c_str()), 0);
  const fs::path raw = dir_ / "decoded.rgb";
  // A failed assert makes Python exit with a nonzero status, which the ASSERT_EQ below catches.
  // The raw output has three bytes per pixel, row by row.
  const std::string cmd = "/usr/bin/python3 -c \"import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
                          "assert im.mode == 'RGB' and im.size == (256, 224); "
                          "open(sys.argv[2], 'wb').write(im.tobytes())\" " +
                          written.string() + " " + raw.string();
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(raw, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(bytes.size(), 256u * 224u * 3u);
  for (int i = 0; i < kPictureWidth * kPictureHeight; ++i) {
    const uint32_t c = picture_->pixels[i];
    // Going through uint8_t first matters where char is signed: a byte such as 0xB1 would
    // otherwise extend its sign into the higher colour bits.
    const uint32_t got = (static_cast<uint32_t>(static_cast<uint8_t>(bytes[3 * i])) << 16) |
                         (static_cast<uint32_t>(static_cast<uint8_t>(bytes[3 * i + 1])) << 8) |
                         static_cast<uint8_t>(bytes[3 * i + 2]);
    ASSERT_EQ(got, c) << "pixel " << i;
  }
}

}  // namespace
