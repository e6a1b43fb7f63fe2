/*
 * Reads a file's size, nanosecond modification and change times, device and inode through stat,
 * which follows links, and throws os_error on failure.
 */
#include "platform/file_version.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/os_error.h"

namespace platform {

namespace {

std::int64_t nanoseconds(const timespec& t) {
  // Seconds scaled to nanoseconds plus the remainder: 3 s and 7 ns give 3000000007.
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

file_version file_version_of(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) throw os_error_from_errno(errno);
  file_version v;
  v.size = static_cast<std::uint64_t>(st.st_size);
  v.modified_ns = nanoseconds(st.st_mtim);
  v.changed_ns = nanoseconds(st.st_ctim);
  v.device = static_cast<std::uint64_t>(st.st_dev);
  v.file_id = static_cast<std::uint64_t>(st.st_ino);
  return v;
}

}  // namespace platform
