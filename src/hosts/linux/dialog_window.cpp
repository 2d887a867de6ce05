#include "hosts/linux/dialog_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "hosts/sdl/audio_output.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/sdl/shell.h"
#include "hosts/linux/imgui_layer.h"
#include "hosts/sdl/video.h"
#include "ui/menus/menu_state.h"

namespace {

// The SDL window an input or window event belongs to (0 for other events).
uint32_t event_window_id(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    case SDL_WINDOWEVENT: return e.window.windowID;
    default: return 0;
  }
}

bool is_device_event(const SDL_Event& e) {
  return e.type == SDL_JOYDEVICEADDED || e.type == SDL_JOYDEVICEREMOVED ||
         e.type == SDL_CONTROLLERDEVICEADDED || e.type == SDL_CONTROLLERDEVICEREMOVED;
}

// Centred over the game window when it is larger, else at its top-left corner.
void place_over_owner(SdlHost& host, int width, int height, int& x, int& y) {
  x = SDL_WINDOWPOS_CENTERED;
  y = SDL_WINDOWPOS_CENTERED;
  if (host.video.window == nullptr) return;
  int ox = 0, oy = 0, ow = 0, oh = 0;
  SDL_GetWindowPosition(host.video.window, &ox, &oy);
  SDL_GetWindowSize(host.video.window, &ow, &oh);
  x = ow >= width + 2 ? ox + ow / 2 - width / 2 : ox;
  y = oh >= height + 2 ? oy + oh / 2 - height / 2 : oy;
}

void draw_frame(const ImGuiMenuView& view, SDL_Window* window, ModalWindowClient& client, SdlHost& host,
                const TrackedPointer& pointer) {
  ImGui_ImplSDL2_NewFrame();
  use_tracked_pointer(pointer);
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("##modal", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  client.draw(host);
  ImGui::End();
  ImGui::Render();
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 240, 240, 240));
  render_imgui_into_surface(view, surface);
  SDL_UpdateWindowSurface(window);
}

class MessageBoxClient : public ModalWindowClient {
 public:
  MessageBoxClient(std::string text, std::string button, MessageStyle style)
      : text_(std::move(text)), button_(std::move(button)), style_(style) {}

  void draw(SdlHost&) override {
    const float icon = 28.0f;
    if (style_ != MessageStyle::Plain) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const ImU32 colour = style_ == MessageStyle::Error ? IM_COL32(200, 40, 40, 255)
                                                         : IM_COL32(40, 100, 200, 255);
      ImDrawList* draw = ImGui::GetWindowDrawList();
      draw->AddCircleFilled(ImVec2(at.x + icon / 2, at.y + icon / 2), icon / 2, colour);
      const char* mark = style_ == MessageStyle::Error ? "x" : "i";
      const ImVec2 size = ImGui::CalcTextSize(mark);
      draw->AddText(ImVec2(at.x + (icon - size.x) / 2, at.y + (icon - size.y) / 2),
                    IM_COL32_WHITE, mark);
      ImGui::SetCursorPosX(ImGui::GetCursorPosX() + icon + 12.0f);
    }
    ImGui::TextUnformatted(text_.c_str());
    const float button_width = 88.0f;
    ImGui::SetCursorPos(ImVec2((ImGui::GetWindowWidth() - button_width) / 2,
                               ImGui::GetWindowHeight() - 40.0f));
    if (ImGui::Button(button_.c_str(), ImVec2(button_width, 0))) open_ = false;
  }
  bool key_down(SdlHost&, const SDL_KeyboardEvent& key) override {
    const SDL_Keycode k = key.keysym.sym;
    if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_ESCAPE || k == SDLK_SPACE) {
      open_ = false;
    }
    return true;
  }
  void idle(SdlHost&) override {}
  bool is_open(const SdlHost&) const override { return open_; }
  void close(SdlHost&) override { open_ = false; }

 private:
  std::string text_;
  std::string button_;
  MessageStyle style_;
  bool open_ = true;
};

// Draws the game window's picture again while a modal window of ours is open over it.
void repaint_owner(SdlHost& host) {
  if (host.video.gl_active && host.video.gl_context != nullptr) {
    SDL_GL_MakeCurrent(host.video.window, static_cast<SDL_GLContext>(host.video.gl_context));
  }
  present_frame(host);
}

}  // namespace

