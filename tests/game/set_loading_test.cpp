// Opening a ROM set: which release runs, what happens after the load, and the one report of a
// failure for each moment a set is opened.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "board/board.h"
#include "game/game_settings.h"
#include "game/set_loading.h"
#include "session/session.h"
#include "support/rom_set_writer.h"
#include "support/temp_dir.h"
#include "support/zip_writer.h"

namespace {

// Runs open_set on zip archives in a temporary folder and reads the outcome from the board, the
// session, loaded_ and failure_. SetUp writes one archive for each release and powers the board on
// before a test opens anything. The tests go through open(), which passes the fixture's own
// members, so results of one call remain until the next call or a reset. An empty RomSetIdentity
// marks a session that has not taken a set.
class OpenSet : public ::testing::Test {
 protected:
  void SetUp() override {
    new_images_ = generated_rom_images(1);
    old_images_ = generated_rom_images(1);
    // XOR with a nonzero value always changes the byte, so program_rom[0] alone tells which
    // release was loaded.
    old_images_.program_rom[0] ^= 0x5A;  // the releases differ only in their first image
    write_rom_set_zip(dir_ / "vtrndk.zip", Release::New, new_images_);
    write_rom_set_zip(dir_ / "vtrnkod.zip", Release::Old, old_images_);
    board_->power_on();
  }
  bool open(const SetRequest& request, const SetSteps& steps = {}) {
    return open_set(session_, request, steps, loaded_, failure_);
  }

