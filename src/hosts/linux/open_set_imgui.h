// The Linux program's ways to open a ROM set from the menus: "열기..." (Ctrl+O) with a small file
// chooser drawn with Dear ImGui, and the recent sets at the head of the file menu. A choice made
// while a frame is drawn is carried out by the main loop, between frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/romsets/folder_listing.h"
#include "ui/romsets/open_set.h"

class SdlHost;
struct MenuEntry;
struct ImGuiMenuView;

// The room the file chooser asks for below the menu bar: at the smallest scale the window grows
// to it while the chooser is open, as it does for the menus.
inline constexpr int kChooserRoomWidth = 432;
inline constexpr int kChooserRoomHeight = 316;

// The file chooser's state: the folder shown, its entries as drawn and the one selected.
struct SetChooser {
  bool open = false;       // the chooser's window is showing
  bool want_open = false;  // asked for: it opens at the next frame
  FolderListing listing;
  std::vector<std::string> labels;  // each entry as drawn ("..", "name/", "name.zip")
  std::string folder_text;          // the folder as drawn above the list
  std::string error_text;           // the line shown when the folder cannot be read
  int selected = 0;
  bool scroll_to_selected = false;
  // The window's texts in the view's language (set when the chooser opens).
  std::string title, open_button, cancel_button;
};

// Puts "열기...\tCtrl+O", the recent sets and a separator at the head of the file menu (the tree's
// first popup), in place of those of an earlier call; English labels when english is set.
void sync_open_items(std::vector<MenuEntry>& tree, const std::vector<std::string>& recent, bool english);
// Opens the chooser at the next frame (열기..., Ctrl+O); nothing when it is open already.
void request_set_chooser(ImGuiMenuView& view);
// Draws the chooser into the current frame while it is open (and opens it when asked for), with
// the keys pressed since the last frame, which are then forgotten; a picked archive is noted for
// run_open_request.
void draw_set_chooser(SdlHost& host, ImGuiMenuView& view);
// Opens the archive the chooser picked, if any (through open_rom_archive); true when there was one.
bool run_open_request(SdlHost& host, ImGuiMenuView& view);
// The folder the chooser starts in: the ROM folder, else the user's home, else the current one.
std::filesystem::path chooser_start_folder(const std::filesystem::path& roms_dir);
