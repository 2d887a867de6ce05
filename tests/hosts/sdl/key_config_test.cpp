// Key configuration: capture of keys and pad events, Escape and Delete, button and status texts.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <vector>

#include "support/menu_fixture.h"
#include "support/scoped_env.h"
#include "ui/keys/key_config.h"
#include "hosts/sdl/key_codes.h"
#include "hosts/sdl/sdl_host.h"

namespace {

// Tests act through key_config_command, press() and poll_pad_capture, then check the settings in
// play_, the texts in menu_ and the saved file.
class KeyConfig : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    env_.set("SDL_VIDEODRIVER", "dummy");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER), 0)
        << SDL_GetError();
    // The host has to be in place before key_config_opened, which fills the button and status
    // texts from it.
    play_.host = &sdl_host_;  // SDL's key names and virtual pads
    key_config_opened(play_);
  }
  void TearDown() override {
    // Same order as the setup in reverse: handles first, then the virtual devices, SDL and the
    // base fixture.
    sdl_host_.pads.close_all();
    for (int index : virtual_) SDL_JoystickDetachVirtual(index);
    SDL_Quit();
    MenuFixture::TearDown();
  }
  // Attaches a raw virtual joystick (2 axes, 8 buttons, 1 hat) and rescans the pads.
  SDL_Joystick* attach_pad() {
    virtual_.push_back(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1));
    sdl_host_.pads.rescan();
    // back() is the pad just attached, as the newest device comes last. In tests that attach one
    // pad it is device 0, shown as J1.
    return sdl_host_.pads.joysticks.back();
  }
  // A key press in the window as the Linux program hands it over.
  void press(int virtual_key) { key_config_key_down(play_, virtual_key, keycode_from_virtual_key(virtual_key)); }
  // Takes a logical input such as kP1Left. The reference follows the live text, so a later call
  // shows what a command has changed.
  const std::string& text(int input) const {
    return menu_.key_config.button_texts[static_cast<size_t>(input)];
  }

  std::vector<int> virtual_;
  ScopedEnv env_;
  // play_ belongs to the base class and is therefore already constructed when this initialiser
  // uses it.
  SdlHost sdl_host_{play_};
};

TEST_F(KeyConfig, OpeningShowsKeyNamesAndTheStatusText) {
  EXPECT_EQ(text(kP1Left), "Left");
  EXPECT_EQ(text(kP1Button1), "Z");
  EXPECT_EQ(text(kService), "9");
  EXPECT_EQ(menu_.key_config.status_text,
            "기본은 SDL2 자동 매핑(A/B, D-Pad/스틱, Back/Start). 항목을 누르면 직접 "
            "재지정합니다.  Delete=자동 매핑 복귀\n게임패드: 인식된 장치 없음");
}

TEST_F(KeyConfig, PressingQAssignsLowerCaseKeycodeAndSaves) {
  // The command of an input's button is kKeyButtonFirst plus the logical input's index. It starts
  // the capture, and the label turns into the prompt.
  key_config_command(play_, kKeyButtonFirst + kP1Button1);
  EXPECT_EQ(text(kP1Button1), "키/패드 입력...");
  press('Q');
  // The virtual key 'Q' is 81, but the stored value is the SDL keycode of the lower-case letter,
  // 113. The label still shows the upper-case name.
  EXPECT_EQ(play_.settings.input.keys[kP1Button1], 113);
  EXPECT_EQ(menu_.key_config.capture_index, -1);
  EXPECT_EQ(text(kP1Button1), "Q");
  // The assignment is saved at once, without closing the window. The fallback 0 would show a
  // missing entry.
  EXPECT_EQ(file_value("Input", "P1Button1", 0), 113);
}

