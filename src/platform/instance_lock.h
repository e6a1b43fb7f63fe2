#pragma once
// One lock per program file: a lock file in the temporary directory whose name
// is formed from the program's full path. Held until the process ends; a lock
// left by an ended instance never counts.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace platform {

// Thrown when another running instance holds the lock.
class lock_held_by_another : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class instance_lock {
 public:
  // Throws lock_held_by_another, or os_error for any other failure.
  static instance_lock acquire(const std::string& program_path);
  instance_lock(instance_lock&& other) noexcept;
  instance_lock& operator=(instance_lock&&) = delete;
  ~instance_lock();
  const std::string& lock_file() const { return lock_file_; }

 private:
  instance_lock(std::intptr_t handle, std::string lock_file)
      : handle_(handle), lock_file_(std::move(lock_file)) {}
  std::intptr_t handle_ = -1;  // the open lock file: a descriptor, or a HANDLE on Windows
  std::string lock_file_;
};

// The full path of the running program file (/proc/self/exe on Linux,
// GetModuleFileNameW on Windows), as UTF-8.
std::string program_file_path();

}  // namespace platform
