#include "platform/linux/spawn_detached.h"

#include <errno.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

#include "common/detached_thread.h"
#include "platform/linux/own_environment.h"
#include "platform/os_error.h"

namespace platform::detail {

namespace {

// Owns a posix_spawnattr_t that starts the child with an empty signal mask
// and every signal at its default action: the launcher's own mask and its
// ignored signals (SIGPIPE, say) are none of the started program's business.
class spawn_attributes {
 public:
  spawn_attributes() {
    if (int rc = posix_spawnattr_init(&attr_); rc != 0) throw os_error_from_errno(rc);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    int rc = posix_spawnattr_setsigmask(&attr_, &none);
    if (rc == 0) rc = posix_spawnattr_setsigdefault(&attr_, &all);
    if (rc == 0) rc = posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    if (rc != 0) {
      posix_spawnattr_destroy(&attr_);
      throw os_error_from_errno(rc);
    }
  }
  ~spawn_attributes() { posix_spawnattr_destroy(&attr_); }
  spawn_attributes(const spawn_attributes&) = delete;
  spawn_attributes& operator=(const spawn_attributes&) = delete;
  const posix_spawnattr_t* get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_;
};

void reap_in_background(pid_t pid) {
  try {
    start_detached_thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    });
  } catch (const std::system_error&) {
    // The program has started; failing to make a thread only leaves a zombie
    // until the launcher ends, which is no reason to report the start as failed.
  }
}

}  // namespace

void spawn_detached(const std::vector<std::string>& argv, bool search_path) {
  if (argv.empty()) throw os_error_from_errno(EINVAL);
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& argument : argv) {
    // A C string would silently end at the NUL and start another file.
    if (argument.find('\0') != std::string::npos) throw os_error_from_errno(EINVAL);
    pointers.push_back(const_cast<char*>(argument.c_str()));
  }
  pointers.push_back(nullptr);

  spawn_attributes attributes;
  std::vector<char*> environment = environment_for_children();
  pid_t pid = -1;
  // glibc reports a failed exec (ENOENT, EACCES, ENOEXEC ...) as the return
  // value, and its posix_spawn never falls back to running the file with a shell.
  int rc = search_path ? posix_spawnp(&pid, pointers[0], nullptr, attributes.get(), pointers.data(), environment.data())
                       : posix_spawn(&pid, pointers[0], nullptr, attributes.get(), pointers.data(), environment.data());
  if (rc != 0) throw os_error_from_errno(rc);
  reap_in_background(pid);
}

}  // namespace platform::detail
