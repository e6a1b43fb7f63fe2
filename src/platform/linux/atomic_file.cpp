#include "platform/atomic_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>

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
std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  return std::to_string(getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

// Creates the temporary file beside the target. Mode 0666 lets the umask
// decide, as for any new file; a fixed-length name keeps a long target name
// writable.
int create_temp(const std::string& folder, std::string& temp_path) {
  for (int attempt = 0; attempt < 1000; ++attempt) {
    temp_path = folder + "/.corvane-tmp-" + unique_suffix();
    int fd = open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) throw os_error_from_errno(errno);
  }
  throw os_error_from_errno(EEXIST);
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

}  // namespace

void write_file_atomically(const std::string& requested_path, std::string_view bytes) {
  if (requested_path.find('\0') != std::string::npos) throw os_error_from_errno(EINVAL);
  const std::string path = write_target(requested_path);
  const std::string folder = parent_of(path);
  std::string temp_path;
  int fd = create_temp(folder, temp_path);
  try {
    // A replaced file keeps its permissions; a new one gets the umask's.
    struct stat old_file;
    if (stat(path.c_str(), &old_file) == 0 && S_ISREG(old_file.st_mode)) {
      if (fchmod(fd, old_file.st_mode & 07777) != 0) throw os_error_from_errno(errno);
    }
    write_all(fd, bytes);
    if (fsync(fd) != 0) throw os_error_from_errno(errno);
    int rc = close(fd);
    fd = -1;
    if (rc != 0) throw os_error_from_errno(errno);
    if (rename(temp_path.c_str(), path.c_str()) != 0) throw os_error_from_errno(errno);
  } catch (...) {
    if (fd >= 0) close(fd);
    unlink(temp_path.c_str());
    throw;
  }
  sync_folder(folder);
}

}  // namespace platform