TEST_F(KeyConfig, EveryMappedVirtualKey) {
  struct Map {
    int vk;
    int32_t keycode;
  };
  // Letters move from upper to lower case (65 becomes 97), while digits keep their value. The
  // generic Shift, Ctrl and Alt codes become the left-hand keys.
  for (const Map& m :
       {Map{'A', 'a'}, Map{'Z', 'z'}, Map{'0', '0'}, Map{'9', '9'}, Map{0x08, 8}, Map{0x09, 9},
        Map{0x0D, 13}, Map{0x10, SDLK_LSHIFT}, Map{0x11, SDLK_LCTRL}, Map{0x12, SDLK_LALT},
        Map{0x20, 32}, Map{0x21, SDLK_PAGEUP}, Map{0x22, SDLK_PAGEDOWN}, Map{0x23, SDLK_END},
        Map{0x24, SDLK_HOME}, Map{0x25, SDLK_LEFT}, Map{0x26, SDLK_UP}, Map{0x27, SDLK_RIGHT},
        Map{0x28, SDLK_DOWN}, Map{0x2D, SDLK_INSERT}, Map{0x70, SDLK_F1}, Map{0x7B, SDLK_F12}}) {
    EXPECT_EQ(keycode_from_virtual_key(m.vk), m.keycode) << m.vk;
  }
  // Zero means that there is no keycode to assign. Escape (0x1B) and Delete (0x2E) belong here
  // because the capture treats them as commands. 0x7C is the first code after F12, the last
  // function key mapped.
  for (int ignored : {0x00, 0x07, 0x0C, 0x13, 0x1B, 0x2E, 0x5B, 0x60, 0x6A, 0x7C, 0x87, 0xA0}) {
    EXPECT_EQ(keycode_from_virtual_key(ignored), 0) << ignored;
  }
}

TEST_F(KeyConfig, UnmappedKeysKeepTheCaptureGoing) {
  key_config_command(play_, kKeyButtonFirst + kP2Up);
  for (SDL_Keycode key : {SDLK_F13, SDLK_KP_1, SDLK_KP_0, SDLK_KP_PLUS, SDLK_CAPSLOCK}) {
    // Such a key reaches the capture with keycode 0, which must neither be stored nor end the
    // capture.
    press(virtual_key_from_sdl_keycode(key));
    EXPECT_EQ(menu_.key_config.capture_index, kP2Up);
    EXPECT_EQ(text(kP2Up), "키/패드 입력...");
  }
  EXPECT_FALSE(settings_file_exists());
  // The Linux keys reach the same codes as their Windows virtual keys.
  press(virtual_key_from_sdl_keycode(SDLK_RSHIFT));
  // The detour through a virtual key loses the side of the keyboard: right Shift is stored as left
  // Shift.
  EXPECT_EQ(play_.settings.input.keys[kP2Up], SDLK_LSHIFT);
  EXPECT_EQ(text(kP2Up), "Left Shift");
}

TEST_F(KeyConfig, EscapeEndsTheCaptureWithoutChange) {
  key_config_command(play_, kKeyButtonFirst + kCoin1);
  press(virtual_key_from_sdl_keycode(SDLK_ESCAPE));
  EXPECT_EQ(menu_.key_config.capture_index, -1);
  EXPECT_EQ(play_.settings.input.keys[kCoin1], '5');
  EXPECT_EQ(text(kCoin1), "5");
  // A cancelled capture must not write either; in this test the settings file has never been
  // created.
  EXPECT_FALSE(settings_file_exists());
}

TEST_F(KeyConfig, DeleteClearsThePadBindingsAndKeepsTheKey) {
  play_.settings.input.pad_bindings[kP1Button1][0] = {0, kBindButton, 3};
  // The binding was written straight into the settings, so the labels have to be rebuilt by hand.
  // Devices count from 1 in the text and buttons from 0: device 0, button 3 reads "J1 B3".
  refresh_key_labels(play_);
  EXPECT_EQ(text(kP1Button1), "Z | J1 B3");
  key_config_command(play_, kKeyButtonFirst + kP1Button1);
  // During a capture Delete is not a key to assign: it clears the input's pad slots and leaves the
  // keyboard key alone.
  press(virtual_key_from_sdl_keycode(SDLK_DELETE));
  EXPECT_FALSE(binding_configured(play_.settings.input.pad_bindings[kP1Button1][0]));
  EXPECT_EQ(play_.settings.input.keys[kP1Button1], 'z');
  EXPECT_EQ(text(kP1Button1), "Z");
  // The entry name is the input's name, the slot and the field: "P1Button1" + "0" + "Type", not a
  // button 10. The fallback -1 proves that the 0 was really written.
  EXPECT_EQ(file_value("Gamepad", "P1Button10Type", -1), 0);
}

