// The key configuration window's logic: which input waits for a key or pad movement, what a
// key press or pad event assigns, and the texts of the 17 input buttons and the status line.
// The window itself (drawing and its modal loop) belongs to the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/input_config.h"

struct Play;

// Control ids of the window: input button k is kKeyButtonFirst + k.
inline constexpr int kKeyButtonFirst = 3000;
inline constexpr int kKeyAllDefaults = 3100;
inline constexpr int kKeyClose = 3101;
inline constexpr int kKeyClearPads = 3102;
inline constexpr int kKeyRescanPads = 3103;

// Texts of the window (UTF-8).
inline constexpr const char* kKeyWindowTitle = "입력 설정";
inline constexpr const char* kKeyCaptureText = "키/패드 입력...";
inline constexpr const char* kKeyStatusIntro =
    "기본은 SDL2 자동 매핑(A/B, D-Pad/스틱, Back/Start). 항목을 누르면 직접 재지정합니다.  "
    "Delete=자동 매핑 복귀";

struct KeyConfigState {
  bool open = false;       // the window exists
  int capture_index = -1;  // logical input waiting for an assignment, -1 = none
  int32_t pending_key = 0;  // a key another input has, waiting for Enter (swap) or Esc (cancel)
  std::array<std::string, kLogicalInputCount> button_texts;
  std::string status_text;
  std::vector<PadBaseline> pad_baselines;            // the pads' states when the capture last looked
  std::vector<std::optional<PadBaseline>> pad_states;  // what they are now (kept to reuse its memory)
};

// Windows virtual-key codes the capture logic understands (the Linux program translates its keys).
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkDelete = 0x2E;

// Marks the window open with no capture and fills its texts (the platform calls it on creation).
void key_config_opened(Play& play);
// Marks the window closed and ends any capture (the platform calls it on destruction).
void key_config_closed(Play& play);
// A click on one of the window's buttons (input buttons 3000-3016, 3100-3103).
void key_config_command(Play& play, int control_id);
// A key press while an input is capturing (Windows virtual-key code, and the key code it assigns,
// 0 for a key that assigns nothing); ignored otherwise.
void key_config_key_down(Play& play, int virtual_key, int32_t keycode);
// One pass of pad polling while an input is capturing; assigns the first new pad event.
void poll_pad_capture(Play& play);
// Rewrites the 17 button texts and the status text from the input configuration and the pads.
void refresh_key_labels(Play& play);
// The text for one pad binding: "-" when unset, else "J1 B3", "J2 A1+", "J1 H0↑" and so on.
std::string describe_binding(const PadBinding& binding);

// What one pass over the pads found.
enum class PadCaptureResult : uint8_t { Nothing, BaselineRenewed, Captured };
// The capture rule over fresh pad states (nullopt for an empty joystick entry): renews the
// baselines when the device list or a device's size changed, else updates them and reports the
// first newly pressed button, newly set hat direction, or axis pushed to the trigger from rest.
PadCaptureResult detect_pad_capture(std::vector<PadBaseline>& baselines,
                                    const std::vector<std::optional<PadBaseline>>& now,
                                    int32_t deadzone, PadBinding& found);
