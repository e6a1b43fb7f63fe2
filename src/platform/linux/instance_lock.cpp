#include "platform/instance_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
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

// The user id is part of the name because /tmp is shared between users: a
// lock file left by another user would otherwise refuse to open (the
// equivalent of a per-user temporary directory).
std::string lock_file_for(const std::string& program_path) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(path_hash(program_path)));
  std::string dir = temp_directory();
  if (!dir.ends_with('/')) dir += '/';
  return dir + "corvane-" + std::to_string(getuid()) + "-" + hex + ".lock";
}

}  // namespace

instance_lock instance_lock::acquire(const std::string& program_path) {
  std::string lock_file = lock_file_for(program_path);
  // Close-on-exec: a started book must not inherit the descriptor, or the
  // lock would outlive this instance for as long as the book runs.
  int fd = open(lock_file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) throw os_error_from_errno(errno);
  // flock belongs to the open file description, so the kernel drops it when
  // the holder ends, however it ends: a stale file never counts as held.
  int rc;
  while ((rc = flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) throw lock_held_by_another("another instance holds " + lock_file);
    throw os_error_from_errno(error);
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
