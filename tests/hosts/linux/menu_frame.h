// One ImGui frame of the menu bar under a simulated pointer, without any window.
#pragma once

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "hosts/linux/imgui_soft_renderer.h"
#include "hosts/sdl/sdl_host.h"
#include "hosts/linux/imgui_layer.h"
#include "ui/menus/menu_state.h"

// Runs one frame of the current context: the pointer at mouse, the left button down or up,
// the menu bar and the file chooser (while open) drawn and the frame rendered (its draw data
// ready for a rasteriser).
inline void step_menu_frame(SdlHost& host, ImGuiMenuView& view, ImVec2 mouse, bool down) {
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = 1.0f / 60.0f;
  io.MousePos = mouse;
  io.MouseDown[0] = down;
  ImGui::NewFrame();
  draw_menu_bar_widgets(host, view);
  draw_set_chooser(host, view);
  ImGui::Render();
}

// The last frame's first rectangle of an item with this label, or null.
inline const MenuItemRect* drawn_item(const ImGuiMenuView& view, const std::string& label) {
  for (const MenuItemRect& r : view.drawn) {
    if (r.entry->label == label) return &r;
  }
  return nullptr;
}
// The last frame's rectangle of entry (its last drawing), or null.
inline const MenuItemRect* drawn_item(const ImGuiMenuView& view, const MenuEntry& entry) {
  const MenuItemRect* found = nullptr;
  for (const MenuItemRect& r : view.drawn) {
    if (r.entry == &entry) found = &r;
  }
  return found;
}
// The middle of a drawn rectangle, where a click hits it.
inline ImVec2 item_centre(const MenuItemRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

// Rasterises the last rendered frame with the view's font atlas onto width x height RGBA pixels.
inline void rasterise_frame(const ImGuiMenuView& view, unsigned char* pixels, int width, int height) {
  SoftCanvas canvas;
  canvas.pixels = pixels;
  canvas.pitch = width * 4;
  canvas.width = width;
  canvas.height = height;
  unsigned char* alpha = nullptr;
  int w = 0, h = 0;
  view.fonts->GetTexDataAsAlpha8(&alpha, &w, &h);
  render_draw_data_soft(*ImGui::GetDrawData(), canvas, SoftTexture{alpha, w, h});
}

// Gives the next frame the size the game window takes after this frame: the base size (the
// picture and the menu bar), grown while a menu is open until every menu fits.
inline void fit_display_to_menus(SdlHost& host, ImGuiMenuView& view, ImVec2 base) {
  ImVec2 size = base;
  if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel)) {
    const MenuSize room = menu_room(view, host.play.menu->tree);
    size = ImVec2(std::max(base.x, std::ceil(room.w)), std::max(base.y, std::ceil(room.h)));
  }
  ImGui::GetIO().DisplaySize = size;
}

// One frame as step_menu_frame in a window of this base size that grows while a menu is open.
inline void step_fitted_menu_frame(SdlHost& host, ImGuiMenuView& view, ImVec2 base, ImVec2 mouse, bool down) {
  step_menu_frame(host, view, mouse, down);
  fit_display_to_menus(host, view, base);
}
