#pragma once
// One lock per program file: a lock file named from the program's full path,
// in the user's own runtime folder ($XDG_RUNTIME_DIR) when there is one, else
// in the temporary directory. Held until the process ends; a lock left by an
// ended instance never counts. On Windows the
// lock file lies in the temporary directory.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/os_error.h"

namespace platform {

// Thrown when another running instance holds the lock.
class lock_held_by_another : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown when the lock cannot be taken for any other reason: the file cannot
// be made or opened, or it is not a file of this user's (one that someone
// else placed where the lock goes). what() is the reason; lock_file() names
// the file.
class lock_unavailable : public os_error {
 public:
  lock_unavailable(int number, const std::string& text, std::string lock_file)
      : os_error(number, text), lock_file_(std::move(lock_file)) {}
  const std::string& lock_file() const { return lock_file_; }

 private:
  std::string lock_file_;
};

class instance_lock {
 public:
  // Throws lock_held_by_another or lock_unavailable.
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

// Where the instance of the program at `program_path` run by the user with
// id `user` (-1: the current user) keeps its lock, as the environment stands
// now. Linux only: on Windows the lock's place does not depend on the user.
std::string instance_lock_file(const std::string& program_path, long user = -1);

// The full path of the running program file (/proc/self/exe on Linux,
// GetModuleFileNameW on Windows), as UTF-8.
std::string program_file_path();

}  // namespace platform
