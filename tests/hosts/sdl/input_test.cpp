// Keyboard and pad input -> the board's three bytes, with SDL's virtual joysticks as pads.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <initializer_list>
#include <memory>
#include <vector>

#include "board/board.h"
#include "hosts/sdl/pad_registry.h"
#include "support/scoped_env.h"

namespace {

// SDL with the dummy video driver (for key names) and the joystick subsystems; virtual pads only.
class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.set("SDL_VIDEODRIVER", "dummy");
    env_.set("SDL_AUDIODRIVER", "dummy");
    // The hint must be set before SDL_Init, which is when SDL starts its joystick drivers.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    keys_.assign(SDL_NUM_SCANCODES, 0);
  }
  void TearDown() override {
    // The registry's joysticks are closed while SDL is still running, because SDL_Quit ends the
    // subsystem their handles belong to.
    pads_.close_all();
    for (int index : virtual_) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
  }
  // Attaches a virtual pad: a game controller (standard layout) or a plain joystick.
  void attach(bool controller) {
    // The controller gets one axis and one button per SDL_CONTROLLER_* value, so tests use those
    // values directly as raw indexes. The plain joystick's valid indexes are axes 0-2, buttons 0-7
    // and hat 0.
    const int index = controller
                          ? SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                      SDL_CONTROLLER_BUTTON_MAX, 0)
                          : SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 3, 8, 1);
    ASSERT_GE(index, 0) << SDL_GetError();
    virtual_.push_back(index);
  }
  // The keyboard view is indexed by scancode, so the keycode is translated first. The key stays
  // held until keys_ is assigned anew.
  void press(SDL_Keycode key) { keys_[SDL_GetScancodeFromKey(key)] = 1; }
  // The device is an index into pads_.joysticks, so rescan() must have opened the pad first. The
  // new value is only staged: SDL reports it after the next joystick update, which bytes()
  // performs.
  void button(int device, int b, bool down) {
    SDL_JoystickSetVirtualButton(pads_.joysticks[static_cast<size_t>(device)], b, down ? 1 : 0);
  }
  void axis(int device, int a, int16_t value) {
    SDL_JoystickSetVirtualAxis(pads_.joysticks[static_cast<size_t>(device)], a, value);
  }
  void hat(int device, int h, uint8_t value) {
    SDL_JoystickSetVirtualHat(pads_.joysticks[static_cast<size_t>(device)], h, value);
  }
  // The three bytes from the fabricated keyboard and the pads' current state.
  std::vector<int> bytes() {
    // Without an update, the values staged by button(), axis() and hat() would not yet show in
    // SDL's state.
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    const KeyboardView view{keys_.data(), static_cast<int>(keys_.size())};
    bool pressed[kLogicalInputCount];
    // Each logical input is resolved on its own from keyboard and pads; only then are the flags
    // packed into bytes.
    for (int i = 0; i < kLogicalInputCount; ++i) pressed[i] = input_pressed(config_, pads_, view, i);
    uint8_t p1, p2, sys;
    input_bytes_from(pressed, p1, p2, sys);
    return {p1, p2, sys};
  }

  // One entry per scancode, nonzero while held. It stands in for SDL's own keyboard state, which
  // the tests using bytes() leave alone.
  std::vector<uint8_t> keys_;
  std::vector<int> virtual_;
  ScopedEnv env_;
  InputConfig config_;
  PadRegistry pads_;
};

// Keys held at the same time, and the expected player 1, player 2 and system bytes in that order.
struct KeyCase {
  std::vector<SDL_Keycode> keys;
  std::vector<int> expected;
};

TEST_F(Input, DefaultKeysGiveTheDocumentedBytes) {
  // The bits are active low: 0xFF means nothing is pressed. Left clears 0x80 and Z clears 0x04, so
  // together they give 0xFF - 0x84 = 0x7B. Left with Right clears both 0x80 and 0x40, so opposite
  // directions do not cancel out. Q is assigned to nothing and changes no byte.
  const KeyCase cases[] = {
      {{SDLK_LEFT, SDLK_z}, {0x7B, 0xFF, 0xFF}},
      {{SDLK_5, SDLK_1}, {0xFF, 0xFF, 0xEE}},
      {{SDLK_LEFT, SDLK_RIGHT}, {0x3F, 0xFF, 0xFF}},
      {{SDLK_UP, SDLK_DOWN, SDLK_x}, {0xCD, 0xFF, 0xFF}},
      {{SDLK_a, SDLK_d, SDLK_w, SDLK_s, SDLK_f, SDLK_g}, {0xFF, 0x09, 0xFF}},
      {{SDLK_6, SDLK_2, SDLK_9}, {0xFF, 0xFF, 0xD5}},
      {{SDLK_q}, {0xFF, 0xFF, 0xFF}},
  };
  for (const KeyCase& c : cases) {
    // Keys of the previous case would otherwise still count as held.
    keys_.assign(SDL_NUM_SCANCODES, 0);
    for (SDL_Keycode k : c.keys) press(k);
    EXPECT_EQ(bytes(), c.expected);
  }
}

