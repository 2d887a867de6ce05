// The key configuration window drawn with Dear ImGui: the 17 input labels and buttons, the
// status text and the four buttons, laid out at the same client positions as the Win32 window.
#include <SDL.h>
#include <imgui.h>

#include "hosts/sdl/audio_output.h"
#include "hosts/sdl/key_codes.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/linux/dialog_window.h"
#include "hosts/linux/imgui_layer.h"
#include "ui/keys/key_config.h"
#include "ui/menus/menu_state.h"

namespace {

constexpr int kClientWidth = 706;
constexpr int kClientHeight = 382;

// Holds no state of its own: what is shown, captured or open is read from the menu's key_config,
// and changes go through the key_config functions. The methods use the menu and the view
// unchecked, so both must exist while the window runs.
class KeyWindowClient : public ModalWindowClient {
 public:
  void draw(SdlHost& host) override {
    KeyConfigState& kc = host.play.menu->key_config;
    const ImGuiMenuView& view = *imgui_view(host);
    for (int k = 0; k < kLogicalInputCount; ++k) {
      // The first nine inputs fill the left column and the rest the right one. Input 12 is in row
      // 3 of the right column, its button at y = 14 + 29 * 3 = 101 and its label 4 pixels lower.
      const int column = k < 9 ? 0 : 1;
      const int row = k < 9 ? k : k - 9;
      const float label_x = column == 0 ? 18.0f : 350.0f;
      const float button_x = column == 0 ? 108.0f : 440.0f;
      ImGui::SetCursorPos(ImVec2(label_x, 18.0f + 29.0f * static_cast<float>(row)));
      ImGui::TextUnformatted(shown_text(view, kLogicalInputs[k].label).c_str());
      ImGui::SetCursorPos(ImVec2(button_x, 14.0f + 29.0f * static_cast<float>(row)));
      // ImGui hides what follows "##" but includes it in the widget's ID, so two inputs showing
      // the same text remain separate buttons.
      const std::string text = shown_text(view, kc.button_texts[static_cast<size_t>(k)]) + "##input" +
                               std::to_string(k);
      // Read once before the button, because the command sent by a click may change capture_index;
      // the colour push and pop must still match.
      const bool capturing = kc.capture_index == k;
      if (capturing) ImGui::PushStyleColor(ImGuiCol_Button, IM_COL32(255, 220, 120, 255));
      if (ImGui::Button(text.c_str(), ImVec2(205.0f, 25.0f))) {
        key_config_command(host.play, kKeyButtonFirst + k);
      }
      if (capturing) ImGui::PopStyleColor();
    }
    ImGui::SetCursorPos(ImVec2(18.0f, 282.0f));
    ImGui::BeginChild("##status", ImVec2(672.0f, 56.0f), false);
    // The wrap position counts from the child's own left edge, so text breaks 8 pixels before its
    // 672 pixel width.
    ImGui::PushTextWrapPos(664.0f);
    ImGui::TextUnformatted(shown_text(view, kc.status_text).c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndChild();
    button(host, view, "전체 기본값", kKeyAllDefaults, 248.0f, 100.0f);
    button(host, view, "패드 설정 지우기", kKeyClearPads, 358.0f, 125.0f);
    button(host, view, "패드 다시 검색", kKeyRescanPads, 493.0f, 115.0f);
    button(host, view, "닫기", kKeyClose, 618.0f, 70.0f);
  }

  bool key_down(SdlHost& host, const SDL_KeyboardEvent& key) override {
    KeyConfigState& kc = host.play.menu->key_config;
    // Capturing is tested before Enter, so that Enter pressed during a capture reaches
    // key_config_key_down and does not close the window.
    if (kc.capture_index >= 0) {
      {
        const int virtual_key = virtual_key_from_sdl_keycode(key.keysym.sym);
        key_config_key_down(host.play, virtual_key, keycode_from_virtual_key(virtual_key));
      }
      return true;  // every key is swallowed while capturing
    }
    if (key.keysym.sym == SDLK_RETURN || key.keysym.sym == SDLK_KP_ENTER) {
      key_config_command(host.play, kKeyClose);  // the default button
      return true;
    }
    return false;
  }

  // Pads are polled here because their input does not come through key_down; this happens only
  // during a capture and once the pad subsystem is ready.
  void idle(SdlHost& host) override {
    if (host.play.menu->key_config.capture_index >= 0 && host.pads.subsystem_ready) {
      poll_pad_capture(host.play);
    }
  }

  // Must stay the same condition as in idle(): it tells when idle() has pads to poll.
  bool polls(const SdlHost& host) const override {
    return host.play.menu->key_config.capture_index >= 0 && host.pads.subsystem_ready;
  }

  bool is_open(const SdlHost& host) const override { return host.play.menu->key_config.open; }

  // Takes the same command as the close button and Enter, so every way out in this class ends
  // alike.
  void close(SdlHost& host) override { key_config_command(host.play, kKeyClose); }

 private:
  // One button of the bottom row. Its shown text is also its ImGui ID, so the four texts must
  // differ in either language.
  static void button(SdlHost& host, const ImGuiMenuView& view, const char* label, int id, float x,
                     float width) {
    ImGui::SetCursorPos(ImVec2(x, 342.0f));
    if (ImGui::Button(shown_text(view, label).c_str(), ImVec2(width, 27.0f))) {
      key_config_command(host.play, id);
    }
  }
};

}  // namespace

void SdlHost::open_key_window() {
  silence_for_modal(*this);
  SdlHost& host = *this;
  if (host.play.menu == nullptr || imgui_view(host) == nullptr || host.video.window == nullptr) return;
  // Opening and closing notices bracket the modal run; the early return above skips both. The
  // client lives on the stack and is valid only until this function returns.
  key_config_opened(host.play);
  KeyWindowClient client;
  run_modal_window(host, shown_text(*imgui_view(host), kKeyWindowTitle), kClientWidth, kClientHeight, client);
  key_config_closed(host.play);
}
