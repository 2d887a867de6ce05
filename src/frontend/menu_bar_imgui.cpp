// The menu bar drawn with Dear ImGui at the top of the game window (windowed mode only), and
// the main loop's menu hooks that connect it.
#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <string>

#include "frontend/sdl_host.h"
#include "frontend/dialog_window.h"
#include "frontend/pacing.h"
#include "ui/picture.h"
#include "frontend/imgui_layer.h"
#include "frontend/menu_hooks.h"
#include "ui/english_fallback.h"
#include "ui/indicators.h"
#include "ui/menu_state.h"
#include "ui/notice_plates.h"
#include "ui/overlay_layout.h"

namespace {

// Draws the menu tree, the state indicators and the notices with Dear ImGui, and gives the main
// loop the hooks that create, feed and draw them. Events reach menu_process_event, which passes
// them to ImGui and may set close_menus; draw_menu then runs one ImGui frame, in which that
// request is carried out, the bar and plates are submitted and the keyboard flags for later events
// are stored. Chosen items are only posted as commands. The hooks share host.app.menu and its
// view, and do nothing useful until build_menu_bar has created both and menu_video_created has
// attached the view to a window.
void record(MenuView& view, const MenuEntry& entry) {
  // ImGui reports the rectangle of the last submitted item, so this has to run straight after
  // BeginMenu or MenuItem.
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  // Keeps the address of the entry inside the tree, so the list is valid only while the tree's
  // vectors stay unchanged; it is emptied whenever the overlay is drawn again.
  view.drawn.push_back({&entry, min.x, min.y, max.x, max.y});
}

void draw_entries(SdlHost& host, MenuView& view, const std::vector<MenuEntry>& entries) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        ImGui::Separator();
        break;
      case MenuEntryKind::Popup: {
        // A menu longer than the window scrolls instead of running off its bottom edge.
        ImGui::SetNextWindowSizeConstraints(
            ImVec2(0, 0), ImVec2(display.x, display.y - ImGui::GetFrameHeight()));
        const bool open = ImGui::BeginMenu(entry.label.c_str());
        // Recorded before the children are drawn, because they would replace the last item's
        // rectangle. EndMenu may be called only when BeginMenu returned true.
        record(view, entry);
        if (open) {
          draw_entries(host, view, entry.children);
          ImGui::EndMenu();
        }
        break;
      }
      case MenuEntryKind::Item: {
        // The command id keeps items with equal text apart for ImGui; the matching PopID must be
        // reached on every path.
        ImGui::PushID(entry.id);
        const std::string text = menu_label_text(entry.label);
        const std::string shortcut = menu_label_shortcut(entry.label);
        // The check mark is passed by value, so a click does not flip it here; it changes only
        // when the menu state's checks do.
        const bool chosen = ImGui::MenuItem(text.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(),
                                            host.app.menu->checks.checked(entry.id));
        record(view, entry);
        if (chosen) post_command(host.app, entry.id);  // carried out by the main loop, between frames
        ImGui::PopID();
        break;
      }
    }
  }
}

bool is_keyboard_event(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT ||
         e.type == SDL_TEXTEDITING;
}

