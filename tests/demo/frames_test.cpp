// Writes PNG frames of the title, play, test-mode and board test screens under
// build/demo-frames for a person to look at, and checks each picture has content.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "demo_board.h"

namespace {

size_t distinct_colours(const Board& b) {
  std::set<uint32_t> seen;
  for (int y = 0; y < kScreenLines; ++y)
    for (int x = 0; x < 256; ++x) seen.insert(b.frame_buffer[y * kLineWidth + 2 * x]);
  return seen.size();
}

void save(const DemoBoard& demo, const std::string& name, size_t min_colours) {
  const std::filesystem::path path = std::filesystem::path(VTRN_BINARY_DIR) / "demo-frames" / (name + ".png");
  write_frame_png(*demo.board, path);
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG") << path;
  EXPECT_GE(distinct_colours(*demo.board), min_colours) << name;
}

TEST(DemoFrames, TitlePlayTestAndBoardTestScreens) {
  {
    DemoBoard demo("vtrndk.zip");
    demo.run(100);
    save(demo, "title-new", 12);
  }
  {
    DemoBoard demo("vtrnkod.zip", Release::Old);
    demo.run(100);
    save(demo, "title-old", 12);
  }
  {
    DemoBoard demo("vtrndk.zip");
    demo.run(60);
    demo.tap_system(0x01);
    demo.tap_system(0x10);
    demo.run(200);
    for (int i = 0; i < 40; ++i) demo.run(4, {static_cast<uint8_t>(i & 4 ? 0xFB : 0xFF), 0xFF, 0xFF});
    save(demo, "play", 12);
  }
  {
    DemoBoard demo("vtrndk.zip");
    demo.run(560);
    save(demo, "attract", 12);
  }
  {
    // cocktail cabinet, player 2's turn: the whole picture is turned round for the other side
    DemoBoard demo("vtrndk.zip", Release::New, 0xFF);
    demo.run(60);
    demo.tap_system(0x01);
    demo.tap_system(0x01);
    demo.tap_system(0x20);
    demo.run(130);
    demo.run(200, {0x7F, 0xFF, 0xFF});
    demo.run(160);
    save(demo, "play-player2-cocktail", 12);
  }
  {
    DemoBoard demo("vtrndk.zip", Release::New, 0xBE);
    demo.run(60);
    save(demo, "test-mode", 5);
  }
  {
    DemoBoard demo("vtrntest.zip");
    demo.run(400);
    save(demo, "board-test", 3);
  }
}

}  // namespace
