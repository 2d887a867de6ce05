// Recording and replay options as a user combines them: a replay with no set named runs on the
// set the recording names, a headless run or a headless replay can be recorded (a recording cut to
// a length), a file name that is really an option is refused, and a recording's file that cannot
// be written is refused before anything runs. A disk that fills up during the session is reported
// when it happens, the file keeping what was written last.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ui/playback/recording_file.h"
#include "ui/playback/state_files.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

fs::path built_set(const char* name) { return fs::path(VTRN_BINARY_DIR) / "roms" / name; }

class RecordingOptions : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(built_set("vtrndk.zip")) || !fs::exists(built_set("vtrnkod.zip"))) {
      GTEST_SKIP() << "demo ROM sets not built";
    }
    fs::create_directories(dir_ / "both");
    fs::create_directories(dir_ / "new_only");
    fs::copy_file(built_set("vtrndk.zip"), dir_ / "both" / "vtrndk.zip");
    fs::copy_file(built_set("vtrnkod.zip"), dir_ / "both" / "vtrnkod.zip");
    fs::copy_file(built_set("vtrndk.zip"), dir_ / "new_only" / "vtrndk.zip");
  }
  std::string in(const std::string& name) const { return (dir_ / name).string(); }
  // The program without a display: a refusal's box is never shown, only its line.
  ProcessResult vtrn(const std::vector<std::string>& args) const {
    ProcessOptions options;
    options.unset_env = {"DISPLAY", "WAYLAND_DISPLAY"};
    options.set_env = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    return run_process(VTRN_EXE, args, options);
  }

  TempDir dir_;
};

// Every combination of --record, --replay and --headless either runs as asked or is refused with
// one line and exit code 2.
TEST_F(RecordingOptions, HeadlessRecordingsAndRefusedFileNames) {
  // A headless run is recorded; the recording replays with every check matching.
  const ProcessResult recorded = vtrn({in("both"), "--headless", "400", "--record", in("run.vrp")});
  ASSERT_EQ(recorded.exit_code, 0) << recorded.err;
  EXPECT_NE(recorded.err.find("Recording saved: " + in("run.vrp") + " (400 frames)"), std::string::npos)
      << recorded.err;
  const ProcessResult replayed = vtrn({in("both"), "--replay", in("run.vrp"), "--headless", "400"});
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_NE(replayed.out.find("  replay: 400 of 400 recorded frames, 6 checks matched"), std::string::npos)
      << replayed.out;

  // A headless replay recorded again is the recording cut to its length, and replays as such.
  const ProcessResult cut = vtrn({in("both"), "--replay", in("run.vrp"), "--record", in("cut.vrp"), "--headless", "130"});
  ASSERT_EQ(cut.exit_code, 0) << cut.err;
  Recording cut_recording;
  std::string error;
  ASSERT_TRUE(read_recording(dir_ / "cut.vrp", cut_recording, error)) << error;
  EXPECT_EQ(cut_recording.log.frames, 130u);
  const ProcessResult cut_replayed = vtrn({in("both"), "--replay", in("cut.vrp"), "--headless", "9999"});
  ASSERT_EQ(cut_replayed.exit_code, 0) << cut_replayed.err;
  EXPECT_NE(cut_replayed.out.find("  replay: 130 of 130 recorded frames, 2 checks matched"), std::string::npos)
      << cut_replayed.out;

  fs::create_directories(dir_ / "a_folder");
  struct Refusal {
    const char* name;
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Refusal> refusals = {
      {"an option as the recording's name", {"--record", "--headless", "2"},
       "--record requires a file name, not \"--headless\" (write ./--headless for a file of that name)\n"},
      {"a dash name for the replay", {"--replay", "-x.vrp", "--headless", "2"},
       "--replay requires a file name, not \"-x.vrp\" (write ./-x.vrp for a file of that name)\n"},
      {"a folder that does not exist", {"--record", "/nonexistent/x.vrp"},
       "Recording refused: cannot record to /nonexistent/x.vrp (the folder /nonexistent does not exist)\n"},
      {"a folder where the file should be", {"--record", in("a_folder"), "--headless", "2"},
       "Recording refused: cannot record to " + in("a_folder") + " (a folder)\n"},
      {"an existing recording", {"--record", in("run.vrp"), "--headless", "2"},
       "Recording refused: " + in("run.vrp") + " already exists (add --overwrite to replace it)\n"},
      {"an existing recording, in the window", {"--record", in("run.vrp")},
       "Recording refused: " + in("run.vrp") + " already exists (add --overwrite to replace it)\n"},
      {"the replay as its own recording", {"--replay", in("run.vrp"), "--record", in("run.vrp"), "--headless", "60"},
       "Recording refused: " + in("run.vrp") + " is the recording being replayed; record into another file\n"},
      {"the replay under another name, even with --overwrite",
       {"--replay", in("run.vrp"), "--record", in("a_folder/../run.vrp"), "--overwrite", "--headless", "60"},
       "Recording refused: " + in("a_folder/../run.vrp") + " is the recording being replayed; record into another file\n"},
  };
  for (const Refusal& r : refusals) {
    std::vector<std::string> args = {in("both")};
    args.insert(args.end(), r.args.begin(), r.args.end());
    const ProcessResult result = vtrn(args);
    EXPECT_EQ(result.exit_code, 2) << r.name;
    EXPECT_EQ(result.err, r.message) << r.name;
    EXPECT_EQ(result.out, "") << r.name << ": nothing runs";
  }
  // The refused runs left the recording whole; --overwrite replaces it when asked.
  Recording kept;
  ASSERT_TRUE(read_recording(dir_ / "run.vrp", kept, error)) << error;
  EXPECT_EQ(kept.log.frames, 400u);
  const ProcessResult replaced = vtrn({in("both"), "--headless", "50", "--record", in("run.vrp"), "--overwrite"});
  ASSERT_EQ(replaced.exit_code, 0) << replaced.err;
  ASSERT_TRUE(read_recording(dir_ / "run.vrp", kept, error)) << error;
  EXPECT_EQ(kept.log.frames, 50u);
}

// A replay with no set named runs on the set its recording names; it is refused only when that
// set is missing or a set named differs.
TEST_F(RecordingOptions, ReplayTakesTheRecordingsSet) {
  ASSERT_EQ(vtrn({in("both"), "--old", "--headless", "200", "--record", in("old.vrp")}).exit_code, 0);
  ASSERT_EQ(vtrn({in("both"), "--new", "--headless", "200", "--record", in("new.vrp")}).exit_code, 0);
  const std::string old_banner = "  set: Korean Japan Old Ver.\n";
  const std::string new_banner = "  set: Korean Japan New Ver.\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    std::string out_has;  // in standard output (or standard error when the exit code is not 0)
  };
  const std::vector<Case> cases = {
      {"old recording, no set named", {in("both"), "--replay", in("old.vrp")}, 0, old_banner},
      {"new recording, no set named", {in("both"), "--replay", in("new.vrp")}, 0, new_banner},
      {"old recording, the old archive named", {in("both/vtrnkod.zip"), "--replay", in("old.vrp")}, 0, old_banner},
      {"old recording, the new set named", {in("both"), "--new", "--replay", in("old.vrp")}, 1,
       "Replay refused: the recording was made on the old release of the ROM set, not the one running\n"},
      {"old recording, its set missing", {in("new_only"), "--replay", in("old.vrp")}, 1,
       "Replay refused: the recording was made on the old release of the ROM set; " + in("new_only/vtrnkod.zip") +
           " is not there\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--headless", "200"});
    const ProcessResult r = vtrn(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << r.err;
    if (c.exit_code == 0) {
      EXPECT_NE(r.out.find(c.out_has), std::string::npos) << c.name << ": " << r.out;
      EXPECT_NE(r.out.find("  replay: 200 of 200 recorded frames, 3 checks matched"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(r.err, c.out_has) << c.name;
      EXPECT_EQ(r.out, "") << c.name;
    }
  }
}

// The file limit of this process stands in for a disk that fills up.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &kept_);
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    rlimit limit = kept_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &kept_); }

 private:
  rlimit kept_{};
};

