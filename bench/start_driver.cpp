// Start-up and idle memory of a program with a window, for bench/start_vs_wish.sh.
//
//   start_driver TITLE MIN_WIDTH IDLE_MS [--breakdown] PROGRAM [ARGS...]
//
// Starts PROGRAM and waits until a top-level window named TITLE, at least
// MIN_WIDTH pixels wide, is mapped, with or without a window manager (a
// managed window is mapped inside its frame, so each new top-level window is
// watched by itself). Prints the seconds from the start to then; after IDLE_MS
// more, the program's resident memory and, with --breakdown, its resident
// pages by mapping. Then ends the program. Gives up after 30 s with a message.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;
constexpr auto give_up_after = std::chrono::seconds(30);

bool is_the_window(Display* d, Window w, const std::string& title, int min_width) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.map_state != IsViewable || a.width < min_width) return false;
  char* name = nullptr;
  const bool same = XFetchName(d, w, &name) && name && title == name;
  if (name) XFree(name);
  return same;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish under us

bool still_running(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, WNOHANG) == 0;
}

// Seconds from `start` until the window is mapped; throws when the program
// ends first or the time runs out.
double wait_for_map(Display* d, pid_t pid, clock_type::time_point start, const std::string& title,
                    int min_width) {
  const int fd = ConnectionNumber(d);
  for (;;) {
    while (XPending(d) > 0) {
      XEvent e;
      XNextEvent(d, &e);
      Window candidate = None;
      if (e.type == CreateNotify && e.xcreatewindow.parent == DefaultRootWindow(d)) {
        // Followed by itself: under a window manager its MapNotify goes to
        // the frame, which we do not watch.
        XSelectInput(d, e.xcreatewindow.window, StructureNotifyMask);
        candidate = e.xcreatewindow.window;  // in case it was mapped before we asked
      } else if (e.type == MapNotify) {
        candidate = e.xmap.window;
      }
      if (candidate != None && is_the_window(d, candidate, title, min_width))
        return std::chrono::duration<double>(clock_type::now() - start).count();
    }
    if (clock_type::now() - start > give_up_after)
      throw std::runtime_error("no window \"" + title + "\" was mapped within 30 s");
    if (!still_running(pid)) throw std::runtime_error("the program ended before its window was mapped");
    pollfd p{fd, POLLIN, 0};
    ::poll(&p, 1, 20);
  }
}

long status_kib(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  return -1;
}

// Resident KiB by mapping name ("[heap]", a library, "[anon]" for nameless).
void print_breakdown(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> by_name;
  std::string line, name;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    if (std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') != std::string::npos &&
        line.find(':') > line.find(' ')) {
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode;
      fields >> range >> perms >> offset >> dev >> inode;
      std::getline(fields, name);
      name.erase(0, name.find_first_not_of(' '));
      if (name.empty()) name = "[anon]";
      const auto slash = name.rfind('/');
      if (slash != std::string::npos) name = name.substr(slash + 1);
    } else if (line.rfind("Rss:", 0) == 0) {
      by_name[name] += std::stol(line.substr(4));
    }
  }
  std::vector<std::pair<long, std::string>> sorted;
  for (const auto& [n, kib] : by_name) sorted.emplace_back(kib, n);
  std::sort(sorted.rbegin(), sorted.rend());
  std::printf("mappings=%zu\n", sorted.size());
  for (const auto& [kib, n] : sorted)
    if (kib >= 256) std::printf("  %7ld KiB  %s\n", kib, n.c_str());
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  while (std::getline(rollup, line))
    if (line.rfind("Rss:", 0) == 0 || line.rfind("Anonymous:", 0) == 0 || line.rfind("Private_", 0) == 0 ||
        line.rfind("Shared_", 0) == 0)
      std::printf("  %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: start_driver TITLE MIN_WIDTH IDLE_MS [--breakdown] PROGRAM [ARGS...]\n");
    return 2;
  }
  const std::string title = argv[1];
  const int min_width = std::stoi(argv[2]);
  const int idle_ms = std::stoi(argv[3]);
  int first = 4;
  const bool breakdown = std::strcmp(argv[first], "--breakdown") == 0;
  if (breakdown) ++first;
  if (first >= argc) return std::fprintf(stderr, "start_driver: no program given\n"), 2;

  Display* d = XOpenDisplay(nullptr);
  if (!d) return std::fprintf(stderr, "start_driver: no display\n"), 1;
  XSetErrorHandler(ignore_x_errors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);

  const auto start = clock_type::now();
  // The program's console goes nowhere: its cost is not what is measured here.
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[first], &quiet, nullptr, argv + first, environ) != 0)
    return std::fprintf(stderr, "start_driver: cannot start %s\n", argv[first]), 1;
  int rc = 0;
  try {
    const double seconds = wait_for_map(d, pid, start, title, min_width);
    std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
    std::printf("seconds=%.6f rss_kib=%ld\n", seconds, status_kib(pid, "VmRSS"));
    if (breakdown) print_breakdown(pid);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "start_driver: %s\n", e.what());
    rc = 1;
  }
  std::fflush(stdout);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  return rc;
}
