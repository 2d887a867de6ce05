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

#include "hosts/sdl/sdl_host.h"
#include "hosts/linux/dialog_window.h"
#include "hosts/sdl/pacing.h"
#include "hosts/sdl/video.h"
#include "ui/presentation/picture.h"
#include "hosts/linux/imgui_layer.h"
#include "hosts/sdl/shell.h"
#include "hosts/linux/open_set_imgui.h"
#include "ui/keys/hot_keys.h"
#include "ui/text/english_fallback.h"
#include "ui/overlay/indicators.h"
#include "ui/menus/menu_ids.h"
#include "ui/menus/menu_state.h"
#include "ui/overlay/notice_plates.h"
#include "ui/overlay/overlay_layout.h"

namespace {

// Spacing between the entries of the bar and of its menus.
constexpr float kMenuSpacingX = 6.0f;
constexpr float kMenuSpacingY = 4.0f;

void record(ImGuiMenuView& view, const MenuEntry& entry) {
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  view.drawn.push_back({&entry, min.x, min.y, max.x, max.y});
}

void draw_entries(SdlHost& host, ImGuiMenuView& view, const std::vector<MenuEntry>& entries) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  for (const MenuEntry& entry : entries) {
    switch (entry.kind) {
      case MenuEntryKind::Separator:
        ImGui::Separator();
        break;
      case MenuEntryKind::Popup: {
        // The window grows while a menu is open so that every menu fits (see fit_window_to_menus);
        // should it not, a menu longer than the window scrolls instead of running off its bottom edge.
        ImGui::SetNextWindowSizeConstraints(
            ImVec2(0, 0), ImVec2(display.x, display.y - ImGui::GetFrameHeight()));
        const bool open = ImGui::BeginMenu(entry.label.c_str());
        record(view, entry);
        if (open) {
          const ImVec2 pos = ImGui::GetWindowPos();
          const ImVec2 size = ImGui::GetWindowSize();
          view.popups.push_back({&entry, pos.x, pos.y, pos.x + size.x, pos.y + size.y});
          draw_entries(host, view, entry.children);
          ImGui::EndMenu();
        }
        break;
      }
      case MenuEntryKind::Item: {
        ImGui::PushID(entry.id);
        const std::string text = menu_label_text(entry.label);
        const std::string shortcut = menu_label_shortcut(entry.label);
        // A window scale too large for the screen is greyed, as on Windows.
        const bool enabled = entry.id < cmd::kScale1 || entry.id > cmd::kScale4 ||
                             entry.id - cmd::kScale1 + 1 <= view.largest_scale;
        bool chosen = ImGui::MenuItem(text.c_str(), shortcut.empty() ? nullptr : shortcut.c_str(),
                                      host.play.menu->checks.checked(entry.id), enabled);
        record(view, entry);
        // A recent set is also chosen with its number, as the menu lists it.
        const int recent = recent_set_index(entry.id);
        if (recent >= 0 && ImGui::IsWindowFocused() && view.pressed.take(SDLK_1 + recent)) {
          chosen = true;
          ImGui::CloseCurrentPopup();
        }
        // Carried out by the main loop, between frames.
        if (chosen) post_command(host.play, entry.id);
        ImGui::PopID();
        break;
      }
    }
  }
}

// The hot key with Ctrl that a key press (no Alt, no Shift) stands for; null for any other event.
const HotKey* ctrl_hot_key(const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN || e.key.repeat != 0) return nullptr;
  const Uint16 mod = e.key.keysym.mod;
  if ((mod & KMOD_CTRL) == 0 || (mod & (KMOD_ALT | KMOD_SHIFT)) != 0) return nullptr;
  const HotKey* hot = hot_key_for_press(e.key.keysym.sym, false, true);
  return hot != nullptr && hot->modifier == HotKeyModifier::ctrl ? hot : nullptr;
}

bool is_keyboard_event(const SDL_Event& e) {
  return e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT ||
         e.type == SDL_TEXTEDITING;
}

