/*
 * Walks a folder tree on Windows depth-first, handing each listable folder's files and subfolders
 * to a visitor. It also reads the volume and file index that identify a path or a listed entry.
 * walk_folder_tree keeps a stack of pending folders, lists each one into a reused detail::listing,
 * and pushes children in reverse so they come off in listing order. folder_handle carries the
 * current folder's wide path so that entry_identity can open entries without converting the folder
 * again; it points into a walk-local value and is valid only during the visit call.
 */
#include "platform/folder_walk.h"

#include <windows.h>

#include <string>

#include "platform/folder_listing.h"
#include "platform/windows/wide_text.h"

namespace platform {

struct folder_handle {
  const std::wstring* wide_path;  // the folder's path as the API takes it
};

namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_dot_or_dot_dot(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

class find_guard {
 public:
  explicit find_guard(HANDLE handle) : handle_(handle) {}
  ~find_guard() {
    if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
  }
  find_guard(const find_guard&) = delete;
  find_guard& operator=(const find_guard&) = delete;

 private:
  HANDLE handle_;
};

std::wstring wide_join(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') return folder + L'\\' + name;
  return folder + name;
}

// Reads the whole folder in the file system's order (on NTFS by name,
// whatever the case); false when it cannot be listed.
bool read_folder(const std::wstring& folder, detail::listing& out) {
  WIN32_FIND_DATAW entry;
  HANDLE find = FindFirstFileExW(wide_join(folder, L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                 nullptr, FIND_FIRST_EX_LARGE_FETCH);
  // FindFirstFileExW reporting no match counts as an empty folder, still listed; any other failure
  // makes the folder unlistable.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  find_guard guard(find);
  do {
    if (is_dot_or_dot_dot(entry.cFileName)) continue;
    const bool folder_kind = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
    const bool link = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
    // A link or junction to a folder is neither entered nor a file.
    if (folder_kind && link) continue;
    out.add(folder_kind ? out.folder_offsets : out.file_offsets, windows::to_utf8(entry.cFileName));
  } while (FindNextFileW(find, &entry));
  // The loop must end by running out of entries; any other error counts the folder as unlistable.
  return GetLastError() == ERROR_NO_MORE_FILES;
}

std::optional<file_identity> identity_by_handle(const std::wstring& path, DWORD flags) {
  // Access 0 asks only for metadata, and backup semantics lets folders open too.
  HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  BOOL ok = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  return file_identity{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

void join_path_into(std::string& out, std::string_view folder, std::string_view name) {
  out.assign(folder);
  if (!folder.empty() && !is_separator(folder.back())) out.push_back('\\');
  out.append(name);
}

bool walk_folder_tree(const std::string& top, const std::function<bool(walked_folder&)>& visit) {
  if (top.empty()) return true;
  std::wstring wide_top;
  try {
    wide_top = windows::wide_path(top);
  } catch (const os_error&) {
    return true;  // a path the system cannot take is a folder that cannot be listed
  }
  detail::listing names;
  // Offset of a child's path below top: top "C:\data" gives 8, so "C:\data\sub" yields "sub"; top
  // "C:\" gives 3.
  const std::size_t relative_start = top.size() + (is_separator(top.back()) ? 0 : 1);
  struct pending_folder {
    std::string path;
    std::wstring wide;
  };
  std::vector<pending_folder> pending{{top, wide_top}};
  bool is_top = true;
  while (!pending.empty()) {
    pending_folder current = std::move(pending.back());
    pending.pop_back();
    std::string_view relative = is_top ? std::string_view() : std::string_view(current.path).substr(relative_start);
    is_top = false;
    names.clear();
    // A folder that cannot be listed is skipped without a visit, and nothing below it is walked.
    if (!read_folder(current.wide, names)) continue;
    names.make_views();
    folder_handle handle{&current.wide};
    walked_folder folder{current.path, relative, handle, names.files, names.folders};
    // A false from visit ends the whole walk at once.
    if (!visit(folder)) return false;
    // Children are built here, before names is cleared for the next folder; the reversed pushes
    // let the first-listed child be popped first.
    for (auto it = names.folders.rbegin(); it != names.folders.rend(); ++it) {
      pending_folder child;
      join_path_into(child.path, current.path, *it);
      child.wide = wide_join(current.wide, windows::to_wide(*it));
      pending.push_back(std::move(child));
    }
  }
  return true;
}

std::optional<file_identity> identity_of(const std::string& path) {
  if (path.empty()) return std::nullopt;
  try {
    return identity_by_handle(windows::wide_path(path), 0);
  } catch (const os_error&) {
    return std::nullopt;
  }
}

std::optional<file_identity> entry_identity(const walked_folder& folder, std::string_view name) {
  // FILE_FLAG_OPEN_REPARSE_POINT gives a link's own identity, unlike identity_of, which follows
  // the link to its target.
  return identity_by_handle(wide_join(*folder.handle.wide_path, windows::to_wide(name)), FILE_FLAG_OPEN_REPARSE_POINT);
}

}  // namespace platform