bool run_modal_window(SdlHost& host, const std::string& title, int width, int height,
                      ModalWindowClient& client) {
  if (host.play.menu == nullptr || imgui_view(host) == nullptr) return false;
  const ImGuiMenuView& view = *imgui_view(host);
  present_frame(host);  // the game window without the menu that was just closed
  int x = 0, y = 0;
  place_over_owner(host, width, height, x, y);
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, width, height, SDL_WINDOW_SHOWN);
  if (window == nullptr) return false;
  // A dialog of the game window (transient for it, modal): a window manager keeps it above the
  // game, also when the game window is clicked.
  if (host.video.window != nullptr) SDL_SetWindowModalFor(window, host.video.window);
  SDL_RaiseWindow(window);
  SDL_SetWindowInputFocus(window);
  const uint32_t window_id = SDL_GetWindowID(window);
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGuiContext* context = create_view_context(view);
  ImGui::SetCurrentContext(context);
  ImGui_ImplSDL2_InitForSDLRenderer(window);

  TrackedPointer pointer;
  std::vector<SDL_Event> device_events;  // left for the main loop, which rescans the pads
  // The window is drawn when something happened (and once more after, so that ImGui's hover and
  // press states settle); in between the loop sleeps until the next event, so a box waiting for
  // OK costs nothing.
  int frames_to_draw = 2;
  while (client.is_open(host)) {
    bool took_event = false;
    SDL_Event e;
    while (client.is_open(host) && SDL_PollEvent(&e)) {
      took_event = true;
      if (e.type == SDL_QUIT) {
        host.play.running = false;
        client.close(host);
      } else if (is_device_event(e)) {
        device_events.push_back(e);
      } else if (event_window_id(e) != window_id && event_window_id(e) != 0) {
        // The game window takes no input while this window is open; it is drawn again when
        // uncovered, and a click on it brings this window back to the front.
        if (e.type == SDL_WINDOWEVENT && host.video.window != nullptr &&
            event_window_id(e) == SDL_GetWindowID(host.video.window)) {
          if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
            repaint_owner(host);
          } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            SDL_RaiseWindow(window);
            SDL_SetWindowInputFocus(window);
          }
        }
        continue;
      } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
        client.close(host);
      } else if (e.type == SDL_KEYDOWN && client.key_down(host, e.key)) {
        continue;
      } else {
        ImGui_ImplSDL2_ProcessEvent(&e);
        track_pointer(pointer, e);
      }
    }
    if (!client.is_open(host)) break;
    client.idle(host);
    const bool polls = client.polls(host);
    if (took_event || polls) frames_to_draw = 2;
    if (frames_to_draw > 0) {
      draw_frame(view, window, client, host, pointer);
      --frames_to_draw;
    }
    if (!took_event) SDL_WaitEventTimeout(nullptr, polls || frames_to_draw > 0 ? 16 : 500);
  }

  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext(context);
  ImGui::SetCurrentContext(previous);
  SDL_DestroyWindow(window);
  // SDL may have drawn the dialog's surface through an OpenGL context of its own, which leaves
  // that context current: the game window's context is made current again before it presents.
  if (host.video.gl_active && host.video.gl_context != nullptr && host.video.window != nullptr) {
    SDL_GL_MakeCurrent(host.video.window, static_cast<SDL_GLContext>(host.video.gl_context));
  }
  for (SDL_Event& e : device_events) SDL_PushEvent(&e);
  if (host.video.window != nullptr) {
    SDL_RaiseWindow(host.video.window);
    SDL_SetWindowInputFocus(host.video.window);
  }
  SDL_PumpEvents();
  return true;
}

namespace {

// The message box as a modal window of ours (over the game window when there is one); false
// when no window could be opened.
bool show_message_window(SdlHost& host, const std::string& caption, const std::string& text, MessageStyle style) {
  if (host.play.menu == nullptr || imgui_view(host) == nullptr) return false;
  {
    const ImGuiMenuView& view = *imgui_view(host);
    const std::string shown = shown_text(view, text);
    ImFont* font = view.fonts->Fonts.empty() ? nullptr : view.fonts->Fonts[0];
    ImVec2 size(300.0f, 40.0f);
    if (font != nullptr) size = font->CalcTextSizeA(font->FontSize, 10000.0f, 0.0f, shown.c_str());
    const int icon = style == MessageStyle::Plain ? 0 : 40;
    const int width = std::max(260, static_cast<int>(size.x) + icon + 48);
    const int height = static_cast<int>(size.y) + 84;
    MessageBoxClient client(shown, shown_text(view, "확인"), style);
    return run_modal_window(host, shown_text(view, caption), width, height, client);
  }
}

// Whether SDL's video driver shows windows to a person ("dummy" and "offscreen" do not: a box
// there could never be closed).
bool video_driver_is_visible() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

}  // namespace

bool show_standalone_error_box(const std::string& caption, const std::string& text) {
  // The box is drawn into its window surface: put that on the screen directly (see run_interactive).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  const bool started_video = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  if (started_video) choose_video_driver();
  if (started_video && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  bool shown = false;
  if (video_driver_is_visible()) {
    // A front-end state of its own: the font atlas of the menu code, no game window, no board.
    auto run = std::make_unique<Play>();
    auto host = std::make_unique<SdlHost>(*run);
    MenuState menu;
    ImGuiMenuView* view = create_menu_view();
    menu.view = view;
    run->menu = &menu;
    run->running = true;
    shown = show_message_window(*host, caption, text, MessageStyle::Error);
    run->menu = nullptr;
    destroy_menu_view(view);
  }
  if (started_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

void SdlHost::show_message(const std::string& caption, const std::string& text, MessageStyle style) {
  silence_for_modal(*this);
  // In a window of ours while the menu bar exists; before it and after it, the standalone box.
  if (play.menu != nullptr && show_message_window(*this, caption, text, style)) return;
  if (play.menu == nullptr && video.window == nullptr && style == MessageStyle::Error &&
      show_standalone_error_box(caption, text)) {
    return;
  }
  // No window of ours could be opened: the system's own message box, if any.
  const Uint32 flags = style == MessageStyle::Error         ? SDL_MESSAGEBOX_ERROR
                       : style == MessageStyle::Information ? SDL_MESSAGEBOX_INFORMATION
                                                            : 0;
  system_message_box(flags, video.window, caption, text);
}