TEST_F(KeyConfig, SecondButtonRestoresTheFirstAndCaptures) {
  key_config_command(play_, kKeyButtonFirst + kP1Up);
  // Only one capture can run. Starting another drops the first without a change and gives its
  // button the old text back.
  key_config_command(play_, kKeyButtonFirst + kP1Down);
  EXPECT_EQ(text(kP1Up), "Up");
  EXPECT_EQ(text(kP1Down), "키/패드 입력...");
  EXPECT_EQ(menu_.key_config.capture_index, kP1Down);
  press('K');
  EXPECT_EQ(play_.settings.input.keys[kP1Down], 'k');
  EXPECT_EQ(play_.settings.input.keys[kP1Up], SDLK_UP);
}

TEST_F(KeyConfig, WindowButtons) {
  play_.settings.input.keys[kStart1] = 'k';
  // Slot 0 stays empty here; the label skips it and shows only "J2 A1+" after the bar.
  play_.settings.input.pad_bindings[kStart1][1] = {1, kBindAxisPositive, 1};
  play_.settings.input.pad_bindings[kP2Left][0] = {0, kBindHatLeft, 0};
  refresh_key_labels(play_);
  EXPECT_EQ(text(kStart1), "K | J2 A1+");
  EXPECT_EQ(text(kP2Left), "A | J1 H0←");
  // A capture is started first to show that clearing the pads also ends it.
  key_config_command(play_, kKeyButtonFirst + kStart1);
  key_config_command(play_, kKeyClearPads);
  EXPECT_EQ(menu_.key_config.capture_index, -1);
  EXPECT_EQ(text(kStart1), "K");
  EXPECT_EQ(text(kP2Left), "A");
  // Clearing the pads writes the keys as well: 'k' was only set in memory above, yet it is in the
  // file now.
  EXPECT_EQ(file_value("Input", "Start1", 0), 'k');
  key_config_command(play_, kKeyAllDefaults);
  EXPECT_EQ(text(kStart1), "1");
  EXPECT_EQ(file_value("Input", "Start1", 0), '1');
  key_config_command(play_, kKeyClose);
  EXPECT_FALSE(menu_.key_config.open);
}

TEST_F(KeyConfig, RescanRefreshesTheDeviceList) {
  // Attached without attach_pad(), so that the rescan command itself has to find the pad.
  virtual_.push_back(SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 8, 1));
  key_config_command(play_, kKeyRescanPads);
  EXPECT_NE(menu_.key_config.status_text.find("게임패드: raw 1 / SDL2 GameController 0"),
            std::string::npos)
      << menu_.key_config.status_text;
}

TEST_F(KeyConfig, PadButtonReplacesBothBindings) {
  SDL_Joystick* pad = attach_pad();
  play_.settings.input.pad_bindings[kP1Left][0] = {0, kBindAxisNegative, 0};
  play_.settings.input.pad_bindings[kP1Left][1] = {0, kBindHatLeft, 0};
  refresh_key_labels(play_);
  EXPECT_EQ(text(kP1Left), "Left | J1 A0-, J1 H0←");
  key_config_command(play_, kKeyButtonFirst + kP1Left);
  // A pass with nothing pressed leaves the capture waiting.
  poll_pad_capture(play_);
  EXPECT_EQ(menu_.key_config.capture_index, kP1Left);
  SDL_JoystickSetVirtualButton(pad, 3, 1);
  poll_pad_capture(play_);
  EXPECT_EQ(menu_.key_config.capture_index, -1);
  const PadBinding& slot0 = play_.settings.input.pad_bindings[kP1Left][0];
  EXPECT_EQ(slot0.device, 0);
  EXPECT_EQ(slot0.kind, kBindButton);
  EXPECT_EQ(slot0.number, 3);
  // The captured button goes to slot 0, and slot 1 is emptied too, so the old hat binding does not
  // stay active beside it.
  EXPECT_FALSE(binding_configured(play_.settings.input.pad_bindings[kP1Left][1]));
  EXPECT_EQ(text(kP1Left), "Left | J1 B3");
  EXPECT_EQ(file_value("Gamepad", "P1Left0Index", -1), 3);
}

