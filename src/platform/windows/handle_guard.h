#pragma once
// Closes a file handle when it goes out of scope, so every early failure
// still lets go of the file.
#include <windows.h>

namespace platform::windows {

class handle_guard {
 public:
  explicit handle_guard(HANDLE handle) : handle_(handle) {}
  ~handle_guard() { close(); }
  handle_guard(const handle_guard&) = delete;
  handle_guard& operator=(const handle_guard&) = delete;
  HANDLE get() const { return handle_; }
  HANDLE release() {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h;
  }
  // False when the system reports a failure on closing (a write it could
  // not finish, say).
  bool close() {
    if (handle_ == INVALID_HANDLE_VALUE) return true;
    const BOOL ok = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return ok != 0;
  }

 private:
  HANDLE handle_;
};

}  // namespace platform::windows