TEST_F(Input, ReassignedKeyReplacesTheDefault) {
  config_.keys[kCoin1] = SDLK_c;
  press(SDLK_5);
  EXPECT_EQ(bytes()[2], 0xFF);
  press(SDLK_c);
  EXPECT_EQ(bytes()[2], 0xFE);
}

TEST_F(Input, OneControllerDrivesPlayerOneOnly) {
  attach(true);
  ASSERT_EQ(pads_.rescan(), 1);
  ASSERT_EQ(pads_.controllers.size(), 1u);
  // A pad opened as a game controller is listed in joysticks too, but is not marked as owned
  // there; a raw joystick is.
  ASSERT_FALSE(pads_.joystick_owned[0]);
  button(0, SDL_CONTROLLER_BUTTON_A, true);
  button(0, SDL_CONTROLLER_BUTTON_BACK, true);
  button(0, SDL_CONTROLLER_BUTTON_START, true);
  button(0, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  // D-pad up (0x20) and A (0x04) give 0xDB. Back acts as coin 1 (0x01) and Start as start 1
  // (0x10), which gives 0xEE. Player 2's byte stays at 0xFF.
  EXPECT_EQ(bytes(), (std::vector<int>{0xDB, 0xFF, 0xEE}));
  // The keyboard still drives player 2.
  press(SDLK_a);
  EXPECT_EQ(bytes()[1], 0x7F);
}

// With the default configuration a direction counts from a magnitude of 16000 on, so 15999 is
// still at rest. Negative Y is up. The full diagonal clears left (0x80) and down (0x10), giving
// 0x6F.
TEST_F(Input, StickDeadzoneEdgesAreInclusive) {
  attach(true);
  pads_.rescan();
  struct Case {
    int16_t x, y;
    int expected_p1;
  } cases[] = {
      {-16000, 0, 0x7F}, {-15999, 0, 0xFF}, {16000, 0, 0xBF}, {15999, 0, 0xFF},
      {0, -16000, 0xDF}, {0, 16000, 0xEF},  {-32768, 32767, 0x6F},
  };
  for (const Case& c : cases) {
    axis(0, SDL_CONTROLLER_AXIS_LEFTX, c.x);
    axis(0, SDL_CONTROLLER_AXIS_LEFTY, c.y);
    EXPECT_EQ(bytes()[0], c.expected_p1) << c.x << "," << c.y;
  }
  // The threshold comes from the configuration at each read, so -29999, well past the default, no
  // longer counts as left.
  config_.deadzone = 30000;
  axis(0, SDL_CONTROLLER_AXIS_LEFTX, -29999);
  axis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
  EXPECT_EQ(bytes()[0], 0xFF);
}

TEST_F(Input, ExplicitBindingReplacesOnlyItsInputsDefault) {
  attach(true);
  pads_.rescan();
  // One configured slot is enough to switch off the default mapping of this input alone. The
  // number is a raw joystick button, not a mapped controller button.
  config_.pad_bindings[kP1Button1][0] = PadBinding{0, kBindButton, 3};
  button(0, SDL_CONTROLLER_BUTTON_A, true);
  button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  EXPECT_EQ(bytes()[0], 0x7F);  // A no longer acts as button 1; the D-pad still works
  button(0, 3, true);
  EXPECT_EQ(bytes()[0], 0x7B);
}

TEST_F(Input, RawJoystickServesEveryBindingKind) {
  attach(false);
  ASSERT_EQ(pads_.rescan(), 1);
  ASSERT_TRUE(pads_.controllers.empty());
  ASSERT_TRUE(pads_.joystick_owned[0]);
  config_.pad_bindings[kService][0] = PadBinding{0, kBindButton, 7};
  config_.pad_bindings[kP2Left][0] = PadBinding{0, kBindAxisNegative, 2};
  // Slot 1 is used while slot 0 stays empty, so the two slots must be looked at independently.
  config_.pad_bindings[kP2Right][1] = PadBinding{0, kBindAxisPositive, 2};
  config_.pad_bindings[kP2Up][0] = PadBinding{0, kBindHatUp, 0};
  config_.pad_bindings[kP2Down][0] = PadBinding{0, kBindHatDown, 0};
  config_.pad_bindings[kP2Button1][0] = PadBinding{0, kBindHatLeft, 0};
  config_.pad_bindings[kP2Button2][0] = PadBinding{0, kBindHatRight, 0};
  config_.pad_bindings[kStart2][0] = PadBinding{0, kBindButton, 8};   // beyond the button count
  config_.pad_bindings[kCoin2][0] = PadBinding{1, kBindButton, 0};    // no second device
  config_.pad_bindings[kStart1][0] = PadBinding{0, kBindHatUp, 1};    // beyond the hat count
  // The three bindings that point at a missing button, device or hat must read as released instead
  // of failing.
  EXPECT_EQ(bytes(), (std::vector<int>{0xFF, 0xFF, 0xFF}));
  button(0, 7, true);
  // Button 0 is down on device 0, but coin 2 asks for button 0 of device 1, so its bit must stay
  // set.
  button(0, 0, true);
  axis(0, 2, -20000);
  hat(0, 0, SDL_HAT_LEFTUP);
  // Axis 2 negative is left (0x80), hat up is up (0x20) and hat left is button 1 (0x04): 0xFF -
  // 0xA4 = 0x5B. Button 7 clears the service bit 0x08.
  EXPECT_EQ(bytes(), (std::vector<int>{0xFF, 0x5B, 0xF7}));
  axis(0, 2, 20000);
  hat(0, 0, SDL_HAT_RIGHTDOWN);
  // Every player 2 input flips to its counterpart: right (0x40), down (0x10) and button 2 (0x02)
  // give 0xAD. Button 7 is still held, so service stays pressed.
  EXPECT_EQ(bytes(), (std::vector<int>{0xFF, 0xAD, 0xF7}));
}

TEST_F(Input, ServiceHasNoDefaultPadMapping) {
  attach(true);
  pads_.rescan();
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) button(0, b, true);
  // Only the service bit is checked, since the same buttons also clear coin and start bits in this
  // byte.
  EXPECT_EQ(bytes()[2] & 0x08, 0x08);
}