TEST_F(KeyConfig, ButtonHeldWhenTheCaptureStartsIsNotCaptured) {
  SDL_Joystick* pad = attach_pad();
  SDL_JoystickSetVirtualButton(pad, 2, 1);
  // The update makes the press visible before the capture starts, so the held button becomes part
  // of the baseline.
  SDL_JoystickUpdate();
  key_config_command(play_, kKeyButtonFirst + kCoin2);
  poll_pad_capture(play_);
  EXPECT_EQ(menu_.key_config.capture_index, kCoin2);
  // The button is still down, yet the hat is captured: only a change from the baseline counts.
  SDL_JoystickSetVirtualHat(pad, 0, SDL_HAT_RIGHT);
  poll_pad_capture(play_);
  EXPECT_EQ(play_.settings.input.pad_bindings[kCoin2][0].kind, kBindHatRight);
  EXPECT_EQ(text(kCoin2), "6 | J1 H0→");
}

TEST(DescribeBinding, EveryKind) {
  struct Case {
    PadBinding binding;
    const char* text;
  };
  // Either a negative device or kBindNone alone is enough for "-". The device is shown plus one
  // (15 gives J16), while the button, axis or hat number is shown as it is.
  for (const Case& c : {Case{{-1, kBindNone, 0}, "-"}, Case{{0, kBindNone, 3}, "-"},
                        Case{{-1, kBindButton, 3}, "-"}, Case{{0, kBindButton, 3}, "J1 B3"},
                        Case{{1, kBindAxisPositive, 1}, "J2 A1+"},
                        Case{{2, kBindAxisNegative, 0}, "J3 A0-"},
                        Case{{0, kBindHatUp, 1}, "J1 H1↑"}, Case{{0, kBindHatDown, 0}, "J1 H0↓"},
                        Case{{15, kBindHatLeft, 63}, "J16 H63←"},
                        Case{{0, kBindHatRight, 2}, "J1 H2→"}}) {
    EXPECT_EQ(describe_binding(c.binding), c.text);
  }
}

// Pad capture rule without SDL: one joystick with two buttons, two axes and one hat.
class PadCapture : public ::testing::Test {
 protected:
  PadBaseline pad(std::vector<uint8_t> buttons, std::vector<int16_t> axes,
                  std::vector<uint8_t> hats) {
    PadBaseline p;
    p.buttons = std::move(buttons);
    p.axes = std::move(axes);
    p.hats = std::move(hats);
    return p;
  }
  // Device 0 has no reading and the pad sits at index 1, so a result must carry the pad's real
  // index and not its rank among readable devices. The baselines are passed on and may change, so
  // successive feeds build on each other.
  PadCaptureResult feed(const PadBaseline& now, int32_t deadzone = 16000) {
    return detect_pad_capture(baselines_, {std::nullopt, now}, deadzone, found_);
  }
  // Sets what was held when the capture began. The entry count must match the two devices in
  // feed(), or the first pass would only renew the baselines.
  void start(const PadBaseline& now) {
    baselines_ = {PadBaseline{}, now};
  }
  std::vector<PadBaseline> baselines_;
  PadBinding found_;
};

TEST_F(PadCapture, StickHeldAtStartOnlyCountsAfterReturningToRest) {
  start(pad({0, 0}, {-32768, 0}, {0}));
  EXPECT_EQ(feed(pad({0, 0}, {-32768, 0}, {0})), PadCaptureResult::Nothing);
  EXPECT_EQ(feed(pad({0, 0}, {-20000, 0}, {0})), PadCaptureResult::Nothing);
  // Nothing is captured, but this pass records that the stick came to rest. Without it the -18000
  // below would be ignored like the -20000 above.
  EXPECT_EQ(feed(pad({0, 0}, {0, 0}, {0})), PadCaptureResult::Nothing);
  ASSERT_EQ(feed(pad({0, 0}, {-18000, 0}, {0})), PadCaptureResult::Captured);
  EXPECT_EQ(found_.device, 1);
  EXPECT_EQ(found_.kind, kBindAxisNegative);
  EXPECT_EQ(found_.number, 0);
}

