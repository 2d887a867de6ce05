// Opening a ROM set on Windows: the file dialog, the recent sets of the file menu, dropped files.
#include "hosts/win32/open_set_win32.h"

#include <commdlg.h>
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

#include "hosts/win32/host_window_win32.h"
#include "platform/utf8_path.h"
#include "hosts/sdl/sdl_host.h"
#include "ui/menus/command_table.h"
#include "ui/menus/commands.h"
#include "ui/romsets/open_set.h"

namespace {

// The file menu is taken by position, as the bar's first submenu; without a bar the result is null
// and the callers change nothing.
HMENU file_menu(const Win32MenuView& view) { return view.bar != nullptr ? GetSubMenu(view.bar, 0) : nullptr; }

// The system's open dialog for a ROM set archive, starting in the ROM folder; empty when cancelled.
std::filesystem::path choose_archive(const SdlHost& host, HWND owner) {
  // The zeroed first character makes the dialog open with no file name filled in.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring folder = host.play.roms_dir.wstring();
  // Label and pattern pairs, each ended by a NUL; the literal's own terminator supplies the second
  // NUL that closes the list.
  static constexpr wchar_t kFilter[] = L"ROM 세트 (*.zip)\0*.zip\0모든 파일 (*.*)\0*.*\0";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kFilter;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = L"ROM 세트 열기";
  ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  // A dialog that fails ends here as well as a cancelled one, so the caller sees an empty path for
  // both.
  if (GetOpenFileNameW(&ofn) == FALSE) return {};
  return std::filesystem::path(std::wstring(file.data()));
}

}  // namespace

void add_open_items(Win32MenuView& view) {
  HMENU menu = file_menu(view);
  if (menu == nullptr) return;
  InsertMenuW(menu, 0, MF_BYPOSITION | MF_STRING, kOpenSetItem, utf8_to_utf16(find_command(kOpenSetItem)->label).c_str());
  InsertMenuW(menu, 1, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  // Registered once and kept in the view; SDL returns (Uint32)-1 when no event numbers are left,
  // which post_open_request checks for.
  if (view.open_event == 0) view.open_event = SDL_RegisterEvents(1);
}

void sync_recent_items(const SdlHost& host, Win32MenuView& view) {
  HMENU menu = file_menu(view);
  if (menu == nullptr) return;
  // Old entries go by command ID, wherever they stand; an ID not in the menu just makes DeleteMenu
  // fail.
  for (size_t i = 0; i < kRecentSetCount; ++i) DeleteMenu(menu, static_cast<UINT>(kRecentSetItemFirst + i), MF_BYCOMMAND);
  const std::vector<std::string>& recent = host.play.settings.recent_sets;
  for (size_t i = 0; i < recent.size() && i < kRecentSetCount; ++i) {
    // "&1 vtrnkod.zip  (folder)": the & makes the number the item's key in the open menu.
    const std::wstring label = L"&" + utf8_to_utf16(recent_set_label(i, recent[i]));
    // Position 0 is the open item, so the sets follow from 1 and push the separator down: two sets
    // take 1 and 2, and the separator moves to 3.
    InsertMenuW(menu, static_cast<UINT>(1 + i), MF_BYPOSITION | MF_STRING,
                static_cast<UINT_PTR>(kRecentSetItemFirst + i), label.c_str());
  }
}

bool is_open_request(int id) {
  return id == kDroppedSetId || is_open_item(id);
}

void post_open_request(Win32MenuView& view, int id) {
  if (view.open_event == 0 || view.open_event == static_cast<uint32_t>(-1)) return;
  SDL_Event event{};
  event.type = view.open_event;
  event.user.code = id;
  SDL_PushEvent(&event);
}

void take_dropped_file(Win32MenuView& view, HDROP drop) {
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  if (length > 0) {
    // The queried length leaves out the terminating NUL, so the buffer has one character more and
    // is cut back afterwards. Only the first of several dropped files is taken.
    std::wstring name(length + 1, L'\0');
    DragQueryFileW(drop, 0, name.data(), length + 1);
    name.resize(length);
    view.dropped = std::filesystem::path(name);
    post_open_request(view, kDroppedSetId);
  }
  // Frees the drop handle, also when no name was read.
  DragFinish(drop);
}

void SdlHost::choose_rom_set() {
  const std::filesystem::path chosen = choose_archive(*this, dialog_owner(*this));
  if (!chosen.empty()) open_rom_archive(play, chosen);
}

bool run_open_request(SdlHost& host, const SDL_Event& event) {
  if (host.play.menu == nullptr || win32_view(host) == nullptr) return false;
  Win32MenuView& view = *win32_view(host);
  if (view.open_event == 0 || event.type != view.open_event) return false;
  const int id = event.user.code;
  // Moves the path to the program before the dispatch and leaves the view's copy empty.
  if (id == kDroppedSetId) host.play.dropped_set = std::exchange(view.dropped, {});
  // The same dispatch as every command (a replay refuses another set).
  dispatch_command(host.play, id);
  focus_game_window(host);
  return true;
}
