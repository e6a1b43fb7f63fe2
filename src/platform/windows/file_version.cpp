/*
 * Fills a file_version with a file's size, its last-write and change times in nanoseconds, its
 * volume serial and its 64-bit file index, all read through one handle opened for attributes only.
 */
#include "platform/file_version.h"

#include <windows.h>

#include "platform/windows/handle_guard.h"
#include "platform/windows/wide_text.h"

namespace platform {

namespace {

std::int64_t as_integer(LARGE_INTEGER t) { return static_cast<std::int64_t>(t.QuadPart); }

// Joins the two 32-bit halves: high 1 and low 2 give 4294967298.
std::int64_t as_integer(FILETIME t) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime);
}

}  // namespace

file_version file_version_of(const std::string& path) {
  // Opened for attributes only, sharing everything: reading the version
  // never stands in the way of whoever writes or replaces the file.
  windows::handle_guard file(CreateFileW(windows::wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) windows::throw_last_error(path);
  // Backup semantics lets the open succeed on a folder as well as on a file.
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(file.get(), &info)) windows::throw_last_error(path);
  FILE_BASIC_INFO basic{};
  // The change time comes only from FILE_BASIC_INFO, hence the second query on the same handle.
  if (!GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic))
    windows::throw_last_error(path);
  file_version v;
  v.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // FILETIME ticks of 100 ns.
  v.modified_ns = as_integer(info.ftLastWriteTime) * 100;
  v.changed_ns = as_integer(basic.ChangeTime) * 100;
  v.device = info.dwVolumeSerialNumber;
  v.file_id = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return v;
}

}  // namespace platform
