#include "platform/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/os_error.h"

namespace platform {

namespace {

std::string temp_directory() {
  const char* tmpdir = getenv("TMPDIR");
  return tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
}

// The user's own runtime folder, when it is one: a folder of the user's that
// nobody else may enter, so nobody else can put a file where the lock goes.
bool is_private_folder(const char* dir, uid_t user) {
  struct stat st;
  return dir != nullptr && dir[0] == '/' && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == user &&
         (st.st_mode & 077) == 0;
}

// FNV-1a: stable across runs and builds, so every instance of one program
// file computes the same name.
std::uint64_t path_hash(const std::string& text) {
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

[[noreturn]] void refuse(int number, const std::string& lock_file) {
  throw lock_unavailable(number, os_error_from_errno(number).what(), lock_file);
}

}  // namespace

// The user id is part of the name because the temporary folder is shared
// between users.
std::string instance_lock_file(const std::string& program_path, long user_id) {
  const uid_t user = user_id < 0 ? geteuid() : static_cast<uid_t>(user_id);
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(path_hash(program_path)));
  const char* runtime = getenv("XDG_RUNTIME_DIR");
  std::string dir = is_private_folder(runtime, user) ? runtime : temp_directory();
  if (!dir.ends_with('/')) dir += '/';
  return dir + "corvane-" + std::to_string(user) + "-" + hex + ".lock";
}

instance_lock instance_lock::acquire(const std::string& program_path) {
  std::string lock_file = instance_lock_file(program_path);
  // Close-on-exec: a started book must not inherit the descriptor, or the
  // lock would outlive this instance for as long as the book runs. A link or
  // a FIFO placed at the name is neither followed nor waited on.
  int fd = open(lock_file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) refuse(errno, lock_file);
  // A file that is not this user's own regular file was put there by
  // someone else, who could hold it and so keep every start out.
  struct stat st;
  if (fstat(fd, &st) != 0) {
    int error = errno;
    close(fd);
    refuse(error, lock_file);
  }
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    const bool regular = S_ISREG(st.st_mode);
    const int error = regular ? EPERM : EINVAL;
    throw lock_unavailable(error,
                           std::string(os_error_from_errno(error).what()) +
                               (regular ? ": the file belongs to user " + std::to_string(st.st_uid)
                                        : ": not a regular file"),
                           lock_file);
  }
  // flock belongs to the open file description, so the kernel drops it when
  // the holder ends, however it ends: a stale file never counts as held.
  int rc;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) throw lock_held_by_another("another instance holds " + lock_file);
    refuse(error, lock_file);
  }
  return instance_lock(fd, std::move(lock_file));
}

instance_lock::instance_lock(instance_lock&& other) noexcept
    : handle_(other.handle_), lock_file_(std::move(other.lock_file_)) {
  other.handle_ = -1;
}

instance_lock::~instance_lock() {
  // The file itself stays: removing it would let one later instance lock the
  // removed file (opened just before) while another creates and locks a new one.
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

std::string program_file_path() {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) throw os_error_from_errno(errno);
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      return buffer;
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