// With these flags ImGui ignores the id and looks at all popup levels. It asks the current
// context, so view.context must be current.
bool any_popup_open() {
  return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// In fullscreen the menu bar shows while the pointer is at the top edge of the screen (within
// the bar's height) or one of its menus is open.
bool fullscreen_bar_wanted(const MenuView& view, int bar_height) {
  // The popup test keeps the bar alive when the pointer moves down from it into an open menu.
  return any_popup_open() || (view.pointer.inside && view.pointer.y < static_cast<float>(bar_height));
}

// One plate with its text (white), as placed by the overlay layout.
void draw_plate(ImDrawList* draw, ImFont* font, float size, float wrap, const OverlayPlate& p, const std::string& text) {
  const ImVec2 min(static_cast<float>(p.x), static_cast<float>(p.y));
  const ImVec2 max(static_cast<float>(p.x + p.w), static_cast<float>(p.y + p.h));
  const float alpha = std::clamp(p.opacity, 0.0f, 1.0f);
  // The colour is 0xRRGGBB, repacked into ImGui's own order. The opacity scales plate and text
  // alike, so both fade together.
  draw->AddRectFilled(min, max,
                      IM_COL32((p.colour >> 16) & 0xFF, (p.colour >> 8) & 0xFF, p.colour & 0xFF,
                               static_cast<int>(kNoticePlateAlpha * alpha)),
                      static_cast<float>(p.padding) * 0.75f);
  // The wrap width must be the one used for measuring, or the lines would break differently and
  // leave the plate.
  draw->AddText(font, size, ImVec2(min.x + static_cast<float>(p.padding), min.y + static_cast<float>(p.padding)),
                IM_COL32(255, 255, 255, static_cast<int>(255 * alpha)), text.c_str(), nullptr, wrap);
}

// The state indicators in a row at the picture's top-right corner, and the notices stacked
// upwards from its bottom-left corner on dark translucent plates, sized for the picture and kept
// off the game's score and status rows; long notices wrap at the picture's width.
void draw_overlay_plates(SdlHost& host, const MenuView& view) {
  constexpr int kMaxNotices = NoticeBoard::kMaxTimed + 1;
  std::array<ShownNotice, kMaxNotices> shown{};
  const int count = notices_shown(host.app.notices, monotonic_now_ns(), shown);
  const IndicatorList indicators = active_indicators(indicator_state(host.app));
  if (count == 0 && indicators.count == 0) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const int top = host.app.settings.fullscreen ? 0 : host.video.menu_bar_height;
  // In a window the picture is centred in the area under the bar, then moved down by the bar's
  // height: with a 20 pixel bar, y = 0 in the reduced area becomes 20 in the window.
  PictureRect r = picture_rect(static_cast<int>(display.x), static_cast<int>(display.y) - top, host.app.settings.scale,
                               host.app.settings.fullscreen);
  r.y += top;
  const OverlayMetrics m = overlay_metrics(r);
  const auto wrap = static_cast<float>(m.text_width_limit);
  // The foreground list is drawn after all ImGui windows, so plates also lie over an open menu.
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  ImFont* font = ImGui::GetFont();
  const auto size = static_cast<float>(m.font_px);
  // Rounds up so that a plate is never narrower or lower than its text.
  const auto measure = [&](const std::string& text) {
    const ImVec2 e = font->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
    return TextExtent{static_cast<int>(std::ceil(e.x)), static_cast<int>(std::ceil(e.y))};
  };

  // These arrays hold four entries, so the indicator list must not grow beyond that without
  // enlarging them.
  std::array<const std::string*, 4> badge_text{};
  std::array<TextExtent, 4> badge_extent{};
  std::array<uint32_t, 4> badge_colour{};
  std::array<OverlayPlate, 4> badges{};
  for (int i = 0; i < indicators.count; ++i) {
    const auto k = static_cast<size_t>(i);
    badge_text[k] = &view.indicator_labels[static_cast<size_t>(indicators.items[k])];
    badge_extent[k] = measure(*badge_text[k]);
    badge_colour[k] = indicator_colour(indicators.items[k]);
  }
  // The returned position under the indicator row becomes the upper limit for the notices below,
  // plus one spacing; without indicators that limit is m.top.
  const int below = layout_indicator_plates(m, badge_extent.data(), badge_colour.data(), indicators.count, badges.data());
  for (int i = 0; i < indicators.count; ++i) {
    draw_plate(draw, font, size, wrap, badges[static_cast<size_t>(i)], *badge_text[static_cast<size_t>(i)]);
  }

  // With a Korean font the notices' own texts are drawn (nothing is copied for a frame).
  std::array<std::string, kMaxNotices> english;
  std::array<const std::string*, kMaxNotices> texts{};
  std::array<TextExtent, kMaxNotices> extents{};
  std::array<float, kMaxNotices> opacity{};
  std::array<OverlayPlate, kMaxNotices> plates{};
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<size_t>(i);
    if (view.korean_font) {
      texts[k] = shown[k].text;
    } else {
      // The converted string needs an owner that outlives this loop, since texts only points to it
      // until the plates are drawn.
      english[k] = shown_text(view, *shown[k].text);
      texts[k] = &english[k];
    }
    extents[k] = measure(*texts[k]);
    opacity[k] = shown[k].opacity;
  }
  // Notices before the returned index get no plate and are skipped by the drawing loop.
  const int first = layout_notice_plates(m, indicators.count > 0 ? below + m.spacing : m.top, extents.data(),
                                         opacity.data(), count, plates.data());
  for (int i = first; i < count; ++i) {
    draw_plate(draw, font, size, wrap, plates[static_cast<size_t>(i)], *texts[static_cast<size_t>(i)]);
  }
}

}  // namespace

void draw_menu_bar_widgets(SdlHost& host, MenuView& view) {
  // Closing happens here because it needs a running ImGui frame; the event hook only leaves the
  // request. Level 0 closes the whole chain of submenus.
  if (view.close_menus && any_popup_open()) ImGui::ClosePopupToLevel(0, true);
  // Cleared even when nothing was open, so an old request cannot close a menu opened later.
  view.close_menus = false;
  view.drawn.clear();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(6.0f, 4.0f));
  if (ImGui::BeginMainMenuBar()) {
    draw_entries(host, view, host.app.menu->tree);
    ImGui::EndMainMenuBar();
  }
  ImGui::PopStyleVar();
}

