// One ImGui frame of the menu bar under a simulated pointer, without any window.
#pragma once

#include <imgui.h>

#include "frontend/sdl_host.h"
#include "frontend/imgui_layer.h"

// Runs one frame of the current context: the pointer at mouse, the left button down or up,
// the menu bar drawn and the frame rendered (its draw data ready for a rasteriser).
inline void step_menu_frame(SdlHost& host, MenuView& view, ImVec2 mouse, bool down) {
  ImGuiIO& io = ImGui::GetIO();
  io.DeltaTime = 1.0f / 60.0f;
  io.MousePos = mouse;
  io.MouseDown[0] = down;
  ImGui::NewFrame();
  draw_menu_bar_widgets(host, view);
  ImGui::Render();
}
