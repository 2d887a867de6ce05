// File-system calls on Windows (wide-character paths, handles instead of descriptors).
#include <windows.h>

#include <system_error>
#include <vector>

#include "platform/file_access.h"

namespace {

// The handle is stored as an integer; kNone (-1) has the same value as INVALID_HANDLE_VALUE.
HANDLE handle_of(const NativeFile& file) { return reinterpret_cast<HANDLE>(file.handle()); }

// Must directly follow the failed call, as later calls may overwrite the thread's last error.
std::string last_error_text() { return error_text(static_cast<int>(GetLastError())); }

// The second error is what Windows gives when a folder on the way does not exist.
bool is_missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// The same text as UTF-16 (for ASCII text only).
std::wstring wide_of_ascii(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

bool is_denied(DWORD error) { return error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT; }

}  // namespace

bool NativeFile::close() {
  if (handle_ == kNone) return true;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  // Cleared before closing, so that the destructor or a second close never passes the same handle
  // to CloseHandle again.
  handle_ = kNone;
  return CloseHandle(h) != 0;
}

OpenStatus open_regular_for_reading(const std::filesystem::path& path, NativeFile& file, uint64_t& size,
                                    std::string& reason) {
  file.close();
  size = 0;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD e = GetLastError();
    reason = error_text(static_cast<int>(e));
    return is_missing(e) ? OpenStatus::missing : OpenStatus::failed;
  }
  // Folders are sorted out by their attributes, since CreateFileW without backup semantics refuses
  // them with an access error that would end up as failed.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return OpenStatus::directory;
  // All three kinds of sharing are granted, so that reading here does not keep other programs from
  // writing, renaming or deleting the file.
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    reason = error_text(static_cast<int>(e));
    return is_missing(e) ? OpenStatus::missing : OpenStatus::failed;
  }
  file = NativeFile(reinterpret_cast<intptr_t>(h));
  // Pipes and character devices such as the console report other types.
  if (GetFileType(h) != FILE_TYPE_DISK) {
    file.close();
    return OpenStatus::not_regular;
  }
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(h, &length)) {
    file.close();
    return OpenStatus::not_regular;
  }
  size = static_cast<uint64_t>(length.QuadPart);
  return OpenStatus::ok;
}

bool read_exactly(NativeFile& file, void* destination, std::size_t size) {
  auto* out = static_cast<char*>(destination);
  while (size > 0) {
    // ReadFile counts in 32 bits, so large sizes are read in pieces of at most 1 GiB; 2.5 GiB
    // takes at least three calls.
    const DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
    DWORD got = 0;
    // A successful read of 0 bytes is the end of the file, here an early one.
    if (!ReadFile(handle_of(file), out, chunk, &got, nullptr) || got == 0) return false;
    out += got;
    size -= got;
  }
  return true;
}

FileFacts file_facts(const std::filesystem::path& path) {
  FileFacts facts;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  facts.exists = true;
  facts.regular = (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
  const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // Windows has no permission bits, so these stand for the read-only attribute. Access lists are
  // not looked at: a file reported as writable can still be refused when it is opened.
  facts.permissions = read_only ? 0444u : 0666u;
  facts.writable = !read_only;
  return facts;
}

std::filesystem::path final_link_target(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    // is_symlink is also false when the path cannot be examined, so a name with nothing behind it
    // ends the chain and is returned.
    if (!std::filesystem::is_symlink(current, ec)) return current;
    const std::filesystem::path target = std::filesystem::read_symlink(current, ec);
    if (ec) return path;
    // A relative target is joined to the folder of the link that holds it, not to the current
    // folder.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  return path;
}

bool create_fresh_file(const std::filesystem::path& folder, const std::string& base, uint32_t permissions,
                       NativeFile& file, std::filesystem::path& created, bool& denied, std::string& reason) {
  (void)permissions;  // a new file is writable; read-only files are never replaced
  file.close();
  denied = false;
  // base may hold letters outside ASCII, so path converts it; wide_of_ascii is enough for the
  // suffix, which has only a to z and 0 to 9.
  const std::wstring wide_base = std::filesystem::path(base).wstring();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = folder / (wide_base + L"." + wide_of_ascii(fresh_name_suffix()) + L".tmp");
    // CREATE_NEW fails if the name exists in any form. With no sharing allowed, the file cannot be
    // renamed while this handle is open, so the caller has to close it before replace_file.
    const HANDLE h =
        CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD e = GetLastError();
      // Only a name clash is worth another draw; other errors end the loop at once.
      if (e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS) continue;
      denied = is_denied(e);
      reason = error_text(static_cast<int>(e));
      return false;
    }
    file = NativeFile(reinterpret_cast<intptr_t>(h));
    created = candidate;
    return true;
  }
  reason = "no free temporary file name";
  return false;
}