TEST_F(PadCapture, RestBandAndTriggerFollowTheDeadzone) {
  struct Case {
    int32_t deadzone;
    int16_t rest_edge;  // the first value outside the rest band
    int16_t trigger;
  };
  // The rows fit a rest band of half the deadzone but at least 3000, and a trigger equal to the
  // deadzone but at least 18000. For 16000 that is 8000 and 18000; for 5000 the half, 2500, is
  // raised to 3000. 6001 and 6002 straddle the point where the half (3000, then 3001) takes over.
  for (const Case& c : {Case{16000, 8000, 18000}, Case{30000, 15000, 30000},
                        Case{5000, 3000, 18000}, Case{6001, 3000, 18000},
                        Case{6002, 3001, 18000}}) {
    SCOPED_TRACE(c.deadzone);
    // From just inside the rest band, one short of the trigger does nothing, the trigger does.
    start(pad({0, 0}, {0, static_cast<int16_t>(c.rest_edge - 1)}, {0}));
    EXPECT_EQ(feed(pad({0, 0}, {0, static_cast<int16_t>(c.trigger - 1)}, {0}), c.deadzone),
              PadCaptureResult::Nothing);
    // Starting again keeps the second check independent of what the pass before did to the
    // baselines.
    start(pad({0, 0}, {0, static_cast<int16_t>(c.rest_edge - 1)}, {0}));
    ASSERT_EQ(feed(pad({0, 0}, {0, c.trigger}, {0}), c.deadzone), PadCaptureResult::Captured);
    EXPECT_EQ(found_.kind, kBindAxisPositive);
    EXPECT_EQ(found_.number, 1);
    // From the edge of the band itself (not strictly inside) nothing is captured.
    start(pad({0, 0}, {0, static_cast<int16_t>(-c.rest_edge)}, {0}));
    EXPECT_EQ(feed(pad({0, 0}, {0, static_cast<int16_t>(-c.trigger)}, {0}), c.deadzone),
              PadCaptureResult::Nothing);
  }
}

TEST_F(PadCapture, ButtonsComeBeforeHatsAndHatsBeforeAxes) {
  start(pad({0, 0}, {0, 0}, {0}));
  // All three kinds change in the same pass, and the button wins.
  ASSERT_EQ(feed(pad({0, 1}, {32767, 0}, {SDL_HAT_UP})), PadCaptureResult::Captured);
  EXPECT_EQ(found_.kind, kBindButton);
  EXPECT_EQ(found_.number, 1);
  start(pad({0, 0}, {0, 0}, {0}));
  // A diagonal sets two new directions at once but gives one binding: up is taken before right
  // and, further below, down before left.
  ASSERT_EQ(feed(pad({0, 0}, {32767, 0}, {SDL_HAT_RIGHTUP})), PadCaptureResult::Captured);
  EXPECT_EQ(found_.kind, kBindHatUp);
  start(pad({0, 0}, {0, 0}, {SDL_HAT_UP}));
  ASSERT_EQ(feed(pad({0, 0}, {0, 0}, {SDL_HAT_RIGHTUP})), PadCaptureResult::Captured);
  EXPECT_EQ(found_.kind, kBindHatRight);  // only the newly set direction counts
  start(pad({0, 0}, {0, 0}, {0}));
  ASSERT_EQ(feed(pad({0, 0}, {0, 0}, {SDL_HAT_LEFTDOWN})), PadCaptureResult::Captured);
  EXPECT_EQ(found_.kind, kBindHatDown);
}

TEST_F(PadCapture, DeviceChangesOnlyRenewTheBaselines) {
  start(pad({0, 0}, {0, 0}, {0}));
  // A button more than at the baseline: renewed, nothing captured, the next pass is normal.
  EXPECT_EQ(feed(pad({1, 0, 1}, {0, 0}, {0})), PadCaptureResult::BaselineRenewed);
  EXPECT_EQ(baselines_[1].buttons.size(), 3u);
  EXPECT_EQ(feed(pad({1, 0, 1}, {0, 0}, {0})), PadCaptureResult::Nothing);
  // A different number of devices.
  EXPECT_EQ(detect_pad_capture(baselines_, {pad({1}, {}, {})}, 16000, found_),
            PadCaptureResult::BaselineRenewed);
  EXPECT_EQ(baselines_.size(), 1u);
  EXPECT_EQ(detect_pad_capture(baselines_, {pad({1}, {}, {})}, 16000, found_),
            PadCaptureResult::Nothing);
}

}  // namespace
