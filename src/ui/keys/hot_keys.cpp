// The hot-key table and the texts made from it.
#include "ui/keys/hot_keys.h"

#include <array>
#include <cstdio>

#include "ui/menus/menu_ids.h"
#include "ui/text/english_fallback.h"

namespace {

// SDL key codes (SDLK_F1 is 0x4000003A; the others are their ASCII codes).
constexpr int32_t kF(int n) { return 0x4000003A + n - 1; }
// SDL gives Enter the ASCII code of carriage return, so Alt+Enter is matched by this code with the
// alt modifier.
constexpr int32_t kReturn = '\r';

using M = HotKeyModifier;
using U = HotKeyUse;
using Id = HotKeyId;

// Rows stand in HotKeyId order because hot_key uses the id as the index. Rows that share a command
// must also be neighbours, since the help texts join only adjacent ones, as with F11 and
// Alt+Enter.
constexpr std::array<HotKey, kHotKeyCount> kHotKeys = {{
    {Id::pause, 'p', M::none, U::press, cmd::kPause, "P", "일시정지", false, false},
    {Id::sound, 'm', M::none, U::press, cmd::kSound, "M", "사운드", false, false},
    {Id::reset, kF(2), M::none, U::press, cmd::kReset, "F2", "리셋", false, false},
    {Id::screenshot, kF(12), M::none, U::press, cmd::kScreenshot, "F12", "스크린샷", false, false},
    {Id::fullscreen, kF(11), M::none, U::press, cmd::kFullscreen, "F11", "전체화면", false, true},
    {Id::fullscreen_alt, kReturn, M::alt, U::press, cmd::kFullscreen, "Alt+Enter", "전체화면", false, true},
    {Id::escape, 27, M::none, U::press, cmd::kEscapeKey, "Esc", "전체화면 해제, 종료", true, true},
    {Id::save_state, kF(5), M::none, U::press, cmd::kSaveCurrentSlot, "F5", "상태 저장", false, false},
    {Id::next_slot, kF(6), M::none, U::press, cmd::kNextSlot, "F6", "슬롯 선택", false, false},
    {Id::load_state, kF(7), M::none, U::press, cmd::kLoadCurrentSlot, "F7", "상태 불러오기", false, false},
    {Id::frame_advance, kF(8), M::none, U::press, cmd::kFrameAdvance, "F8", "프레임 진행", false, false},
    {Id::open_set, 'o', M::ctrl, U::press, cmd::kOpenSet, "Ctrl+O", "ROM 세트 열기", true, false},
    {Id::fast_forward, '\t', M::none, U::held, 0, "Tab", "빨리 감기", false, false},
    {Id::rewind, '\b', M::none, U::held, 0, "Backspace", "되감기", false, false},
}};

// Checked while compiling. A row left out also fails here: the array's last element would then be
// zeroed, and its id 0 does not match its index.
constexpr bool ids_in_order() {
  for (size_t k = 0; k < kHotKeys.size(); ++k) {
    if (static_cast<size_t>(kHotKeys[k].id) != k) return false;
  }
  return true;
}
static_assert(ids_in_order(), "the hot-key table is in HotKeyId order");

// "F11, Alt+Enter" for the rows of one command next to each other; "Tab (누르는 동안)" for a held key.
struct KeyEntry {
  std::string keys;
  const char* help;
};

// Calls visit once per help entry, in table order. A joined entry takes its help text from the
// first of its rows.
template <typename Visit>
void for_each_entry(Visit visit) {
  for (size_t k = 0; k < kHotKeys.size(); ++k) {
    const HotKey& hot = kHotKeys[k];
    std::string keys = hot.name;
    // The test for command 0 keeps the held keys apart: Tab and Backspace both have 0 and would
    // otherwise become one entry. The ++k in the body also moves the outer loop past the joined
    // row, so F11 takes in Alt+Enter and the next entry is Esc.
    while (k + 1 < kHotKeys.size() && hot.command != 0 && kHotKeys[k + 1].command == hot.command) {
      keys += std::string(", ") + kHotKeys[++k].name;
    }
    if (hot.use == U::held) keys += " (누르는 동안)";
    visit(KeyEntry{keys, hot.help});
  }
}

}  // namespace

std::span<const HotKey> hot_key_table() { return kHotKeys; }

// There is no range check: id must be one of the enumerators. ids_in_order guarantees that the row
// found is the right one.
const HotKey& hot_key(HotKeyId id) { return kHotKeys[static_cast<size_t>(id)]; }

// A modifier counts only when the row needs it, so Ctrl+P finds pause while Enter without Alt
// finds nothing. Rows of held keys are returned too; pressed_hot_key filters them out.
const HotKey* hot_key_for_press(int32_t keycode, bool alt_held, bool ctrl_held) {
  for (const HotKey& hot : kHotKeys) {
    if (hot.keycode != keycode) continue;
    const bool modifier_held = hot.modifier == M::none || (hot.modifier == M::alt && alt_held) ||
                               (hot.modifier == M::ctrl && ctrl_held);
    if (modifier_held) return &hot;
  }
  return nullptr;
}

// Rows with a modifier are passed over, so Enter and O alone give null and can be assigned to a
// game input.
const HotKey* find_hot_key(int32_t keycode) {
  for (const HotKey& hot : kHotKeys) {
    if (hot.keycode == keycode && hot.modifier == M::none) return &hot;
  }
  return nullptr;
}

std::string keys_help_text() {
  std::string text =
      "방향키 / Z, X: 1P 이동 / 버튼     W A S D / F, G: 2P 이동 / 버튼\n"
      "5, 6: 코인 1, 2     1, 2: 스타트 1, 2     9: 서비스\n";
  int on_line = 0;
  for_each_entry([&](const KeyEntry& entry) {
    // The text already ends in a newline, so the one before the first entry leaves a blank line
    // between the game keys and the hot keys.
    text += on_line == 0 ? "\n" : "     ";
    text += entry.keys + ": " + entry.help;
    on_line = (on_line + 1) % 3;
  });
  return text + "\n\n게임 키는 설정 > 입력 설정에서 바꿀 수 있습니다.";
}

std::string keys_help_text(const InputConfig& input, const std::function<std::string(int32_t)>& key_name) {
  std::string text;
  // Three game inputs a line, as the key configuration window names them.
  for (int i = 0; i < kLogicalInputCount; ++i) {
    // Input 0 starts the text without a separator, inputs 3, 6 and so on start a new line, and the
    // others follow after spaces.
    text += i % 3 == 0 ? (i == 0 ? "" : "\n") : "     ";
    text += std::string(kLogicalInputs[i].label) + ": " + key_name(input.keys[i]);
  }
  text += "\n";
  int on_line = 0;
  for_each_entry([&](const KeyEntry& entry) {
    text += on_line == 0 ? "\n" : "     ";
    text += entry.keys + ": " + entry.help;
    on_line = (on_line + 1) % 3;
  });
  return text + "\n\n게임 키는 설정 > 입력 설정에서 바꿀 수 있습니다.";
}

std::string usage_key_lines() {
  std::string lines;
  for_each_entry([&](const KeyEntry& entry) {
    // The joined keys are translated as well as the help, because a held key's entry carries a
    // Korean suffix.
    const std::string keys = english_fallback(entry.keys);
    char line[160];
    // Keys are padded to 16 columns so the help texts line up. The line must fit in 159 bytes, or
    // snprintf cuts off its end along with the newline.
    std::snprintf(line, sizeof line, "  %-16s %s\n", keys.c_str(), english_fallback(entry.help).c_str());
    lines += line;
  });
  return lines;
}
