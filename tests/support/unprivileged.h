#pragma once
// Runs a piece of a test as the unprivileged user `nobody`, so that file
// modes mean for it what they mean for a user (CI runs the tests as root).
// The piece runs in a forked child that drops its groups, group and user id
// first; what it returns (or the text of what it threw) comes back here.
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
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0 || getuid() == 0) {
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

}  // namespace test_support