bool any_popup_open() {
  return ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

// In fullscreen the menu bar shows while the pointer is at the top edge of the screen (within
// the bar's height) or one of its menus is open.
bool fullscreen_bar_wanted(const ImGuiMenuView& view, int bar_height) {
  return any_popup_open() || (view.pointer.inside && view.pointer.y < static_cast<float>(bar_height));
}

// One plate with its text (white), as placed by the overlay layout.
void draw_plate(ImDrawList* draw, ImFont* font, float size, float wrap, const OverlayPlate& p, const std::string& text) {
  const ImVec2 min(static_cast<float>(p.x), static_cast<float>(p.y));
  const ImVec2 max(static_cast<float>(p.x + p.w), static_cast<float>(p.y + p.h));
  const float alpha = std::clamp(p.opacity, 0.0f, 1.0f);
  draw->AddRectFilled(min, max,
                      IM_COL32((p.colour >> 16) & 0xFF, (p.colour >> 8) & 0xFF, p.colour & 0xFF,
                               static_cast<int>(kNoticePlateAlpha * alpha)),
                      static_cast<float>(p.padding) * 0.75f);
  draw->AddText(font, size, ImVec2(min.x + static_cast<float>(p.padding), min.y + static_cast<float>(p.padding)),
                IM_COL32(255, 255, 255, static_cast<int>(255 * alpha)), text.c_str(), nullptr, wrap);
}

// The state indicators in a row at the picture's top-right corner, and the notices stacked
// upwards from its bottom-left corner on dark translucent plates, sized for the picture and kept
// off the game's score and status rows; long notices wrap at the picture's width. While a menu is
// open they wait, so that no plate covers its entries.
void draw_overlay_plates(SdlHost& host, const ImGuiMenuView& view) {
  if (any_popup_open()) return;
  constexpr int kMaxNotices = NoticeBoard::kMaxTimed + 1;
  std::array<ShownNotice, kMaxNotices> shown{};
  const int count = notices_shown(host.play.notices, monotonic_now_ns(), shown);
  const IndicatorList indicators = active_indicators(indicator_state(host.play));
  if (count == 0 && indicators.count == 0) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const PictureRect r = output_picture_rect(host, static_cast<int>(display.x), static_cast<int>(display.y));
  const OverlayMetrics m = overlay_metrics(r);
  const auto wrap = static_cast<float>(m.text_width_limit);
  ImDrawList* draw = ImGui::GetForegroundDrawList();
  ImFont* font = ImGui::GetFont();
  const auto size = static_cast<float>(m.font_px);
  const auto measure = [&](const std::string& text) {
    const ImVec2 e = font->CalcTextSizeA(size, FLT_MAX, wrap, text.c_str());
    return TextExtent{static_cast<int>(std::ceil(e.x)), static_cast<int>(std::ceil(e.y))};
  };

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
  const int notices_top =
      layout_indicator_plates(m, badge_extent.data(), badge_colour.data(), indicators.count, badges.data());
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
      english[k] = shown_text(view, *shown[k].text);
      texts[k] = &english[k];
    }
    extents[k] = measure(*texts[k]);
    opacity[k] = shown[k].opacity;
  }
  const int first = layout_notice_plates(m, notices_top, extents.data(), opacity.data(), count, plates.data());
  for (int i = first; i < count; ++i) {
    draw_plate(draw, font, size, wrap, plates[static_cast<size_t>(i)], *texts[static_cast<size_t>(i)]);
  }
}

// The window's size for the picture and the menu bar alone.
void base_window_size(const SdlHost& host, int& w, int& h) {
  w = kPictureWidth * host.play.settings.scale;
  h = kPictureHeight * host.play.settings.scale + host.video.menu_bar_height;
}

// While a menu is open in a window too small for the menus (the smallest scale), the window grows
// to the right and downwards until every menu and submenu opens whole beside its parent (or, for
// the file chooser, to the chooser's room); the picture stays where it is, and the window is its
// own size again when the menus close.
void fit_window_to_menus(SdlHost& host, ImGuiMenuView& view, bool was_open) {
  int base_w = 0, base_h = 0;
  base_window_size(host, base_w, base_h);
  int want_w = base_w, want_h = base_h;
  if (view.menu_open && view.chooser.open && !host.play.settings.fullscreen) {
    want_w = std::max(base_w, kChooserRoomWidth);
    want_h = std::max(base_h, host.video.menu_bar_height + kChooserRoomHeight);
  } else if (view.menu_open && !host.play.settings.fullscreen) {
    // Measured when a menu opens: the slot labels change with the files.
    if (!was_open || view.room.w <= 0.0f) view.room = menu_room(view, host.play.menu->tree);
    want_w = std::max(base_w, static_cast<int>(std::ceil(view.room.w)));
    want_h = std::max(base_h, static_cast<int>(std::ceil(view.room.h)));
  }
  // The picture keeps its place in as much of this room as the window really got.
  host.video.spare_width = want_w - base_w;
  host.video.spare_height = want_h - base_h;
  if (host.play.settings.fullscreen) return;
  if (want_w == view.asked_w && want_h == view.asked_h) return;  // asked once (a window manager may refuse)
  view.asked_w = want_w;
  view.asked_h = want_h;
  int w = 0, h = 0;
  SDL_GetWindowSize(host.video.window, &w, &h);
  if (w != want_w || h != want_h) SDL_SetWindowSize(host.video.window, want_w, want_h);
}

