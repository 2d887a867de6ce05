// Test builds only: WM_DROPFILES made from a file name in VTRN_TEST_DROP.
#include "frontend/test_drop_win32.h"

// Before the shell headers: their "byte" type would otherwise clash with a parameter name of ours.
#include "frontend/host_window_win32.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <string>

bool send_test_drop(HWND host, int n) {
  const char* list = std::getenv("VTRN_TEST_DROP");
  if (list == nullptr || n < 0) return false;
  std::string names = list;
  for (int i = 0; i < n; ++i) {
    const size_t bar = names.find('|');
    if (bar == std::string::npos) return false;
    names.erase(0, bar + 1);
  }
  const std::wstring name = utf8_to_utf16(names.substr(0, names.find('|')));
  if (name.empty()) return false;
  // DROPFILES, then the wide name and two terminating zeros; DragFinish frees the block.
  const size_t bytes = sizeof(DROPFILES) + (name.size() + 2) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GHND, bytes);
  if (block == nullptr) return false;
  auto* drop = static_cast<DROPFILES*>(GlobalLock(block));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), name.c_str(), name.size() * sizeof(wchar_t));
  GlobalUnlock(block);
  SendMessageW(host, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
  return true;
}
