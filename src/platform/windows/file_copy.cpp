/*
 * Copies a file's bytes and builds chains of folders on Windows. copy_file_with_mode opens both
 * ends and refuses when they are one file. It then truncates the destination, streams the data and
 * carries over the read-only attribute, throwing through fail on any failed call. make_folders
 * creates each missing level of a path from its root down and returns a message instead of
 * throwing; an empty string means success.
 */
#include "platform/file_copy.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/windows/handle_guard.h"
#include "platform/windows/wide_text.h"

namespace platform {

namespace {

using windows::handle_guard;

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Puts the given code back as the last error, so throw_last_error reports it together with path.
[[noreturn]] void fail(DWORD error, const std::string& path) {
  SetLastError(error);
  windows::throw_last_error(path);
}

// Two handles are one file when volume serial and file index both match; if either cannot be
// queried the answer is false.
bool same_file(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION ia, ib;
  if (!GetFileInformationByHandle(a, &ia) || !GetFileInformationByHandle(b, &ib)) return false;
  return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
         ia.nFileIndexLow == ib.nFileIndexLow;
}

bool is_separator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

void copy_file_with_mode(const std::string& src, const std::string& dst) {
  const std::wstring wide_src = windows::wide_path(src);
  const std::wstring wide_dst = windows::wide_path(dst);
  // Opening follows a link to its target.
  handle_guard in(CreateFileW(wide_src.c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                              FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (in.get() == INVALID_HANDLE_VALUE) fail(GetLastError(), src);
  BY_HANDLE_FILE_INFORMATION src_info;
  if (!GetFileInformationByHandle(in.get(), &src_info)) fail(GetLastError(), src);
  if (src_info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    throw std::runtime_error("'" + src + "' is not a regular file");

  // Opened without truncating: the destination may turn out to be the
  // source itself, which must come out unchanged.
  handle_guard out(CreateFileW(wide_dst.c_str(), GENERIC_WRITE, share_all, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out.get() == INVALID_HANDLE_VALUE) fail(GetLastError(), dst);
  if (same_file(in.get(), out.get()))
    throw std::runtime_error("'" + src + "' and '" + dst + "' are the same file");
  // Truncation comes only after the same-file check, with the write position still at the start.
  if (!SetEndOfFile(out.get())) fail(GetLastError(), dst);

  std::vector<char> buffer(1 << 20);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) fail(GetLastError(), src);
    if (got == 0) break;
    // WriteFile may take fewer bytes than asked, so the loop resumes at put until the whole read
    // is written.
    for (DWORD put = 0; put < got;) {
      DWORD n = 0;
      if (!WriteFile(out.get(), buffer.data() + put, got - put, &n, nullptr)) fail(GetLastError(), dst);
      put += n;
    }
  }
  // Closed by hand rather than by the guard, so a failure reported on close still throws.
  if (!CloseHandle(out.release())) fail(GetLastError(), dst);

  // The permission bits of Windows: the read-only attribute follows the source.
  DWORD attributes = GetFileAttributesW(wide_dst.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) fail(GetLastError(), dst);
  // Every other attribute of the destination stays: a destination with ARCHIVE and a read-only
  // source gives ARCHIVE|READONLY, and a writable source clears READONLY.
  DWORD wanted = (attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) |
                 (src_info.dwFileAttributes & FILE_ATTRIBUTE_READONLY);
  if (wanted != attributes && !SetFileAttributesW(wide_dst.c_str(), wanted)) fail(GetLastError(), dst);
}

std::string make_folders(const std::string& path) {
  std::wstring wide;
  try {
    wide = windows::wide_path(path);
  } catch (const os_error& e) {
    return std::string(e.what()) + ": '" + path + "'";
  }
  if (wide.empty()) return windows::os_error_from_system(ERROR_PATH_NOT_FOUND).what() + std::string(": ''");
  // A share ("\\server\share") is a root, as a drive is: nothing above it is made.
  std::size_t end = 0;
  // For "\\server\share\x", end moves past "server" to the backslash after "share", so neither the
  // server nor the share is created; with nothing after the share, end sits on its last character
  // and only the share itself is tried.
  if (wide.starts_with(L"\\\\")) {
    end = wide.find_first_of(L"\\/", 2);
    if (end != std::wstring::npos) end = wide.find_first_of(L"\\/", end + 1);
    if (end == std::wstring::npos) end = wide.size() - 1;
  }
  // Each missing folder from the top down; a part that exists must be a folder.
  while (end != std::wstring::npos) {
    end = wide.find_first_of(L"\\/", end + 1);
    std::wstring part = wide.substr(0, end);
    // Skipped: an empty part, one ending in a separator (doubled or trailing), and a bare drive
    // such as "C:". For "C:\a\b" the tries are "C:\a" then "C:\a\b".
    if (part.empty() || is_separator(part.back()) || (part.size() == 2 && part[1] == L':')) continue;
    if (CreateDirectoryW(part.c_str(), nullptr)) continue;
    DWORD error = GetLastError();
    DWORD attributes = GetFileAttributesW(part.c_str());
    // A failed create on an existing folder is fine; otherwise the error saved from
    // CreateDirectoryW is reported, since GetFileAttributesW may have replaced the last error.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    return std::string(windows::os_error_from_system(error).what()) + ": '" + path + "'";
  }
  return {};
}

}  // namespace platform