// The width of a label's text part (before its "\t"), without copying it.
float label_width(const std::string& label) {
  const size_t tab = label.find('\t');
  return ImGui::CalcTextSize(label.data(), label.data() + (tab == std::string::npos ? label.size() : tab)).x;
}

float shortcut_width(const std::string& label) {
  const size_t tab = label.find('\t');
  return tab == std::string::npos ? 0.0f : ImGui::CalcTextSize(label.data() + tab + 1, label.data() + label.size()).x;
}

}  // namespace

MenuSize menu_popup_size(const std::vector<MenuEntry>& entries) {
  // As a menu lays its entries out: label, shortcut and check mark (or arrow) columns with the
  // item spacing between them, one text line per entry, a spacing per separator.
  const ImGuiStyle& style = ImGui::GetStyle();
  const float font = ImGui::GetFontSize();
  float labels = 0.0f, shortcuts = 0.0f, height = 0.0f;
  int rows = 0;
  for (const MenuEntry& entry : entries) {
    if (entry.kind != MenuEntryKind::Separator) {
      labels = std::max(labels, label_width(entry.label));
      if (entry.kind == MenuEntryKind::Item) shortcuts = std::max(shortcuts, shortcut_width(entry.label));
      height += font;
    }
    ++rows;
  }
  const float mark = std::floor(font * 1.20f);
  const float columns = std::ceil(labels) + (shortcuts > 0.0f ? kMenuSpacingX + std::ceil(shortcuts) : 0.0f) +
                        kMenuSpacingX + mark;
  if (rows > 1) height += static_cast<float>(rows - 1) * kMenuSpacingY;
  return {columns + 2.0f * style.WindowPadding.x, height + 2.0f * style.WindowPadding.y};
}

MenuSize menu_room(const ImGuiMenuView& view, const std::vector<MenuEntry>& tree) {
  constexpr float kSlack = 4.0f;  // rounding of ImGui's own layout
  const float bar = static_cast<float>(menu_bar_height_of(view));
  MenuSize room;
  for (const MenuEntry& top : tree) {
    if (top.kind != MenuEntryKind::Popup) continue;
    const MenuItemRect* title = nullptr;
    for (const MenuItemRect& r : view.drawn) {
      if (r.entry == &top) title = &r;
    }
    if (title == nullptr) continue;
    // A menu opens under its title; its submenus open at its right.
    const float left = title->x0;
    const MenuSize own = menu_popup_size(top.children);
    MenuSize widest;
    for (const MenuEntry& child : top.children) {
      if (child.kind != MenuEntryKind::Popup) continue;
      const MenuSize sub = menu_popup_size(child.children);
      widest.w = std::max(widest.w, sub.w);
      widest.h = std::max(widest.h, sub.h);
    }
    room.w = std::max(room.w, left + own.w + widest.w + kSlack);
    room.h = std::max(room.h, bar + std::max(own.h, widest.h) + kSlack);
  }
  return room;
}

void draw_menu_bar_widgets(SdlHost& host, ImGuiMenuView& view) {
  if (view.close_menus && any_popup_open() && !view.chooser.open) ImGui::ClosePopupToLevel(0, true);
  view.close_menus = false;
  const std::vector<std::string>& recent = host.play.settings.recent_sets;
  if (!view.open_items_listed || view.recent_listed != recent) {
    sync_open_items(host.play.menu->tree, recent, !view.korean_font);
    view.recent_listed = recent;
    view.open_items_listed = true;
  }
  view.drawn.clear();
  view.popups.clear();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kMenuSpacingX, kMenuSpacingY));
  // A submenu opens right beside its menu, not a few pixels over it.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(0.0f, ImGui::GetStyle().ItemInnerSpacing.y));
  if (ImGui::BeginMainMenuBar()) {
    draw_entries(host, view, host.play.menu->tree);
    ImGui::EndMainMenuBar();
  }
  ImGui::PopStyleVar(2);
}