// Frames of changing inputs (they compress badly, so the file grows with them).
void add_frames(Recording& recording, uint32_t frames, uint32_t& seed) {
  for (uint32_t i = 0; i < frames; ++i) {
    seed = seed * 1664525u + 1013904223u;
    recording.log.note_inputs(static_cast<uint8_t>(seed >> 24), static_cast<uint8_t>(seed >> 16),
                              static_cast<uint8_t>(seed >> 8));
    recording.log.note_frame();
  }
}

TEST(RecordingFileWrites, AFullDiskIsReportedOnceAndTheFileKeepsTheLastWrite) {
  TempDir dir;
  RecordingFile file;
  std::string error;
  ASSERT_TRUE(file.open(dir / "s.vrp", error)) << error;
  EXPECT_TRUE(fs::is_empty(dir.path)) << "the check leaves no file behind";
  Recording recording;
  uint32_t seed = 7;
  std::string message;

  add_frames(recording, RecordingFile::kSaveInterval - 1, seed);
  EXPECT_EQ(file.save_if_due(recording, message), RecordingSaveResult::not_due);
  EXPECT_FALSE(fs::exists(dir / "s.vrp"));
  add_frames(recording, 1, seed);
  EXPECT_EQ(file.save_if_due(recording, message), RecordingSaveResult::saved);
  const auto first_size = fs::file_size(dir / "s.vrp");

  struct Step {
    uint32_t frames_added;
    bool disk_full;
    RecordingSaveResult result;
    std::string message_has;
  };
  const std::vector<Step> steps = {
      {RecordingFile::kSaveInterval, true, RecordingSaveResult::failed, "the file keeps the first 600 frames"},
      {RecordingFile::kSaveInterval, true, RecordingSaveResult::still_failing, "the file keeps the first 600 frames"},
      {RecordingFile::kSaveInterval, false, RecordingSaveResult::saved_again, "2400 frames"},
      {RecordingFile::kSaveInterval, false, RecordingSaveResult::saved, ""},
  };
  for (const Step& step : steps) {
    add_frames(recording, step.frames_added, seed);
    message.clear();
    RecordingSaveResult result{};
    if (step.disk_full) {
      const FileSizeLimit full(first_size + 16);
      result = file.save_if_due(recording, message);
    } else {
      result = file.save_if_due(recording, message);
    }
    EXPECT_EQ(result, step.result) << recording.log.frames;
    EXPECT_NE(message.find(step.message_has), std::string::npos) << message;
    Recording on_disk;
    ASSERT_TRUE(read_recording(dir / "s.vrp", on_disk, error)) << error;
    EXPECT_EQ(on_disk.log.frames, file.frames_saved());
    EXPECT_EQ(on_disk.log.frames, step.disk_full ? 600u : recording.log.frames);
  }
}

}  // namespace
