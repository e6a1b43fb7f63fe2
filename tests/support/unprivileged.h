#pragma once
// Runs a piece of a test as the unprivileged user `nobody`, so that file
// modes mean for it what they mean for a user (CI runs the tests as root).
// The piece runs in a forked child that drops its groups, group and user id
// first.
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace test_support {

struct unprivileged_user {
  uid_t uid;
  gid_t gid;
};

// None where the system has no such user (the test then says so and skips).
inline std::optional<unprivileged_user> nobody_user() {
  const passwd* pw = getpwnam("nobody");
  if (!pw || pw->pw_uid == 0) return std::nullopt;
  return unprivileged_user{pw->pw_uid, pw->pw_gid};
}

// In a forked child: true once it runs as `user` and can no longer be root.
inline bool drop_to(const unprivileged_user& user) {
  return setgroups(0, nullptr) == 0 && setgid(user.gid) == 0 && setuid(user.uid) == 0 && getuid() == user.uid &&
         setuid(0) != 0;
}

// The child's answer: its text, or "threw: " and the failure's text, or
// "child failed" when it could not drop its rights or ended otherwise.
inline std::string run_as(const unprivileged_user& user, const std::function<std::string()>& piece) {
  int out[2];
  if (pipe(out) != 0) return "child failed: pipe";
  const pid_t child = fork();
  if (child < 0) return "child failed: fork";
  if (child == 0) {
    close(out[0]);
    std::string answer;
    if (!drop_to(user)) {
      answer = "child failed: could not drop privileges";
    } else {
      try {
        answer = piece();
      } catch (const std::exception& e) {
        answer = std::string("threw: ") + e.what();
      }
    }
    const char* p = answer.data();
    std::size_t left = answer.size();
    while (left > 0) {
      const ssize_t n = write(out[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(out[1]);
  std::string answer;
  char buf[4096];
  ssize_t n;
  while ((n = read(out[0], buf, sizeof buf)) > 0) answer.append(buf, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status)) return "child failed: ended by signal " + std::to_string(WTERMSIG(status));
  return answer;
}

inline unprivileged_user nobody() { return nobody_user().value_or(unprivileged_user{65534, 65534}); }

// Returns body()'s value as the child's exit status (0..255), 126 when the
// privileges could not be dropped, -1 when the child did not exit.
inline int run_as_nobody(const std::function<int()>& body) {
  const unprivileged_user user = nobody();
  pid_t pid = fork();
  if (pid == 0) {
    if (!drop_to(user)) _exit(126);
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
