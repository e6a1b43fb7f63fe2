#pragma once
// Closes a file descriptor when it goes out of scope, so every early failure
// still lets go of the file.
#include <unistd.h>

namespace platform::detail {

class fd_guard {
 public:
  explicit fd_guard(int fd = -1) : fd_(fd) {}
  ~fd_guard() { close(); }
  fd_guard(const fd_guard&) = delete;
  fd_guard& operator=(const fd_guard&) = delete;
  int get() const { return fd_; }
  // Closes what it held and takes `fd`.
  void reset(int fd) {
    close();
    fd_ = fd;
  }
  // False when the system reports a failure on closing (a write it could not
  // finish, say); errno then tells why.
  bool close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

}  // namespace platform::detail