void draw_overlay_widgets(SdlHost& host, MenuView& view) {
  if (!host.app.settings.fullscreen || fullscreen_bar_wanted(view, host.video.menu_bar_height)) {
    draw_menu_bar_widgets(host, view);
  } else {
    // With the bar hidden, rectangles from an earlier frame must not remain as if they were on
    // screen.
    view.drawn.clear();
  }
  draw_overlay_plates(host, view);
}

// A repeated call keeps the existing menu. The view comes first because its font decides whether
// the tree's labels are replaced by English ones.
bool build_menu_bar(SdlHost& host) {
  if (host.app.menu != nullptr) return true;
  host.app.menu = new MenuState;
  host.app.menu->view = create_menu_view();
  if (!host.app.menu->view->korean_font) {
    use_english_fallback_labels(host.app.menu->tree);
    host.app.menu->english_labels = true;
  }
  host.video.menu_bar_height = menu_bar_height_of(*host.app.menu->view);
  refresh_menu_checks(host.app);
  return true;
}

// Takes things down in reverse: the view is detached from its window, then destroyed, then the
// state that pointed to it. The null pointer lets build_menu_bar start afresh.
void destroy_menu_bar(SdlHost& host) {
  if (host.app.menu == nullptr) return;
  if (host.app.menu->view != nullptr) {
    detach_menu_view(*host.app.menu->view);
    destroy_menu_view(host.app.menu->view);
  }
  delete host.app.menu;
  host.app.menu = nullptr;
}

uint32_t menu_window_flags(const SdlHost&) { return 0; }

void menu_video_created(SdlHost& host) {
  if (host.app.menu == nullptr || host.app.menu->view == nullptr) return;
  attach_menu_view(host, *host.app.menu->view);
}

// Only the window connection ends here; the tree and view survive, so menu_video_created can
// attach them to the next window.
void menu_video_releasing(SdlHost& host) {
  if (host.app.menu == nullptr || host.app.menu->view == nullptr) return;
  detach_menu_view(*host.app.menu->view);
}

// Answers from the flag stored by the last draw_menu, so it describes the previous frame. It can
// be true without an open menu, when ImGui itself wants the keyboard.
bool menu_has_keyboard(const SdlHost& host) {
  return host.app.menu != nullptr && host.app.menu->view != nullptr && host.app.menu->view->has_keyboard;
}

bool menu_is_open(const SdlHost& host) {
  return host.app.menu != nullptr && host.app.menu->view != nullptr && host.app.menu->view->menu_open;
}

// True means the event is used up and the game should not see it. ImGui receives every event once
// attached, but only keyboard events are ever withheld; mouse events always return false.
bool menu_process_event(SdlHost& host, const SDL_Event& event) {
  if (host.app.menu == nullptr || host.app.menu->view == nullptr) return false;
  MenuView& view = *host.app.menu->view;
  if (view.attached_window == nullptr) return false;
  ImGui::SetCurrentContext(view.context);
  ImGui_ImplSDL2_ProcessEvent(&event);
  track_pointer(view.pointer, event);
  // While a menu is open the keyboard belongs to it: no hot key fires, and Escape closes it.
  if (!is_keyboard_event(event) || !view.has_keyboard) return false;
  if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) view.close_menus = true;
  return true;
}

void draw_menu(SdlHost& host) {
  if (host.app.menu == nullptr || host.app.menu->view == nullptr) return;
  MenuView& view = *host.app.menu->view;
  // The view's backends belong to one window, so nothing is drawn while the host has a different
  // one.
  if (view.attached_window == nullptr || view.attached_window != host.video.window) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(view.context);
  if (view.gl_backend) ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // Sits after the SDL backend's own input update and before NewFrame, which reads the pointer
  // position for this frame.
  use_tracked_pointer(view.pointer);
  ImGui::NewFrame();
  draw_overlay_widgets(host, view);
  const ImGuiIO& io = ImGui::GetIO();
  // Read after the widgets were submitted, so a menu opened or closed in this frame already counts
  // for the next events.
  view.has_keyboard = io.WantCaptureKeyboard || any_popup_open();
  view.menu_open = any_popup_open();
  ImGui::Render();
  if (view.gl_backend) {
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  } else {
    render_imgui_into_surface(view, host.video.window_surface != nullptr
                                        ? host.video.window_surface
                                        : SDL_GetWindowSurface(host.video.window));
  }
  // Gives back a different context that was current on entry; if there was none, the view's
  // context stays current.
  if (previous != nullptr && previous != view.context) ImGui::SetCurrentContext(previous);
}
