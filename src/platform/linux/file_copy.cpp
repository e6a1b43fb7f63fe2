#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "platform/os_error.h"

namespace platform {

namespace {

// "[Errno N] message: 'path'".
std::string errno_text(int number, const std::string& path) {
  std::string text = os_error_from_errno(number).what();
  text += ": '";
  text += path;
  text += "'";
  return text;
}

class fd_holder {
 public:
  explicit fd_holder(int fd) : fd_(fd) {}
  ~fd_holder() {
    if (fd_ >= 0) ::close(fd_);
  }
  fd_holder(const fd_holder&) = delete;
  fd_holder& operator=(const fd_holder&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

[[noreturn]] void throw_errno(int number, const std::string& path) {
  throw os_error(number, errno_text(number, path));
}

[[noreturn]] void throw_errno(int number) { throw os_error_from_errno(number); }

// Errors that mean "this kind of offload does not work for these two files".
bool offload_unsupported(int number) {
  return number == EXDEV || number == ENOSYS || number == EINVAL || number == EOPNOTSUPP || number == EBADF ||
         number == EPERM || number == ETXTBSY;
}

void copy_by_read_write(int in, int out) {
  static constexpr std::size_t chunk = 256 * 1024;
  std::string buffer(chunk, '\0');
  for (;;) {
    ssize_t got = ::read(in, buffer.data(), chunk);
    if (got == 0) return;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw_errno(errno);
    }
    for (ssize_t put = 0; put < got;) {
      ssize_t n = ::write(out, buffer.data() + put, static_cast<std::size_t>(got - put));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw_errno(errno);
      }
      put += n;
    }
  }
}

// Moves bytes with one kernel call until `size` is reached; returns false
// when the call is not supported for this pair of files.
template <class Step>
bool transfer_with(Step step, off_t size, off_t& done) {
  while (done < size) {
    ssize_t n = step(static_cast<std::size_t>(size - done));
    if (n > 0) {
      done += n;
    } else if (n == 0) {
      break;
    } else if (errno == EINTR) {
      continue;
    } else if (offload_unsupported(errno)) {
      return false;
    } else {
      throw_errno(errno);
    }
  }
  return true;
}

// Copies `size` bytes through the kernel (copy_file_range, else sendfile), then
// whatever read() still finds: a file whose size said nothing (size 0, such as
// some kernel-made files) or that grew meanwhile is copied whole all the same.
void copy_content(int in, int out, off_t size) {
  off_t done = 0;
  bool offloaded = transfer_with(
      [&](std::size_t n) { return ::copy_file_range(in, nullptr, out, nullptr, n, 0); }, size, done);
  if (!offloaded)
    offloaded = transfer_with([&](std::size_t n) { return ::sendfile(out, in, nullptr, n); }, size, done);
  if (offloaded && done >= size && size > 0) return;
  copy_by_read_write(in, out);
}

}  // namespace

void copy_file_with_mode(const std::string& src, const std::string& dst) {
  // O_NONBLOCK keeps a named pipe in either place from stalling the copy.
  fd_holder in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) throw_errno(errno, src);
  struct stat src_st;
  if (::fstat(in.get(), &src_st) != 0) throw_errno(errno, src);
  if (!S_ISREG(src_st.st_mode)) throw std::runtime_error("'" + src + "' is not a regular file");

  // Opened without truncating: the destination may turn out to be the source
  // itself, which must come out unchanged.
  fd_holder out(::open(dst.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600));
  if (out.get() < 0) throw_errno(errno, dst);
  struct stat dst_st;
  if (::fstat(out.get(), &dst_st) != 0) throw_errno(errno, dst);
  if (dst_st.st_dev == src_st.st_dev && dst_st.st_ino == src_st.st_ino) {
    throw std::runtime_error("'" + src + "' and '" + dst + "' are the same file");
  }
  if (S_ISREG(dst_st.st_mode) && dst_st.st_size > 0 && ::ftruncate(out.get(), 0) != 0) throw_errno(errno, dst);

  copy_content(in.get(), out.get(), src_st.st_size);
  if (::fchmod(out.get(), src_st.st_mode & 07777) != 0) throw_errno(errno, dst);
  if (::close(out.release()) != 0) throw_errno(errno, dst);
}

namespace {

int make_folders_errno(const std::string& path) {
  if (path.empty()) return ENOENT;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  int number = errno;
  if (number == EEXIST) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : EEXIST;
  }
  if (number != ENOENT) return number;
  std::size_t end = path.find_last_not_of('/');
  std::size_t cut = end == std::string::npos ? std::string::npos : path.rfind('/', end);
  if (cut == std::string::npos || cut == 0) return number;
  std::size_t parent_end = path.find_last_not_of('/', cut);
  if (parent_end == std::string::npos) return number;
  if (int parent = make_folders_errno(path.substr(0, parent_end + 1)); parent != 0) return parent;
  if (::mkdir(path.c_str(), 0777) == 0) return 0;
  number = errno;
  if (number == EEXIST) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : EEXIST;
  }
  return number;
}

}  // namespace

std::string make_folders(const std::string& path) {
  int number = make_folders_errno(path);
  return number == 0 ? std::string() : errno_text(number, path);
}

}  // namespace platform