  TempDir dir_;
  RomSetImages new_images_;
  RomSetImages old_images_;
  // Must stay above session_: members are built in declaration order and session_ is built from
  // *board_. Destruction runs in reverse, so the board also outlives the session.
  std::unique_ptr<Board> board_ = std::make_unique<Board>();
  Session session_{*board_, RomSetIdentity{}};
  Release loaded_ = Release::New;
  SetFailure failure_;
};

// One archive opened as the asked release. runs is the release expected afterwards and is read
// only when opens is true.
struct ReleaseCase {
  const char* name;
  const char* archive;
  Release asked;
  bool try_other;
  bool opens;
  Release runs;
};

// The third row opens the old archive as New; try_other allows a second attempt, so loaded_ ends
// as Old. The last row makes the same request without the retry and must fail.
TEST_F(OpenSet, LoadsTheAskedReleaseOrTheOtherWhenAllowed) {
  const ReleaseCase cases[] = {
      {"new as new", "vtrndk.zip", Release::New, false, true, Release::New},
      {"old as old", "vtrnkod.zip", Release::Old, false, true, Release::Old},
      {"old asked as new, retried", "vtrnkod.zip", Release::New, true, true, Release::Old},
      {"new asked as old, retried", "vtrndk.zip", Release::Old, true, true, Release::New},
      {"old asked as new, no retry", "vtrnkod.zip", Release::New, false, false, Release::New},
  };
  for (const ReleaseCase& c : cases) {
    // Clears what the previous row loaded, since a failing row is compared with an empty identity
    // and the ROM byte of an untouched board.
    board_->power_on();
    session_.rom_set_changed(RomSetIdentity{});
    loaded_ = Release::New;
    const bool opened = open(SetRequest{dir_ / c.archive, c.asked, c.try_other, SetOpening::chosen_archive});
    EXPECT_EQ(opened, c.opens) << c.name;
    if (!opened) {
      EXPECT_EQ(session_.identity(), RomSetIdentity{}) << c.name;  // the session kept its set
      EXPECT_EQ(board_->program_rom[0], Board{}.program_rom[0]) << c.name;
      continue;
    }
    EXPECT_EQ(loaded_, c.runs) << c.name;
    // The identity must follow the release that ran, which after a retry is not the one asked for.
    EXPECT_EQ(session_.identity(), rom_set_identity(*board_, c.runs)) << c.name;
    const RomSetImages& images = c.runs == Release::Old ? old_images_ : new_images_;
    EXPECT_EQ(board_->program_rom[0], images.program_rom[0]) << c.name;
  }
}

TEST_F(OpenSet, AfterTheLoadTheHostStepRunsFirstThenTheGameChoicesGoIn) {
  GameSettings game;
  game.dip_a = 0xF2;
  game.dip_b = 0x8F;
  game.cheats_enabled = true;
  game.cheat_choices[0] = 4;  // the sword, written at once
  session_.start_recording();
  // Starts false, so the test also fails if the host step is never called.
  bool recording_when_called = false;
  const SetSteps steps{[&] { recording_when_called = session_.recording(); }, &game};
  ASSERT_TRUE(open(SetRequest{dir_ / "vtrndk.zip", Release::New, false, SetOpening::rom_mode}, steps)) << failure_.text;
  EXPECT_TRUE(recording_when_called);  // the host saw the recording before the set changed
  EXPECT_FALSE(session_.recording());  // a recording ends with its set
  EXPECT_EQ(board_->dip_a, 0xF2);
  EXPECT_EQ(board_->dip_b, 0x8F);
  // Cheat addresses count from 0xC000 for work RAM, so an address of 0xC123 would be index 0x123.
  EXPECT_EQ(board_->work_ram[kCheatSelections[0].address - 0xC000], 4);

  // Without game choices the board has the switches of a board fresh from power-on.
  auto fresh = std::make_unique<Board>();
  fresh->power_on();
  // The board still holds the switches and the cheat value of the first open, so the checks below
  // pass only if this open replaces them.
  ASSERT_TRUE(open(SetRequest{dir_ / "vtrnkod.zip", Release::Old, false, SetOpening::saved_rom_mode}));
  EXPECT_EQ(board_->dip_a, fresh->dip_a);
  EXPECT_EQ(board_->dip_b, fresh->dip_b);
  EXPECT_EQ(board_->work_ram[kCheatSelections[0].address - 0xC000], 0);
}

struct FailureCase {
  SetOpening opening;
  const char* archive;  // in the test's folder
  const char* caption;
  std::vector<std::string> text_parts;  // in this order
  const char* log_start;
};

TEST_F(OpenSet, EachMomentHasOneReportWordedForIt) {
  // An archive of something else: none of the set's members.
  write_file(dir_ / "empty.zip", build_zip({ZipMemberInput{"readme.txt", {'x'}}}));
  // missing.zip is never written, so its rows cover a file that is not there; empty.zip exists but
  // lacks the members, so its rows name the image that could not be read.
  const FailureCase cases[] = {
      {SetOpening::start_up, "missing.zip", "Veltrona Korean",
       {"ROM 파일을 찾을 수 없습니다.", "missing.zip", "roms 폴더에"}, "ROM 파일을 찾을 수 없습니다."},
      {SetOpening::start_up, "empty.zip", "Veltrona Korean",
       {"ROM 파일을 불러오지 못했습니다.", "empty.zip", "vk_main0_n.bin", "Other ROM mode also failed", "roms 폴더에"},
       "ROM 파일을 불러오지 못했습니다."},
      {SetOpening::release_option, "empty.zip", "Veltrona Korean",
       {"ROM 파일을 불러오지 못했습니다.", "empty.zip", "vk_main0_n.bin"}, "ROM 파일을 불러오지 못했습니다."},
      {SetOpening::chosen_archive, "empty.zip", "ROM 불러오기 실패",
       {"ROM 파일을 불러오지 못했습니다.", "empty.zip", "vk_main0_n.bin", "실행 중인 게임은 그대로 계속됩니다."},
       "error: cannot open the ROM set "},
      {SetOpening::rom_mode, "missing.zip", "ROM load failed",
       {"missing.zip", "not found", "Each member's name, size and CRC-32 are checked."}, "error: cannot load "},
      {SetOpening::saved_rom_mode, "empty.zip", "ROM load failed",
       {"empty.zip", "vk_main0_n.bin", "Saved ROM mode could not be loaded"}, "error: cannot load the saved"},
  };
  for (const FailureCase& c : cases) {
    // Without this reset, a report left by the previous row could satisfy the checks of this one.
    failure_ = SetFailure{};
    // Only the start-up rows may try the other release, which is why the text for empty.zip there
    // also mentions the other ROM mode.
    const bool try_other = c.opening == SetOpening::start_up;
    EXPECT_FALSE(open(SetRequest{dir_ / c.archive, Release::New, try_other, c.opening})) << c.archive;
    EXPECT_EQ(failure_.caption, c.caption) << c.archive;
    std::size_t at = 0;
    for (const std::string& part : c.text_parts) {
      const std::size_t found = failure_.text.find(part, at);
      // Has to end the test on a missing part, because adding to npos would wrap round to a small
      // offset. Each search starts after the last match: a part of 5 bytes found at 10 moves it to
      // 15.
      ASSERT_NE(found, std::string::npos) << "\"" << part << "\" in order in: " << failure_.text;
      at = found + part.size();
    }
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(failure_.log_line.rfind(c.log_start, 0), 0u) << failure_.log_line;
    EXPECT_EQ(session_.identity(), RomSetIdentity{});
  }
}

}  // namespace