TEST_F(Input, RescanAfterUnplugRenumbersAndPollStoresTheBytes) {
  attach(false);
  attach(true);
  ASSERT_EQ(pads_.rescan(), 2);
  EXPECT_EQ(pads_.joysticks.size(), 2u);
  EXPECT_EQ(pads_.controllers.size(), 1u);
  // rfind with position 0 tests for a prefix; the device name that follows is left open.
  EXPECT_EQ(devices_summary(pads_).rfind("게임패드: raw 2 / SDL2 GameController 1\nG1: ", 0), 0u);
  // The raw joystick was device 0. Once it is gone and the pads are rescanned, the controller
  // moves from 1 to 0, which is why the button call below addresses device 0.
  SDL_JoystickDetachVirtual(virtual_[0]);
  virtual_.erase(virtual_.begin());
  ASSERT_EQ(pads_.rescan(), 1);
  ASSERT_EQ(pads_.controllers.size(), 1u);
  button(0, SDL_CONTROLLER_BUTTON_START, true);
  // This call is not given keys_, unlike bytes(), so it exercises the path that fetches the input
  // state itself. Start clears 0x10 and gives 0xEF.
  const PlayerInputs inputs = poll_board_inputs(config_, pads_);
  EXPECT_EQ(inputs.p1, 0xFF);
  EXPECT_EQ(inputs.p2, 0xFF);
  EXPECT_EQ(inputs.system, 0xEF);
  // The summary describes the registry, not SDL: the virtual controller is still attached, yet no
  // device is reported.
  pads_.close_all();
  EXPECT_EQ(devices_summary(pads_), "게임패드: 인식된 장치 없음");
}

