/*
 * Reads, writes, tests and removes single files and folders by path on Windows, turning failed
 * system calls into thrown os_error values. Files are opened with full sharing, and handle_guard
 * closes them even when a step throws.
 */
#include "platform/file_io.h"

#include <windows.h>

#include <string>

#include "platform/windows/handle_guard.h"
#include "platform/windows/wide_text.h"

namespace platform {

namespace {

using windows::handle_guard;

// Others may read, write and rename the file meanwhile, as on Linux.
constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

std::string read_file_bytes(const std::string& path) {
  handle_guard file(CreateFileW(windows::wide_path(path).c_str(), GENERIC_READ, share_all, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) windows::throw_last_error();
  std::string out;
  char buffer[65536];
  // Reads 64 KiB at a time and appends until a read returns zero bytes, which marks the end of the
  // file.
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr)) windows::throw_last_error();
    if (got == 0) break;
    out.append(buffer, got);
  }
  return out;
}

void write_file_bytes(const std::string& path, std::string_view bytes) {
  handle_guard file(CreateFileW(windows::wide_path(path).c_str(), GENERIC_WRITE, share_all, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) windows::throw_last_error(path);
  while (!bytes.empty()) {
    // At most 1 GiB goes to each WriteFile call, since its count is a DWORD: a 3 GiB buffer
    // written in full takes three calls. A partial write leaves the rest for the next round.
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) windows::throw_last_error(path);
    bytes.remove_prefix(written);
  }
  // Closed by hand so that a failure reported on close is thrown, not lost.
  if (!CloseHandle(file.release())) windows::throw_last_error(path);
}

bool path_exists(const std::string& path) {
  // A NUL inside the text would cut the path short and test another name, so such a path counts as
  // missing.
  if (path.find('\0') != std::string::npos) return false;
  try {
    return GetFileAttributesW(windows::to_wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
  } catch (const os_error&) {
    return false;
  }
}

void make_folder(const std::string& path) {
  const std::wstring wide = windows::wide_path(path);
  if (CreateDirectoryW(wide.c_str(), nullptr)) return;
  DWORD error = GetLastError();
  DWORD attributes = GetFileAttributesW(wide.c_str());
  // Succeeds when the folder already exists; otherwise the saved CreateDirectoryW error is put
  // back, since GetFileAttributesW may have overwritten it.
  if (error == ERROR_ALREADY_EXISTS && attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return;
  SetLastError(error);
  windows::throw_last_error(path);
}

void remove_file(const std::string& path) {
  const std::wstring wide = windows::wide_path(path);
  DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) windows::throw_last_error();
  // A link to a folder is removed as the link; a real folder stays.
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    throw windows::os_error_from_system(ERROR_ACCESS_DENIED);
  // A directory that reaches this line is a link, so RemoveDirectoryW removes the link and leaves
  // its target alone.
  BOOL removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(wide.c_str()) : DeleteFileW(wide.c_str());
  if (!removed) windows::throw_last_error();
}

bool is_rooted_path(std::string_view path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  // "C:" is the drive's own folder whatever follows it.
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

}  // namespace platform
