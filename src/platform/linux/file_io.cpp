#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os_error.h"

namespace platform {

namespace {

// "[Errno 21] Is a directory: 'build/data.txt'"
[[noreturn]] void fail(int number, const std::string& path) {
  os_error base = os_error_from_errno(number);
  throw os_error(number, std::string(base.what()) + ": '" + path + "'");
}

void check_no_nul(const std::string& path) {
  // A C string would end at the NUL and name another file.
  if (path.find('\0') != std::string::npos) fail(EINVAL, path);
}

const char* kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// Only a regular file is read: a FIFO would wait for a writer forever, and a
// device such as /dev/zero never ends. A folder keeps the system's own text.
void refuse_unless_regular(const struct stat& st, const std::string& path) {
  if (S_ISREG(st.st_mode)) return;
  if (S_ISDIR(st.st_mode)) throw os_error_from_errno(EISDIR);
  throw os_error(EINVAL, "[Errno " + std::to_string(EINVAL) + "] Not a regular file: '" + path + "' is " +
                             kind_of(st.st_mode));
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
  check_no_nul(path);
  // Looking first keeps a device from being opened at all; the look at the
  // opened file below covers an entry swapped in between. O_NONBLOCK lets
  // the open of a FIFO return instead of waiting for a writer.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) refuse_unless_regular(st, path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw os_error_from_errno(errno);
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    throw os_error_from_errno(e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    refuse_unless_regular(st, path);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      throw os_error_from_errno(e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

void write_file_bytes(const std::string& path, std::string_view bytes) {
  check_no_nul(path);
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) fail(errno, path);
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      fail(e, path);
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  if (::close(fd) != 0) fail(errno, path);
}

bool path_exists(const std::string& path) {
  struct stat st;
  return path.find('\0') == std::string::npos && ::lstat(path.c_str(), &st) == 0;
}

void make_folder(const std::string& path) {
  check_no_nul(path);
  if (::mkdir(path.c_str(), 0777) == 0) return;
  int number = errno;
  struct stat st;
  if (number == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  fail(number, path);
}

void remove_file(const std::string& path) {
  check_no_nul(path);
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) throw os_error_from_errno(errno);
  if (S_ISDIR(st.st_mode)) throw os_error_from_errno(EISDIR);
  if (::unlink(path.c_str()) != 0) throw os_error_from_errno(errno);
}

bool is_rooted_path(std::string_view path) { return path.starts_with('/'); }

}  // namespace platform