// Synthetic key events, and pad button changes SDL turns into events, pressed and released again
// before the board's input read: the press still reaches the board for exactly one frame.
TEST_F(Input, TapReleasedBeforeTheReadReachesTheBoardForOneFrame) {
  attach(true);   // game controller: default mapping
  attach(false);  // raw joystick: explicit binding
  ASSERT_EQ(pads_.rescan(), 2);
  config_.pad_bindings[kCoin2][0] = PadBinding{1, kBindButton, 3};
  // SDL_PushEvent only queues the event and leaves SDL's keyboard state alone, so a later state
  // read sees the key as released. The lambda returns nothing because ASSERT_EQ needs a void
  // function.
  const auto key_event = [](Uint32 type, SDL_Keycode key) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  struct Case {
    const char* what;
    std::function<void()> tap;
    int byte;     // 0 player 1, 1 player 2, 2 system
    int pressed;  // the byte while the tapped input reads as pressed
  };
  const Case cases[] = {
      {"coin key", [&] { key_event(SDL_KEYDOWN, SDLK_5); key_event(SDL_KEYUP, SDLK_5); }, 2, 0xFE},
      {"player 2 fire key", [&] { key_event(SDL_KEYDOWN, SDLK_f); key_event(SDL_KEYUP, SDLK_f); }, 1, 0xFB},
      {"controller button A",
       [&] {
         // An update after each change makes SDL see a press and then a release. Setting and
         // clearing the button before a single update would leave no change and thus no event.
         button(0, SDL_CONTROLLER_BUTTON_A, true);
         SDL_JoystickUpdate();
         button(0, SDL_CONTROLLER_BUTTON_A, false);
         SDL_JoystickUpdate();
       },
       0, 0xFB},
      {"raw joystick button bound to coin 2",
       [&] {
         button(1, 3, true);
         SDL_JoystickUpdate();
         button(1, 3, false);
         SDL_JoystickUpdate();
       },
       2, 0xFD},
  };
  const auto read = [&](int byte, InputTaps* taps) {
    const PlayerInputs inputs = poll_board_inputs(config_, pads_, true, taps);
    return byte == 0 ? inputs.p1 : byte == 1 ? inputs.p2 : inputs.system;
  };
  for (const Case& c : cases) {
    // Without the taps the press is lost: the state at the read is already released.
    c.tap();
    // Pumping collects what is still pending and flushing drops it, so this first tap cannot leak
    // into the second half of the case.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EXPECT_EQ(read(c.byte, nullptr), 0xFF) << c.what;

    InputTaps taps;
    c.tap();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) note_input_tap(taps, config_, pads_, event, true);
    EXPECT_EQ(read(c.byte, &taps), c.pressed) << c.what;
    // The first read used up the tap; without new events the same InputTaps must not press the
    // input again.
    EXPECT_EQ(read(c.byte, &taps), 0xFF) << c.what << ": the next frame sees the release";
  }
  // A key tap while a menu has the keyboard does not reach the board.
  InputTaps taps;
  key_event(SDL_KEYDOWN, SDLK_5);
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) note_input_tap(taps, config_, pads_, event, false);
  // The same key gave 0xFE in the first case; only the last argument of note_input_tap differs
  // here.
  EXPECT_EQ(read(2, &taps), 0xFF);
}

TEST(InputDefaults, ResetKeepsTheDeadzone) {
  InputConfig config;
  config.keys[kP1Up] = 1;
  config.deadzone = 5000;
  config.pad_bindings[kCoin1][1] = PadBinding{2, kBindButton, 4};
  reset_input_defaults(config);
  EXPECT_EQ(config.keys[kP1Up], SDLK_UP);
  EXPECT_EQ(config.deadzone, 5000);
  EXPECT_EQ(config.pad_bindings[kCoin1][1].device, -1);
  EXPECT_EQ(config.pad_bindings[kCoin1][1].kind, kBindNone);
  // This also pins the order of the table: row i must describe logical input i.
  for (int i = 0; i < kLogicalInputCount; ++i) EXPECT_EQ(config.keys[i], kLogicalInputs[i].default_key);
}

}  // namespace

namespace {

// "gamecontrollerdb.txt" beside the program: loaded and reported when present, silent when absent.
TEST(ControllerMappings, FileBesideTheProgramIsHandedToSdl) {
  ScopedEnv env;
  env.set("SDL_VIDEODRIVER", "dummy");
  ASSERT_EQ(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
  // The process id keeps test processes running at the same time out of each other's folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vtrn_mappings_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);

  ::testing::internal::CaptureStderr();
  load_controller_mappings(dir);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

  // The stream is a temporary, so the file is closed and complete at the end of this statement,
  // before it is loaded. SDL takes only mappings whose platform matches the running system, so the
  // count of 2 holds on Linux; the "#" line adds nothing.
  std::ofstream(dir / "gamecontrollerdb.txt")
      << "# test pads\n"
         "03000000aaaa0000bbbb000000000000,Test Pad One,a:b0,b:b1,back:b6,start:b7,leftx:a0,lefty:a1,"
         "platform:Linux,\n"
         "03000000cccc0000dddd000000000000,Test Pad Two,a:b0,b:b1,platform:Linux,\n";
  ::testing::internal::CaptureStderr();
  load_controller_mappings(dir);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "gamecontrollerdb.txt: 2 mapping(s) added/updated\n");

  std::filesystem::remove_all(dir);
  SDL_Quit();
}

}  // namespace
