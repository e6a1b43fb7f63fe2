#pragma once
// Runs a piece of a test as the unprivileged user "nobody": CI runs as root,
// for whom file modes mean nothing. The piece runs in a forked child that
// drops its groups, group and user before it starts; its result is the
// child's exit status.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace test_support {

struct unprivileged_user {
  uid_t uid;
  gid_t gid;
};

inline unprivileged_user nobody() {
  const passwd* entry = getpwnam("nobody");
  return entry != nullptr ? unprivileged_user{entry->pw_uid, entry->pw_gid} : unprivileged_user{65534, 65534};
}

// Returns body()'s value as the child's exit status (0..255), 126 when the
// privileges could not be dropped, -1 when the child did not exit.
inline int run_as_nobody(const std::function<int()>& body) {
  const unprivileged_user user = nobody();
  pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0 || getuid() != user.uid)
      _exit(126);
    int result = 125;
    try {
      result = body();
    } catch (...) {
    }
    _exit(result);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test_support