bool create_new_file(const std::filesystem::path& path, NativeFile& file, bool& exists, std::string& reason) {
  file.close();
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD e = GetLastError();
    // Lets the caller tell a taken name from a real failure; reason is filled in both cases.
    exists = e == ERROR_FILE_EXISTS || e == ERROR_ALREADY_EXISTS;
    reason = error_text(static_cast<int>(e));
    return false;
  }
  exists = false;
  file = NativeFile(reinterpret_cast<intptr_t>(h));
  return true;
}

bool write_all(NativeFile& file, std::string_view data, std::string& reason) {
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t left = data.size() - done;
    // WriteFile also takes a 32-bit count, hence pieces of at most 1 GiB.
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(handle_of(file), data.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      reason = last_error_text();
      return false;
    }
    done += wrote;
  }
  return true;
}

bool open_existing_for_writing(const std::filesystem::path& path, NativeFile& file, std::string& reason) {
  file.close();
  // OPEN_EXISTING neither creates nor empties the file. Others may go on reading it, but the open
  // fails while another program has it open for writing.
  const HANDLE h =
      CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    reason = last_error_text();
    return false;
  }
  file = NativeFile(reinterpret_cast<intptr_t>(h));
  if (GetFileType(h) != FILE_TYPE_DISK) {
    reason = "not a regular file";
    file.close();
    return false;
  }
  return true;
}

bool write_whole_and_sync(NativeFile& file, std::string_view data, std::string& reason) {
  const HANDLE h = handle_of(file);
  LARGE_INTEGER start{};
  // WriteFile writes at the file pointer, so it is first moved to the start, whatever was done
  // with the handle before.
  if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN)) {
    reason = last_error_text();
    return false;
  }
  std::size_t done = 0;
  while (done < data.size()) {
    const std::size_t left = data.size() - done;
    const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(h, data.data() + done, chunk, &wrote, nullptr) || wrote == 0) {
      reason = last_error_text();
      return false;
    }
    done += wrote;
  }
  // SetEndOfFile cuts at the file pointer, which the loop has left at data.size(). Moving the
  // pointer between the two would give the file a wrong length.
  if (!SetEndOfFile(h) || !FlushFileBuffers(h)) {
    reason = last_error_text();
    return false;
  }
  return true;
}

bool replace_file(const std::filesystem::path& from, const std::filesystem::path& to, std::string& reason) {
  // Copying is not allowed for in the flags, so a move to another volume fails instead of becoming
  // a copy that could stop halfway.
  if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    reason = last_error_text();
    return false;
  }
  return true;
}

void remove_file(const std::filesystem::path& path) { DeleteFileW(path.c_str()); }

void sync_folder(const std::filesystem::path&) {
  // MOVEFILE_WRITE_THROUGH already waits until the move is on the disk.
}

bool folder_is_writable(const std::filesystem::path& folder) {
  // Access rights decide on Windows: try it with a file that disappears when closed.
  const std::filesystem::path probe = folder / (L".vtrn-write-check-" + wide_of_ascii(fresh_name_suffix()) + L".tmp");
  // Any failure counts as not writable, including a clash with an existing name. DELETE_ON_CLOSE
  // lets the system remove the probe, so no separate delete is needed.
  const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}

std::filesystem::path running_executable_path() {
  std::vector<wchar_t> text(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, text.data(), static_cast<DWORD>(text.size()));
    if (length == 0) return {};
    // When the buffer is too small, the returned length equals its size, so only a smaller length
    // is a whole path. The buffer doubles from 260 characters; the last try has 33280, past the
    // 32768 limit below.
    if (length < text.size()) return std::filesystem::path(std::wstring(text.data(), length));
    if (text.size() >= 32768) return {};
    text.resize(text.size() * 2);
  }
}

// system_category is used because the numbers passed in this file come from GetLastError, not from
// errno.
std::string error_text(int error_number) { return std::system_category().message(error_number); }
