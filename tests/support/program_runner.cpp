/*
 * Starts and watches child processes for tests that drive whole programs. running_program forks
 * once, sends the child's output to files in its folder, and keeps the exit status after the first
 * successful waitpid, because a reaped pid cannot be waited for again. running and terminate are
 * built on wait_exit. run_and_read captures a command's standard output through a pipe;
 * find_windows and wait_for_window parse xwininfo's window tree with it.
 */
#include "support/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/temp_dir.h"

running_program::running_program(const std::string& folder, const std::vector<std::string>& argv)
    : folder_(folder) {
  std::string out = folder + "/corvane.out", err = folder + "/corvane.err";
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // In the child, exit 126 means chdir failed and 127 means execv failed. execv does no PATH
    // search, so argv[0] must be a path.
    if (chdir(folder.c_str()) != 0) _exit(126);
    int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
}

running_program::~running_program() {
  if (running()) terminate();
}

std::optional<int> running_program::wait_exit(std::chrono::milliseconds deadline) {
  if (status_) return status_;
  auto end = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    int st = 0;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
      // Death by signal is reported as 128 plus the signal, so SIGTERM (15) gives 143.
      status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
      return status_;
    }
    // A zero deadline makes exactly one non-blocking check.
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool running_program::running() {
  if (status_) return false;
  return !wait_exit(std::chrono::milliseconds(0)).has_value();
}

void running_program::terminate() {
  if (!running()) return;
  kill(pid_, SIGTERM);
  // The child gets five seconds to end after SIGTERM before SIGKILL is sent.
  if (!wait_exit(std::chrono::seconds(5))) {
    kill(pid_, SIGKILL);
    wait_exit(std::chrono::seconds(5));
  }
}

std::string running_program::output() const { return read_bytes(folder_ + "/corvane.out"); }
std::string running_program::errors() const { return read_bytes(folder_ + "/corvane.err"); }

std::string run_and_read(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    // Standard error goes to /dev/null, so only standard output reaches the pipe.
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int st;
  waitpid(pid, &st, 0);
  return out;
}

std::vector<std::string> find_windows(const std::string& title, bool only_visible) {
  // xdotool matches WM_NAME only, which Tk writes lossily for non-Latin
  // titles; xwininfo shows the UTF-8 name.
  std::istringstream in(run_and_read({"xwininfo", "-root", "-tree"}));
  // A tree line holds the hex id, one space, and then the quoted name followed by a colon; the
  // comparison starts right after that space.
  const std::string quoted = "\"" + title + "\":";
  std::vector<std::string> ids;
  for (std::string line; std::getline(in, line);) {
    auto start = line.find("0x");
    if (start == std::string::npos) continue;
    auto space = line.find(' ', start);
    if (space == std::string::npos || line.compare(space + 1, quoted.size(), quoted) != 0) continue;
    // Only the toolkit's windows: the tray icon's GTK windows carry the
    // program's name too, with the class "Corvane".
    if (line.find("\"Corvane\")") != std::string::npos) continue;
    std::string id = line.substr(start, space - start);
    if (only_visible &&
        run_and_read({"xwininfo", "-id", id}).find("Map State: IsViewable") == std::string::npos)
      continue;
    // Ids are returned in decimal: "0x2c00007" becomes "46137351".
    ids.push_back(std::to_string(std::stoul(id, nullptr, 16)));
  }
  return ids;
}

bool wait_for_window(const std::string& title, std::chrono::milliseconds deadline, bool only_visible) {
  auto end = std::chrono::steady_clock::now() + deadline;
  // Polls every 100 ms. Each round runs xwininfo, plus one more call per match when only_visible
  // is set.
  while (std::chrono::steady_clock::now() < end) {
    if (!find_windows(title, only_visible).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}
