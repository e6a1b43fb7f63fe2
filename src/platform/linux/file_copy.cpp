#include "platform/file_copy.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "platform/linux/fd_guard.h"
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
  detail::fd_guard in(::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.get() < 0) throw_errno(errno, src);
  struct stat src_st;
  if (::fstat(in.get(), &src_st) != 0) throw_errno(errno, src);
  if (!S_ISREG(src_st.st_mode)) throw std::runtime_error("'" + src + "' is not a regular file");

  // Opened without truncating: the destination may turn out to be the source
  // itself, which must come out unchanged.
  detail::fd_guard out(::open(dst.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600));
  if (out.get() < 0) throw_errno(errno, dst);
  struct stat dst_st;
  if (::fstat(out.get(), &dst_st) != 0) throw_errno(errno, dst);
  if (dst_st.st_dev == src_st.st_dev && dst_st.st_ino == src_st.st_ino) {
    throw std::runtime_error("'" + src + "' and '" + dst + "' are the same file");
  }
  if (S_ISREG(dst_st.st_mode) && dst_st.st_size > 0 && ::ftruncate(out.get(), 0) != 0) throw_errno(errno, dst);

  copy_content(in.get(), out.get(), src_st.st_size);
  if (::fchmod(out.get(), src_st.st_mode & 07777) != 0) throw_errno(errno, dst);
  if (!out.close()) throw_errno(errno, dst);
}

std::string make_folders(const std::string& path) {
  if (path.empty()) return errno_text(ENOENT, path);
  std::error_code failure;
  std::filesystem::create_directories(path, failure);
  if (!failure) return {};
  int number = failure.value();
  // A non-folder at `path` itself is "File exists", as mkdir says; the
  // library calls it "Not a directory", which is kept for a non-folder
  // further up the path.
  struct stat st;
  if (number == ENOTDIR && ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) number = EEXIST;
  return errno_text(number, path);
}

}  // namespace platform
