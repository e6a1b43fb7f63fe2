#include "books/config_file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/os_error.h"

namespace books {

namespace {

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
  if (S_ISDIR(st.st_mode)) throw platform::os_error_from_errno(EISDIR);
  throw platform::os_error(EINVAL, "[Errno " + std::to_string(EINVAL) + "] Not a regular file: '" + path +
                                       "' is " + kind_of(st.st_mode));
}

}  // namespace

std::string read_file_bytes(const std::string& path) {
  // Looking first keeps a device from being opened at all; the look at the
  // opened file below covers an entry swapped in between. O_NONBLOCK lets
  // the open of a FIFO return instead of waiting for a writer.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) refuse_unless_regular(st, path);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw platform::os_error_from_errno(errno);
  if (::fstat(fd, &st) != 0) {
    int e = errno;
    ::close(fd);
    throw platform::os_error_from_errno(e);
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
      throw platform::os_error_from_errno(e);
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace books
