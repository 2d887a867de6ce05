// Console set-up and the program's path on Windows.
#include "hosts/cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/diagnostics.h"
#include "platform/utf16_text.h"

namespace {

// Whether a standard handle already leads to a file or a pipe (the caller redirected it).
bool redirected(DWORD which) {
  HANDLE h = GetStdHandle(which);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(h);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool has_argument(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], name) == 0) return true;
  }
  return false;
}

// Opens the stream on the console, unless it already goes to a file or pipe: reopening it on
// the console would send that output to a console nobody reads.
void to_console(FILE* stream, DWORD which, bool keep) {
  if (keep) return;
  FILE* reopened = nullptr;
  if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0 || reopened == nullptr) return;
  _setmode(_fileno(stream), _O_BINARY);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

}  // namespace

void prepare_console(int argc, char** argv) {
  // Text mode would turn every "\n" into "\r\n": reports must be the same bytes everywhere.
  if (_fileno(stdout) >= 0) _setmode(_fileno(stdout), _O_BINARY);
  if (_fileno(stderr) >= 0) _setmode(_fileno(stderr), _O_BINARY);
  const bool console = has_argument(argc, argv, "--console");
  const bool help = has_argument(argc, argv, "--help") || has_argument(argc, argv, "-h");
  if (!console && !help && !has_argument(argc, argv, "--headless")) return;
  const bool out_kept = redirected(STD_OUTPUT_HANDLE);
  const bool err_kept = redirected(STD_ERROR_HANDLE);
  if (out_kept && err_kept) return;
  // A process that already has a console (the system gave it the parent's) cannot attach again.
  const bool attached =
      AttachConsole(ATTACH_PARENT_PROCESS) != FALSE || GetLastError() == ERROR_ACCESS_DENIED;
  if (!attached) {
    if (!console || AllocConsole() == FALSE) return;
  }
  SetConsoleOutputCP(CP_UTF8);
  to_console(stdout, STD_OUTPUT_HANDLE, out_kept);
  to_console(stderr, STD_ERROR_HANDLE, err_kept);
  // Which console the output went to (a diagnostic line for the automated tests).
  if (diagnostics_enabled()) std::fprintf(stderr, "[console] %s\n", attached ? "parent" : "new");
}

std::string program_path_utf8() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) return utf16_to_utf8(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}
