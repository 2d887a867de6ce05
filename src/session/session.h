// The session: one loaded board and everything that runs frames on it for a host. Every caller
// (the headless run, the interactive programs, the libretro core) runs frames through step() and
// changes the board only through the operations here, so a recording logs exactly what the
// board received, a replay feeds the same path, and run-ahead and rewind are modes of a frame.
// No files, no platform calls: states and recordings are memory buffers the host stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/save_state.h"
#include "session/input_log.h"
#include "session/rewind_ring.h"
#include "session/run_ahead.h"

// How step runs a frame.
enum class FrameMode : uint8_t {
  normal,  // played and heard: the host queues its sound
  silent,  // played, not heard (fast-forward, frame advance); otherwise the same frame
  rewind,  // one frame back: the state before the last played frame, shown with its picture
};

// A masked write into work RAM (cheats).
struct WorkRamWrite {
  uint16_t address = 0;
  uint8_t value = 0;
  uint8_t mask = 0xFF;
};

// What the board receives from the player for one frame (a replay brings its own).
struct FrameInput {
  uint8_t p1 = 0xFF;      // active-low input bytes: player 1, player 2, system
  uint8_t p2 = 0xFF;
  uint8_t system = 0xFF;
  std::span<const WorkRamWrite> cheats;  // written before and after the frame
};

// What a step did.
enum class StepResult : uint8_t {
  ran,             // a frame ran (its picture and samples are on the board)
  rewound,         // one frame back
  rewind_empty,    // nothing older to go back to
  refused,         // rewinding while recording or replaying (the timeline is fixed)
  replay_ended,    // the replay has played every recorded frame; nothing ran
  replay_differs,  // a check of the replay did not match (error says where); the replay stopped
  stopped,         // the frame runner stopped inside the frame; the next step goes on with it
};

struct FrameOutput {
  StepResult result = StepResult::ran;
  std::string error;  // for replay_differs and a failed rewind (empty otherwise)
};

// Another way of running a played frame (a debugger's, which stops inside frames). Chosen frame by
// frame, so the board's own frame runs untouched whenever the runner has nothing to do.
class FrameRunner {
 public:
  virtual ~FrameRunner() = default;
  // True when the next frame must go through run_frame.
  virtual bool active() const = 0;
  // Runs the frame, or goes on with the one it stopped inside; false when it stopped (again).
  virtual bool run_frame(Board& board) = 0;
  // The frame it stopped inside will not go on (a reset, a state or another set replaced it).
  virtual void abandon_frame() = 0;
};

class Session {
 public:
  // Runs frames on board (a loaded ROM set) whose set is identity.
  Session(Board& board, const RomSetIdentity& identity);

  // The board, to read (picture, samples, RAM); change it through the operations below.
  const Board& board() const { return *board_; }
  // The set the states and recordings of this session belong to.
  const RomSetIdentity& identity() const { return identity_; }
  // The board to load another ROM set into; rom_set_changed must follow a load.
  Board& board_for_loading() { return *board_; }
  // A new set was loaded into the board: ends a recording and a replay, empties the rewind ring.
  void rom_set_changed(const RomSetIdentity& identity);

  // The host's sound switch: the only place the board's host mute is set.
  void set_host_mute(bool muted);

  // The reset button (host mute kept), recorded.
  void reset();
  // The DIP switch bytes, recorded.
  void set_dip_switches(uint8_t a, uint8_t b);
  // One masked work RAM write (a cheat), recorded; false outside work RAM.
  bool write_work_ram(const WorkRamWrite& write);

  // Runs one frame in the given mode: the player's input (or the replay's events), the cheats
  // around it, the rewind ring, the recording and its checks, and the run-ahead picture.
  FrameOutput step(const FrameInput& input, FrameMode mode);

  // Runs later played frames through runner while it is active (null: the board's own frame).
  // Replays always run the board's own frames.
  void attach_runner(FrameRunner* runner) { runner_ = runner; }
  // A frame stopped inside waits to go on (the next step resumes it before anything else).
  bool inside_frame() const { return frame_open_; }

  // Frames (0-2) run ahead of each played frame to show their picture.
  void set_run_ahead(int frames);
  int run_ahead() const { return run_ahead_frames_; }
  // The rewind ring's memory and length (0 bytes: off); empties it.
  void configure_rewind(std::size_t arena_bytes, uint32_t max_frames);
  const RewindRing& rewind() const { return rewind_; }

  // The board's state as a buffer (the save state format).
  void save_state(bool with_picture, std::vector<uint8_t>& out) const;
  // Loads a state buffer of this set; false with a one-line message and nothing changed when it
  // is refused (also while recording or replaying). Empties the rewind ring.
  bool load_state(std::span<const uint8_t> state, std::string& error);

  // The board's running state, kept in memory by rollback netplay and put back with
  // restore_running_state (a state taken from this same board; never a file).
  const BoardState& running_state() const { return board_->state(); }
  void restore_running_state(const BoardState& state) { board_->state() = state; }

  // Starts recording what the board receives from now on: from power-on when no frame has run
  // yet, else from a copy of the current state.
  void start_recording();
  bool recording() const { return recording_; }
  // The recording so far (also while it goes on).
  const Recording& recorded() const { return recorded_; }
  // Stops recording; the recording stays readable through recorded().
  void stop_recording() { recording_ = false; }

  // Starts replaying: later steps take their input from the recording. False with a one-line
  // message when it belongs to another set or its start state does not load.
  bool start_replay(Recording recording, std::string& error);
  bool replaying() const { return replaying_; }
  void stop_replay() { replaying_ = false; }
  const Recording& replay() const { return replay_; }
  const ReplayCursor& replay_cursor() const { return cursor_; }

 private:
  void apply_inputs(uint8_t p1, uint8_t p2, uint8_t system);
  void apply_cheats(std::span<const WorkRamWrite> cheats);
  bool run_played_frame();
  void close_frame();
  bool replay_frame(FrameOutput& out);

  Board* board_;
  RomSetIdentity identity_;
  RewindRing rewind_;
  RunAhead ahead_;
  int run_ahead_frames_ = 0;
  bool recording_ = false;
  Recording recorded_;
  bool replaying_ = false;
  Recording replay_;
  ReplayCursor cursor_;
  FrameRunner* runner_ = nullptr;
  bool frame_open_ = false;
};
