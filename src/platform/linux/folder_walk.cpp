#include "platform/folder_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folder_listing.h"
#include "platform/linux/fd_guard.h"

namespace platform {

struct folder_handle {
  int fd;
};

namespace {

enum class entry_kind { file, folder, ignored };

// A link is followed to learn whether it names a folder; a dangling or
// unreadable link counts as a file, as any entry whose kind cannot be learned.
entry_kind kind_of_link(int dir_fd, const char* name) {
  struct stat st;
  if (fstatat(dir_fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode)) return entry_kind::ignored;
  return entry_kind::file;
}

entry_kind kind_of(int dir_fd, const struct dirent64* entry) {
  switch (entry->d_type) {
    case DT_DIR:
      return entry_kind::folder;
    case DT_LNK:
      return kind_of_link(dir_fd, entry->d_name);
    case DT_UNKNOWN: {
      struct stat st;
      if (fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return entry_kind::file;
      if (S_ISDIR(st.st_mode)) return entry_kind::folder;
      if (S_ISLNK(st.st_mode)) return kind_of_link(dir_fd, entry->d_name);
      return entry_kind::file;
    }
    default:
      return entry_kind::file;
  }
}

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Reads the whole folder; false when it cannot be listed (or the listing broke
// off), so that the folder is skipped as a whole.
bool read_folder(int fd, std::vector<char>& buffer, detail::listing& out) {
  for (;;) {
    ssize_t got = getdents64(fd, buffer.data(), buffer.size());
    if (got == 0) return true;
    if (got < 0) return false;
    for (ssize_t pos = 0; pos < got;) {
      auto* entry = reinterpret_cast<const struct dirent64*>(buffer.data() + pos);
      pos += entry->d_reclen;
      if (is_dot_or_dot_dot(entry->d_name)) continue;
      switch (kind_of(fd, entry)) {
        case entry_kind::file:
          out.add(out.file_offsets, entry->d_name);
          break;
        case entry_kind::folder:
          out.add(out.folder_offsets, entry->d_name);
          break;
        case entry_kind::ignored:
          break;
      }
    }
  }
}

}  // namespace

void join_path_into(std::string& out, std::string_view folder, std::string_view name) {
  out.assign(folder);
  if (!folder.empty() && folder.back() != '/') out.push_back('/');
  out.append(name);
}

bool walk_folder_tree(const std::string& top, const std::function<bool(walked_folder&)>& visit) {
  if (top.empty()) return true;
  std::vector<char> buffer(64 * 1024);
  detail::listing names;
  // Where the part below the top starts in every deeper path.
  const std::size_t relative_start = top.size() + (top.back() == '/' ? 0 : 1);
  // Folders still to visit, the next one last.
  std::vector<std::string> pending{top};
  bool is_top = true;
  while (!pending.empty()) {
    std::string path = std::move(pending.back());
    pending.pop_back();
    // Below the top, a folder that was swapped for a link since it was listed
    // is not entered.
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (is_top ? 0 : O_NOFOLLOW);
    std::string_view relative = is_top ? std::string_view() : std::string_view(path).substr(relative_start);
    is_top = false;
    int fd = open(path.c_str(), flags);
    if (fd < 0) continue;
    detail::fd_guard guard(fd);
    names.clear();
    if (!read_folder(fd, buffer, names)) continue;
    names.make_views();
    folder_handle handle{fd};
    walked_folder folder{path, relative, handle, names.files, names.folders};
    if (!visit(folder)) return false;
    for (auto it = names.folders.rbegin(); it != names.folders.rend(); ++it) {
      std::string child;
      child.reserve(path.size() + 1 + it->size());
      join_path_into(child, path, *it);
      pending.push_back(std::move(child));
    }
  }
  return true;
}

std::optional<file_identity> identity_of(const std::string& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return file_identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<file_identity> entry_identity(const walked_folder& folder, std::string_view name) {
  std::string name_text(name);
  struct stat st;
  if (::fstatat(folder.handle.fd, name_text.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return file_identity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace platform
