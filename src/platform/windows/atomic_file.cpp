#include "platform/atomic_file.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "platform/windows/handle_guard.h"
#include "platform/windows/wide_text.h"

namespace platform {

namespace {

using windows::handle_guard;

std::wstring parent_of(const std::wstring& path) {
  std::wstring::size_type cut = path.find_last_of(L"\\/");
  if (cut == std::wstring::npos) return L".";
  // "C:\" keeps its separator; "C:\x" gives "C:\".
  if (cut == 0 || (cut == 2 && path[1] == L':')) return path.substr(0, cut + 1);
  return path.substr(0, cut);
}

std::wstring join(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') return folder + L'\\' + name;
  return folder + name;
}

std::wstring unique_suffix() {
  static std::atomic<unsigned> counter{0};
  return std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter.fetch_add(1));
}

// A symbolic link is written through: the file it points to is replaced and
// the link stays. A dangling link is replaced itself.
std::wstring write_target(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return path;
  handle_guard guard(file);
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), static_cast<DWORD>(buffer.size()), 0);
    if (length == 0) return path;
    if (length < buffer.size()) {
      buffer.resize(length);
      return buffer;
    }
    buffer.resize(length + 1);
  }
}

void write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD chunk = bytes.size() > 0x40000000 ? 0x40000000 : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) windows::throw_last_error();
    bytes.remove_prefix(written);
  }
}

}  // namespace

void write_file_atomically(const std::string& requested_path, std::string_view bytes) {
  const std::wstring path = write_target(windows::wide_path(requested_path));
  const std::wstring folder = parent_of(path);

  // The temporary file beside the target; CREATE_NEW skips a name left by a
  // crashed writer.
  std::wstring temp_path;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 1000 && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp_path = join(folder, L".corvane-tmp-" + unique_suffix());
    created = CreateFileW(temp_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) windows::throw_last_error();
  }
  if (created == INVALID_HANDLE_VALUE) throw windows::os_error_from_system(ERROR_FILE_EXISTS);
  handle_guard temp(created);
  try {
    write_all(temp.get(), bytes);
    if (!FlushFileBuffers(temp.get())) windows::throw_last_error();
    if (!temp.close()) windows::throw_last_error();
    DWORD old = GetFileAttributesW(path.c_str());
    if (old != INVALID_FILE_ATTRIBUTES) {
      // A read-only file is one the user may not write: refused, as a plain
      // write would be.
      if (old & FILE_ATTRIBUTE_READONLY) throw windows::os_error_from_system(ERROR_ACCESS_DENIED);
      if (old & FILE_ATTRIBUTE_DIRECTORY) throw windows::os_error_from_system(ERROR_ACCESS_DENIED);
      // ReplaceFileW keeps the old file's attributes, security and creation
      // time, as the Linux side keeps mode, owner and group.
      if (!ReplaceFileW(path.c_str(), temp_path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                        nullptr)) {
        // Some file systems cannot replace that way; a rename still leaves
        // either the old or the new content.
        if (!MoveFileExW(temp_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
          windows::throw_last_error();
      }
      // Whichever way replaced it, the file keeps its hidden, system and
      // archive marks. The content is in place already, so a failure here
      // is not a failed write.
      constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                             FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
      if (old & kept) SetFileAttributesW(path.c_str(), (GetFileAttributesW(path.c_str()) | (old & kept)) &
                                                            ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    } else if (!MoveFileExW(temp_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      windows::throw_last_error();
    }
  } catch (...) {
    temp.close();
    DeleteFileW(temp_path.c_str());
    throw;
  }
}

}  // namespace platform

namespace platform {

void remove_orphaned_temp_files_beside(const std::string& requested_path) {
  const std::wstring folder = parent_of(write_target(windows::wide_path(requested_path)));
  const std::wstring prefix(temp_file_prefix.begin(), temp_file_prefix.end());
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(join(folder, prefix + L"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    // ".corvane-tmp-PID-N": the writer's process id comes first.
    const std::wstring name = found.cFileName;
    const std::wstring rest = name.substr(prefix.size());
    const std::wstring::size_type dash = rest.find(L'-');
    if (dash == 0 || dash == std::wstring::npos ||
        rest.find_first_not_of(L"0123456789") != dash ||
        rest.find_first_not_of(L"0123456789", dash + 1) != std::wstring::npos || dash + 1 == rest.size())
      continue;
    const DWORD pid = static_cast<DWORD>(std::stoul(rest.substr(0, dash)));
    if (pid == GetCurrentProcessId()) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process != nullptr) {
      DWORD code = 0;
      const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
      CloseHandle(process);
      if (running) continue;
    } else if (GetLastError() != ERROR_INVALID_PARAMETER) {
      continue;  // a process we may not look at is taken to be running
    }
    DeleteFileW(join(folder, name).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace platform
