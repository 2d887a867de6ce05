// Opening a ROM set from the Linux program's menus: the recent sets and the file chooser.
#include "hosts/linux/open_set_imgui.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

#include "hosts/linux/imgui_layer.h"
#include "hosts/sdl/sdl_host.h"
#include "platform/utf8_path.h"
#include "ui/text/english_fallback.h"
#include "ui/menus/menu_tree.h"
#include "ui/romsets/open_set.h"
#include "ui/menus/command_table.h"
#include "ui/menus/menu_state.h"
#include "ui/settings/settings.h"

namespace {

// Lists a folder's subfolders and archives in a modal ImGui window and hands the picked archive to
// the main loop. request_set_chooser only sets want_open; the next draw_set_chooser fills the
// state, opens the popup, applies the pressed keys and then the mouse. Both inputs end in
// activate, which lists another folder or stores open_path; run_open_request later takes that path
// and opens the set. The state between these steps lives in the ImGuiMenuView. Apart from this,
// sync_open_items rebuilds the head of the file menu.
constexpr const char* kChooserId = "###open-set";
constexpr int kPageStep = 10;  // entries moved by Page Up and Page Down

// Wakes the main loop so that a choice is carried out without waiting for the next input.
void wake_main_loop(ImGuiMenuView& view) {
  // The event type is registered once and kept: 0 means not yet asked for, and -1 is SDL's answer
  // when no user events are left. After that answer nothing is pushed, and the choice waits until
  // the loop next runs.
  if (view.open_event == 0) view.open_event = SDL_RegisterEvents(1);
  if (view.open_event == static_cast<uint32_t>(-1)) return;
  SDL_Event event{};
  event.type = view.open_event;
  SDL_PushEvent(&event);
}

// Shows folder, selecting the entry named select when there is one.
void show_folder(ImGuiMenuView& view, const std::filesystem::path& folder, const std::string& select = {}) {
  SetChooser& c = view.chooser;
  c.listing = list_folder(folder);
  c.labels.clear();
  c.selected = 0;
  for (size_t i = 0; i < c.listing.entries.size(); ++i) {
    const FolderEntry& e = c.listing.entries[i];
    // Labels are pushed one per entry, so labels[i] belongs to entries[i] and the draw loop can
    // use one index for both. The slash is in the label only; select is compared with the bare
    // name.
    c.labels.push_back(e.kind == FolderEntryKind::Folder ? e.name + "/" : e.name);
    if (!select.empty() && e.kind == FolderEntryKind::Folder && e.name == select) c.selected = static_cast<int>(i);
  }
  c.folder_text = utf8_of(c.listing.folder);
  c.error_text = c.listing.readable ? std::string()
                                    : shown_text(view, "이 폴더를 읽을 수 없습니다") + " (" + c.listing.reason + ")";
  c.scroll_to_selected = true;
}

void start_chooser(SdlHost& host, ImGuiMenuView& view) {
  SetChooser& c = view.chooser;
  // ImGui takes the ID from "###" onward, so OpenPopup with the bare kChooserId matches
  // BeginPopupModal with the translated title in front.
  c.title = shown_text(view, "ROM 세트 열기") + kChooserId;
  c.open_button = shown_text(view, "열기");
  // (The key window's "취소" is a lower-case word inside a sentence in English.)
  c.cancel_button = view.korean_font ? "취소" : "Cancel";
  show_folder(view, chooser_start_folder(host.play.roms_dir));
  c.open = true;
  ImGui::OpenPopup(kChooserId);
}

// Carries out entry i: a folder is shown, an archive is noted to be opened and the chooser closes.
void activate(ImGuiMenuView& view, int i) {
  SetChooser& c = view.chooser;
  // An empty listing still has selected at 0, so Enter or the open button arrives here with an
  // index past the end and does nothing.
  if (i < 0 || i >= static_cast<int>(c.listing.entries.size())) return;
  // entry, target and left are values, not references into c.listing, because show_folder replaces
  // the listing while it still needs the folder and the name to select.
  const FolderEntry entry = c.listing.entries[static_cast<size_t>(i)];
  const std::filesystem::path target = folder_entry_path(c.listing, entry);
  if (entry.kind == FolderEntryKind::Archive) {
    view.open_path = target;
    c.open = false;
    ImGui::CloseCurrentPopup();
    wake_main_loop(view);
  } else {
    // Going up selects the folder just left.
    const std::string left = entry.kind == FolderEntryKind::Parent ? utf8_of(c.listing.folder.filename()) : std::string();
    // Leaving /games/roms by its parent entry gives left = "roms", so /games is shown with roms/
    // selected. Entering a subfolder passes an empty string, which selects entry 0.
    show_folder(view, target, left);
  }
}

// The chooser's keys, in the order pressed: arrows, Home, End, Page Up and Down select; Enter
// activates; Backspace goes up; Escape cancels. Returns false once the chooser has closed.
bool run_chooser_keys(ImGuiMenuView& view) {
  SetChooser& c = view.chooser;
  for (int k = 0; k < view.pressed.count && c.open; ++k) {
    // Counted again for each key, since an Enter or Backspace earlier in the same frame may have
    // replaced the listing.
    const int count = static_cast<int>(c.listing.entries.size());
    int selected = c.selected;
    switch (view.pressed.codes[static_cast<size_t>(k)]) {
      case SDLK_UP: selected -= 1; break;
      case SDLK_DOWN: selected += 1; break;
      case SDLK_PAGEUP: selected -= kPageStep; break;
      case SDLK_PAGEDOWN: selected += kPageStep; break;
      case SDLK_HOME: selected = 0; break;
      case SDLK_END: selected = count - 1; break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        activate(view, c.selected);
        // Skips the code after the switch: activate has set the new folder's selection, and the
        // old count and selected would overwrite it.
        continue;
      case SDLK_BACKSPACE:
        if (count > 0 && c.listing.entries[0].kind == FolderEntryKind::Parent) activate(view, 0);
        continue;
      case SDLK_ESCAPE:
        c.open = false;
        ImGui::CloseCurrentPopup();
        continue;
      default:
        continue;
    }
    // With 14 entries, Page Down from 7 gives 17 and ends at 13. In an empty list End gives -1;
    // the inner max keeps the upper bound at 0, so the result is 0.
    selected = std::clamp(selected, 0, std::max(0, count - 1));
    if (selected != c.selected) {
      c.selected = selected;
      c.scroll_to_selected = true;
    }
  }
  view.pressed.count = 0;
  return c.open;
}

}  // namespace

