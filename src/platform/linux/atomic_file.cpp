#include "platform/atomic_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/linux/fd_guard.h"
#include "platform/os_error.h"

namespace platform {

namespace {

std::string parent_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The process id and a counter make the name unique among running writers;
// a name left by a crashed writer is skipped by the O_EXCL open.
std::string temp_name(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/" + std::string(temp_file_prefix) + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

// Removes the temporary files of writers that no longer run, once per folder
// and process. A process id that runs again (or one we may not signal) keeps
// its file: only what is surely orphaned goes.
void remove_orphaned_temp_files(const std::string& folder) {
  static std::mutex lock;
  static std::set<std::string> done;
  std::lock_guard<std::mutex> g(lock);
  if (done.count(folder)) return;
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  done.insert(folder);
  while (dirent* entry = readdir(d)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(temp_file_prefix)) continue;
    const std::string_view rest = name.substr(temp_file_prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos) continue;
    const std::string pid_text(rest.substr(0, dash));
    if (pid_text.find_first_not_of("0123456789") != std::string::npos || pid_text.size() > 9) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(pid_text));
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    unlinkat(dirfd(d), entry->d_name, 0);
  }
  closedir(d);
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw os_error_from_errno(errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
}

void sync_folder(const std::string& folder) {
  // Makes the rename itself durable. The replacement has already happened,
  // so a failure here is not reported as a failed write.
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A link is written through, as a plain write would: renaming over the link
// itself would leave the file it points to unchanged and the link replaced by
// a detached copy. A dangling link is left to be replaced.
std::string write_target(const std::string& path) {
  struct stat link;
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

// Writes over the file itself: its inode, links, owner, group and mode stay.
// The room for a longer text is taken first, so a full disk fails before a
// byte of the old text is changed.
void write_in_place(const std::string& path, std::string_view bytes) {
  detail::fd_guard f(open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW));
  if (f.get() < 0) throw os_error_from_errno(errno);
  struct stat st;
  if (fstat(f.get(), &st) != 0) throw os_error_from_errno(errno);
  if (static_cast<off_t>(bytes.size()) > st.st_size) {
    int rc = posix_fallocate(f.get(), 0, static_cast<off_t>(bytes.size()));
    if (rc != 0 && rc != EOPNOTSUPP && rc != EINVAL) throw os_error_from_errno(rc);
  }
  write_all(f.get(), bytes);
  if (ftruncate(f.get(), static_cast<off_t>(bytes.size())) != 0) throw os_error_from_errno(errno);
  if (fsync(f.get()) != 0) throw os_error_from_errno(errno);
  if (!f.close()) throw os_error_from_errno(errno);
}

// Gives the new file the old one's owner, group and mode. False when the
// owner or group cannot be given (not ours to give): the caller then writes
// in place.
bool take_over_identity(int fd, const struct stat* old_file) {
  if (!old_file) return true;  // a new file: our owner, the umask's mode
  struct stat mine;
  if (fstat(fd, &mine) != 0) throw os_error_from_errno(errno);
  if (mine.st_uid != old_file->st_uid || mine.st_gid != old_file->st_gid) {
    if (fchown(fd, old_file->st_uid, old_file->st_gid) != 0) {
      if (errno == EPERM || errno == EINVAL) return false;
      throw os_error_from_errno(errno);
    }
  }
  // After the owner: a change of owner clears the set-id bits.
  if (fchmod(fd, old_file->st_mode & 07777) != 0) throw os_error_from_errno(errno);
  return true;
}

std::atomic<bool> unnamed_allowed{true};

// An unnamed file in `folder`, or -1 where the file system has none.
int open_unnamed(const std::string& folder) {
  if (!unnamed_allowed) return -1;
  int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd >= 0) return fd;
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return -1;
  throw os_error_from_errno(errno);
}

// Gives the unnamed file a temporary name; false where it cannot be linked.
bool link_unnamed(int fd, const std::string& temp_path) {
  const std::string proc_path = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, proc_path.c_str(), AT_FDCWD, temp_path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) throw os_error_from_errno(errno);
  return linkat(fd, "", AT_FDCWD, temp_path.c_str(), AT_EMPTY_PATH) == 0;
}

int create_named(std::string& temp_path, const std::string& folder) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temp_path = temp_name(folder);
    int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) throw os_error_from_errno(errno);
  }
  throw os_error_from_errno(EEXIST);
}

enum class outcome { replaced, keep_in_place };

// The temporary file, filled and flushed, then renamed over `path`. The file
// stays unnamed until just before the rename where the file system allows it,
// so a writer killed while writing leaves nothing behind.
outcome replace_by_rename(const std::string& path, const std::string& folder, const struct stat* old_file,
                          std::string_view bytes) {
  std::string temp_path;
  detail::fd_guard f(open_unnamed(folder));
  const bool unnamed = f.get() >= 0;
  if (!unnamed) f.reset(create_named(temp_path, folder));
  try {
    if (!take_over_identity(f.get(), old_file)) {
      if (!unnamed) unlink(temp_path.c_str());
      return outcome::keep_in_place;
    }
    write_all(f.get(), bytes);
    if (fsync(f.get()) != 0) throw os_error_from_errno(errno);
    if (unnamed) {
      for (int attempt = 0;; ++attempt) {
        temp_path = temp_name(folder);
        try {
          if (link_unnamed(f.get(), temp_path)) break;
        } catch (const os_error& e) {
          if (e.number() == EEXIST && attempt < 1000) continue;
          temp_path.clear();
          throw;
        }
        // No way to name it here: write the text again into a named file.
        temp_path.clear();
        f.close();
        f.reset(create_named(temp_path, folder));
        if (!take_over_identity(f.get(), old_file)) {
          unlink(temp_path.c_str());
          return outcome::keep_in_place;
        }
        write_all(f.get(), bytes);
        if (fsync(f.get()) != 0) throw os_error_from_errno(errno);
        break;
      }
    }
    if (!f.close()) throw os_error_from_errno(errno);
    if (rename(temp_path.c_str(), path.c_str()) != 0) throw os_error_from_errno(errno);
  } catch (...) {
    if (!temp_path.empty()) unlink(temp_path.c_str());
    throw;
  }
  return outcome::replaced;
}

}  // namespace

void use_unnamed_temp_files_for_tests(bool use) { unnamed_allowed = use; }

void remove_orphaned_temp_files_beside(const std::string& path) {
  remove_orphaned_temp_files(parent_of(write_target(path)));
}

void write_file_atomically(const std::string& requested_path, std::string_view bytes) {
  if (requested_path.find('\0') != std::string::npos) throw os_error_from_errno(EINVAL);
  const std::string path = write_target(requested_path);
  const std::string folder = parent_of(path);
  remove_orphaned_temp_files(folder);

  struct stat old_file;
  const bool exists = stat(path.c_str(), &old_file) == 0;
  if (!exists && errno != ENOENT) throw os_error_from_errno(errno);
  const bool regular = exists && S_ISREG(old_file.st_mode);
  if (regular) {
    // A file the user may not write is not replaced behind its back.
    if (faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) throw os_error_from_errno(errno);
    const bool folder_writable = faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
    if (!folder_writable || old_file.st_nlink > 1) {
      write_in_place(path, bytes);
      return;
    }
  }
  if (replace_by_rename(path, folder, regular ? &old_file : nullptr, bytes) == outcome::keep_in_place) {
    write_in_place(path, bytes);
    return;
  }
  sync_folder(folder);
}

}  // namespace platform
