// The window procedure part the host window and the fullscreen menu strip share.
#include "hosts/win32/menu_window_win32.h"

#include "hosts/win32/host_window_win32.h"
#include "hosts/win32/open_set_win32.h"
#include "hosts/sdl/sdl_host.h"
#include "ui/menus/menu_ids.h"

MenuWindowOwner menu_window_owner(HWND hwnd) {
  MenuWindowOwner owner;
  owner.host = reinterpret_cast<SdlHost*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  owner.play = owner.host != nullptr ? &owner.host->play : nullptr;
  owner.view = owner.play != nullptr && owner.play->menu != nullptr ? static_cast<Win32MenuView*>(owner.play->menu->view) : nullptr;
  return owner;
}

std::optional<LRESULT> handle_menu_window_message(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                                                  const MenuWindowOwner& owner) {
  switch (msg) {
    case WM_NCCREATE: {
      // The owner comes as the creation parameter; the window keeps it for every later message.
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lp);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return DefWindowProcW(hwnd, msg, wp, lp);
    }
    case WM_COMMAND:
      // Menu items (no control, no accelerator): carried out by the main loop between frames.
      if (owner.play != nullptr && lp == 0 && HIWORD(wp) == 0) {
        if (is_open_request(LOWORD(wp))) {
          if (owner.view != nullptr) post_open_request(*owner.view, LOWORD(wp));
        } else {
          post_command(*owner.play, LOWORD(wp));
        }
      }
      return 0;
    case WM_INITMENUPOPUP:
      if (owner.host != nullptr && owner.view != nullptr) {
        sync_menu_labels(*owner.host, *owner.view);
        sync_menu_checks(*owner.host, *owner.view);
        sync_recent_items(*owner.host, *owner.view);
      }
      return 0;
    case WM_CLOSE:
      if (owner.play != nullptr) post_command(*owner.play, cmd::kQuit);
      return 0;
    default:
      return std::nullopt;
  }
}