void draw_overlay_widgets(SdlHost& host, ImGuiMenuView& view) {
  if (!host.play.settings.fullscreen || fullscreen_bar_wanted(view, host.video.menu_bar_height)) {
    draw_menu_bar_widgets(host, view);
  } else {
    view.drawn.clear();
  }
  draw_set_chooser(host, view);
  draw_overlay_plates(host, view);
}

bool build_menu_bar(SdlHost& host) {
  if (host.play.menu != nullptr) return true;
  host.play.menu = new MenuState;
  host.play.menu->view = create_menu_view();
  if (!imgui_view(host)->korean_font) {
    use_english_fallback_labels(host.play.menu->tree);
    host.play.menu->english_labels = true;
  }
  host.video.menu_bar_height = menu_bar_height_of(*imgui_view(host));
  imgui_view(host)->largest_scale = largest_scale_on_screen();
  refresh_menu_checks(host.play);
  return true;
}

void destroy_menu_bar(SdlHost& host) {
  if (host.play.menu == nullptr) return;
  if (imgui_view(host) != nullptr) {
    detach_menu_view(*imgui_view(host));
    destroy_menu_view(imgui_view(host));
  }
  delete host.play.menu;
  host.play.menu = nullptr;
}

uint32_t menu_window_flags(const SdlHost&) { return 0; }

bool menu_window_tells_focus(const SdlHost&) { return false; }  // the game window is the top-level window

void menu_video_created(SdlHost& host) {
  if (host.play.menu == nullptr || imgui_view(host) == nullptr) return;
  attach_menu_view(host, *imgui_view(host));
}

void menu_video_releasing(SdlHost& host) {
  if (host.play.menu == nullptr || imgui_view(host) == nullptr) return;
  detach_menu_view(*imgui_view(host));
}

bool menu_has_keyboard(const SdlHost& host) {
  return host.play.menu != nullptr && imgui_view(host) != nullptr && imgui_view(host)->has_keyboard;
}

bool menu_is_open(const SdlHost& host) {
  return host.play.menu != nullptr && imgui_view(host) != nullptr && imgui_view(host)->menu_open;
}

bool menu_process_event(SdlHost& host, const SDL_Event& event) {
  if (host.play.menu == nullptr || imgui_view(host) == nullptr) return false;
  ImGuiMenuView& view = *imgui_view(host);
  if (view.open_event != 0 && event.type == view.open_event) {
    run_open_request(host, view);
    return true;
  }
  if (view.attached_window == nullptr) return false;
  ImGui::SetCurrentContext(view.context);
  ImGui_ImplSDL2_ProcessEvent(&event);
  track_pointer(view.pointer, event);
  // A hot key with Ctrl (Ctrl+O, as the file menu's item says) acts over the menus and the game's
  // keys too, as in the Windows program.
  if (const HotKey* hot = ctrl_hot_key(event)) {
    dispatch_command(host.play, hot->command);
    return true;
  }
  // While a menu or the chooser is open the keyboard belongs to it: no hot key fires, and Escape
  // closes the menus (the chooser takes its own Escape).
  if (!is_keyboard_event(event) || !view.has_keyboard) return false;
  if (event.type == SDL_KEYDOWN) {
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_ESCAPE && !view.chooser.open) view.close_menus = true;
    // Held keys repeat only where they move the chooser's selection.
    const bool moves = key == SDLK_UP || key == SDLK_DOWN || key == SDLK_PAGEUP || key == SDLK_PAGEDOWN;
    if (event.key.repeat == 0 || moves) view.pressed.add(key);
  }
  return true;
}

void draw_menu(SdlHost& host) {
  if (host.play.menu == nullptr || imgui_view(host) == nullptr) return;
  ImGuiMenuView& view = *imgui_view(host);
  if (view.attached_window == nullptr || view.attached_window != host.video.window) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(view.context);
  if (view.gl_backend) ImGui_ImplOpenGL2_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  use_tracked_pointer(view.pointer);
  ImGui::NewFrame();
  draw_overlay_widgets(host, view);
  const ImGuiIO& io = ImGui::GetIO();
  view.has_keyboard = io.WantCaptureKeyboard || any_popup_open();
  const bool was_open = view.menu_open;
  view.menu_open = any_popup_open();
  fit_window_to_menus(host, view, was_open);
  ImGui::Render();
  if (view.gl_backend) {
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
  } else {
    render_imgui_into_surface(view, host.video.window_surface != nullptr
                                        ? host.video.window_surface
                                        : SDL_GetWindowSurface(host.video.window));
  }
  if (previous != nullptr && previous != view.context) ImGui::SetCurrentContext(previous);
}