void sync_open_items(std::vector<MenuEntry>& tree, const std::vector<std::string>& recent, bool english) {
  if (tree.empty() || tree[0].kind != MenuEntryKind::Popup) return;
  std::vector<MenuEntry>& file = tree[0].children;
  // Those of an earlier call: the items and the separator after them.
  auto first_kept = file.begin();
  while (first_kept != file.end() && first_kept->kind == MenuEntryKind::Item && is_open_item(first_kept->id)) ++first_kept;
  // The separator goes only when an open item stood before it, so a separator that begins the menu
  // by itself is kept.
  if (first_kept != file.begin() && first_kept != file.end() && first_kept->kind == MenuEntryKind::Separator) ++first_kept;
  file.erase(file.begin(), first_kept);
  std::vector<MenuEntry> head;
  const char* open_label = find_command(kOpenSetItem)->label;
  head.push_back({MenuEntryKind::Item, kOpenSetItem, english ? english_fallback(open_label) : open_label, {}});
  for (size_t i = 0; i < recent.size() && i < kRecentSetCount; ++i) {
    // The ID carries the position in recent: recent[2] gets kRecentSetItemFirst + 2. Entries from
    // kRecentSetCount on get no item.
    head.push_back({MenuEntryKind::Item, kRecentSetItemFirst + static_cast<int>(i), recent_set_label(i, recent[i]), {}});
  }
  head.push_back({MenuEntryKind::Separator, 0, "", {}});
  file.insert(file.begin(), std::make_move_iterator(head.begin()), std::make_move_iterator(head.end()));
}

void SdlHost::choose_rom_set() {
  if (play.menu == nullptr || imgui_view(*this) == nullptr) return;
  ImGuiMenuView& view = *imgui_view(*this);
  if (!view.chooser.open) view.close_menus = true;
  request_set_chooser(view);
}

