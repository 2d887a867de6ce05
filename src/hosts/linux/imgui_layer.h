// Dear ImGui inside the SDL windows: the shared Korean font atlas, the menu bar's context and
// the drawing of one ImGui frame through the OpenGL 2 backend or into a software surface.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/linux/open_set_imgui.h"
#include "ui/menus/menu_state.h"

class SdlHost;
struct ImGuiContext;
struct ImFontAtlas;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

struct MenuEntry;

// Where one entry of the menu bar was drawn in the last frame (window pixels).
struct MenuItemRect {
  const MenuEntry* entry;
  float x0, y0, x1, y1;
};

// A width and a height in window pixels.
struct MenuSize {
  float w = 0.0f, h = 0.0f;
};

// The pointer position inside one window, followed from its motion events.
struct TrackedPointer {
  bool inside = false;
  float x = 0.0f, y = 0.0f;
};

// The keys pressed since the last frame, in order (SDL key codes). An open menu and the file
// chooser read them from here: a key pressed and released between two frames never shows as
// held in ImGui's own key state.
struct PressedKeys {
  std::array<int32_t, 16> codes{};
  int count = 0;

  // Notes one press (dropped when the frame already has as many as it can hold).
  void add(int32_t code) {
    if (count < static_cast<int>(codes.size())) codes[static_cast<size_t>(count++)] = code;
  }
  // Whether code was pressed; that press is taken.
  bool take(int32_t code) {
    for (int i = 0; i < count; ++i) {
      if (codes[static_cast<size_t>(i)] != code) continue;
      for (int k = i + 1; k < count; ++k) codes[static_cast<size_t>(k - 1)] = codes[static_cast<size_t>(k)];
      --count;
      return true;
    }
    return false;
  }
};

struct ImGuiMenuView : MenuView {
  ImFontAtlas* fonts = nullptr;      // built once, shared by every ImGui context
  ImGuiContext* context = nullptr;   // the main window's context (menu bar)
  float font_size = 16.0f;
  bool korean_font = false;          // a font with Hangul was found
  SDL_Window* attached_window = nullptr;  // the window the backends were set up for
  bool gl_backend = false;           // the OpenGL 2 renderer backend is in use
  bool has_keyboard = false;         // a menu of the bar was open at the last frame
  bool menu_open = false;            // a menu of the bar was open at the last frame (no other widget)
  bool close_menus = false;          // Escape was pressed while a menu was open
  TrackedPointer pointer;            // where the pointer is over the game window
  std::vector<MenuItemRect> drawn;   // entries drawn in the last frame (open menus only)
  std::array<std::string, 4> indicator_labels;  // the state indicators' texts as shown (set once)
  std::vector<MenuItemRect> popups;  // the open menus' own windows in the last frame (entry: its popup)
  MenuSize room;                     // the window size every menu opens in, side by side (0: not known yet)
  int asked_w = 0, asked_h = 0;      // the window size last asked for around the menus (0: none yet)
  SetChooser chooser;                // the "열기..." file chooser
  PressedKeys pressed;               // keys pressed for an open menu or the chooser since the last frame
  std::vector<std::string> recent_listed;  // the recent sets the file menu lists
  bool open_items_listed = false;    // the file menu holds "열기..." and the recent sets
  std::filesystem::path open_path;   // an archive chosen in the menus, opened between frames
  uint32_t open_event = 0;           // the SDL event type that wakes the main loop for it (0: none yet)
  int largest_scale = 4;             // the window scales above it do not fit the screen (greyed)
};

// The menu view of the host's menus (null before the menu bar is built or without a display).
ImGuiMenuView* imgui_view(const SdlHost& host);
// The paths tried, in order, for the Korean user-interface font.
const char* const* korean_font_candidates();
// Whether one of the Korean font candidates exists on this system.
bool korean_font_installed();
// A Korean text as this view can show it: unchanged with a Korean font, else in English.
std::string shown_text(const ImGuiMenuView& view, std::string_view utf8);
// Creates the font atlas (the first of the candidate fonts that loads, or the built-in Latin
// font with a warning on standard error) and the menu bar's ImGui context.
ImGuiMenuView* create_menu_view(const char* const* font_candidates = korean_font_candidates());
// Releases the contexts and the atlas (the backends must be detached first).
void destroy_menu_view(ImGuiMenuView* view);
// Height in pixels of the menu bar drawn with this view's font.
int menu_bar_height_of(const ImGuiMenuView& view);
// Creates an ImGui context that shares the view's fonts, with the program's style.
ImGuiContext* create_view_context(const ImGuiMenuView& view);
// Sets the backends of the menu bar's context up for the game window and renderer.
void attach_menu_view(SdlHost& host, ImGuiMenuView& view);
// Shuts the backends of the menu bar's context down (before the window or GL context goes).
void detach_menu_view(ImGuiMenuView& view);
// Rasterises the current context's rendered draw data into a surface (locks it when needed).
void render_imgui_into_surface(const ImGuiMenuView& view, SDL_Surface* surface);
// The size of one menu's window holding these entries, as the menu bar lays them out.
MenuSize menu_popup_size(const std::vector<MenuEntry>& entries);
// The window size in which every menu of the tree and each of its submenus opens whole, each submenu
// beside its menu (from the bar entries drawn in the last frame; within the view's ImGui context).
MenuSize menu_room(const ImGuiMenuView& view, const std::vector<MenuEntry>& tree);
// Draws the menu bar's widgets into the current ImGui frame (clicks post their command ids)
// and records where each entry was drawn.
void draw_menu_bar_widgets(SdlHost& host, ImGuiMenuView& view);
// Draws everything over the picture into the current ImGui frame: the menu bar (in fullscreen
// only while the pointer is at the top edge or a menu is open), the state indicators and the notices.
void draw_overlay_widgets(SdlHost& host, ImGuiMenuView& view);
// Follows the pointer through motion, button and enter/leave events of a window.
void track_pointer(TrackedPointer& pointer, const SDL_Event& event);
// Gives ImGui the followed pointer position (after the platform backend's new frame), which
// stays right where the backend's global pointer query lags behind (X servers without XInput 2
// motion reports).
void use_tracked_pointer(const TrackedPointer& pointer);
