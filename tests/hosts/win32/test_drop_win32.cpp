// The Windows test build's hook (VTRN_GL_READBACK): a file drop made by the program itself, since a
// test cannot drag a file from outside onto a Wine window. WM_DROPFILES is made from a file name in
// VTRN_TEST_DROP, as Explorer makes it.
#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <string>

// Sends the host window a WM_DROPFILES for file n of VTRN_TEST_DROP (paths separated by "|"); false
// when there is no such file name.
bool send_test_drop(HWND host, int n) {
  // Read as UTF-16: the narrow environment would lose the Korean in a file name.
  const DWORD size = GetEnvironmentVariableW(L"VTRN_TEST_DROP", nullptr, 0);
  if (size == 0 || n < 0) return false;
  std::wstring names(size, L'\0');
  names.resize(GetEnvironmentVariableW(L"VTRN_TEST_DROP", names.data(), size));
  for (int i = 0; i < n; ++i) {
    const size_t bar = names.find(L'|');
    if (bar == std::wstring::npos) return false;
    names.erase(0, bar + 1);
  }
  const std::wstring name = names.substr(0, names.find(L'|'));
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