void request_set_chooser(ImGuiMenuView& view) {
  if (!view.chooser.open) view.chooser.want_open = true;
}

void draw_set_chooser(SdlHost& host, ImGuiMenuView& view) {
  SetChooser& c = view.chooser;
  if (c.want_open) {
    c.want_open = false;
    start_chooser(host, view);
  }
  if (!c.open) {
    view.pressed.count = 0;  // those of an open menu were read while it was drawn
    return;
  }
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const auto bar = static_cast<float>(menu_bar_height_of(view));
  constexpr float kMargin = 8.0f;
  // A 640 by 480 display with a 20 pixel bar leaves 624 by 444, cut to 520 by 400. With 432 by 316
  // below the bar the window is 416 by 300.
  const ImVec2 size(std::clamp(display.x - 2 * kMargin, 160.0f, 520.0f),
                    std::clamp(display.y - bar - 2 * kMargin, 120.0f, 400.0f));
  ImGui::SetNextWindowPos(ImVec2(display.x / 2, bar + (display.y - bar) / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(size, ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(1.0f);  // the game's picture does not show through the list
  if (!ImGui::BeginPopupModal(c.title.c_str(), nullptr,
                              ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                  ImGuiWindowFlags_NoSavedSettings)) {
    // EndPopup may only follow a begin that returned true. ImGui is not showing the popup here, so
    // open is set to match.
    c.open = false;
    return;
  }
  // Keys are applied before anything is drawn, so this frame already shows the new selection or
  // folder. A close by key still needs the matching EndPopup.
  if (!run_chooser_keys(view)) {
    ImGui::EndPopup();
    return;
  }
  ImGui::TextUnformatted(c.folder_text.c_str());
  if (!c.listing.readable) ImGui::TextColored(ImVec4(0.75f, 0.1f, 0.1f, 1.0f), "%s", c.error_text.c_str());
  bool cancel = false;
  // A pick is only noted while drawing, because activate may rebuild c.labels, which the loop
  // below is walking.
  int chosen = -1;
  const float buttons = ImGui::GetFrameHeightWithSpacing();
  // A negative height leaves that much room at the bottom, here one row for the two buttons.
  ImGui::BeginChild("##entries", ImVec2(0.0f, -buttons), true);
  for (size_t i = 0; i < c.labels.size(); ++i) {
    const int index = static_cast<int>(i);
    // The index keeps the ImGui IDs of entries with equal labels apart.
    ImGui::PushID(index);
    if (ImGui::Selectable(c.labels[i].c_str(), index == c.selected, ImGuiSelectableFlags_AllowDoubleClick)) {
      c.selected = index;
      if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) chosen = index;
    }
    if (index == c.selected && c.scroll_to_selected) {
      ImGui::SetScrollHereY();
      // Cleared after one use; otherwise each frame would pull the list back to the selection and
      // the mouse wheel could not move it away.
      c.scroll_to_selected = false;
    }
    ImGui::PopID();
  }
  ImGui::EndChild();
  if (ImGui::Button(c.open_button.c_str())) chosen = c.selected;
  ImGui::SameLine();
  if (ImGui::Button(c.cancel_button.c_str())) cancel = true;
  if (cancel) {
    c.open = false;
    ImGui::CloseCurrentPopup();
  } else if (chosen >= 0) {
    activate(view, chosen);
  }
  ImGui::EndPopup();
}

bool run_open_request(SdlHost& host, ImGuiMenuView& view) {
  if (view.open_path.empty()) return false;
  // The path is taken out before the archive is opened, so one pick is carried out once.
  const std::filesystem::path path = std::exchange(view.open_path, {});
  open_rom_archive(host.play, path);
  return true;
}

std::filesystem::path chooser_start_folder(const std::filesystem::path& roms_dir) {
  std::error_code ec;
  // With an error_code a folder that cannot be examined counts as absent instead of throwing, and
  // the next choice is tried. The last one, current_path, gives an empty path on failure.
  if (!roms_dir.empty() && std::filesystem::is_directory(roms_dir, ec)) return roms_dir;
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0' && std::filesystem::is_directory(path_from_utf8(home), ec)) {
    return path_from_utf8(home);
  }
  return std::filesystem::current_path(ec);
}
