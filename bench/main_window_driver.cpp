// Measurements for bench/main_window_bench.sh.
//
//   main_window_driver map TITLE WIDTH IDLE_MS PROGRAM [ARGS...]
//     starts PROGRAM and waits until a window named TITLE and at least WIDTH
//     pixels wide is mapped (a top-level window, or one inside a window
//     manager's frame); prints the seconds from the start to then, and the
//     program's resident memory after IDLE_MS more; then ends it.
//   main_window_driver redraw IMAGE RUNS [WIDTHxHEIGHT]
//     builds the main window in the working directory (which holds "assets"),
//     sizes its background area to WIDTHxHEIGHT (1280x750 when not given),
//     shows IMAGE as the wallpaper and times RUNS forced redraws: the first
//     draw of the file (decoded each run) and the redraw of an unchanged
//     file; prints the medians and every run.
// Every wait has a deadline; a mode that cannot finish says why and exits 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "common/paths.h"
#include "corvane.h"
#include "tk/call.h"
#include "tk/event_loop.h"
#include "window/picture_cache.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

std::string fmt_seconds(const std::string& text, double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.0f s", seconds);
  return text + buf;
}

long resident_kib(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

bool is_the_window(Display* d, Window w, const std::string& title, int min_width) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a) || a.width < min_width || a.map_state != IsViewable) return false;
  char* name = nullptr;
  bool same = XFetchName(d, w, &name) && name && title == name;
  if (name) XFree(name);
  return same;
}

// The window itself, or (under a window manager) a window inside the frame
// that was mapped: the frame is mapped after the program's window in it.
bool holds_the_window(Display* d, Window w, const std::string& title, int min_width, int depth = 0) {
  if (is_the_window(d, w, title, min_width)) return true;
  if (depth == 2) return false;
  Window root = 0, parent = 0, *kids = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(d, w, &root, &parent, &kids, &count)) return false;
  bool found = false;
  for (unsigned int i = 0; i < count && !found; ++i) found = holds_the_window(d, kids[i], title, min_width, depth + 1);
  if (kids) XFree(kids);
  return found;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish under us

constexpr double map_deadline_s = 30;

int map_mode(char** argv) {
  const std::string title = argv[2];
  const int min_width = std::stoi(argv[3]);
  const int idle_ms = std::stoi(argv[4]);
  Display* d = XOpenDisplay(nullptr);
  if (!d) throw std::runtime_error("no display");
  XSetErrorHandler(ignore_x_errors);
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);

  const auto start = clock_type::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[5], nullptr, nullptr, argv + 5, environ) != 0)
    throw std::runtime_error(std::string("cannot start ") + argv[5]);
  double mapped = -1;
  // Waits for events with a timeout, so the deadline holds even when no
  // event comes at all.
  while (mapped < 0 && seconds_since(start) < map_deadline_s) {
    while (mapped < 0 && XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == MapNotify && holds_the_window(d, e.xmap.window, title, min_width)) mapped = seconds_since(start);
    }
    if (mapped >= 0) break;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, 50);
  }
  int status = 0;
  const bool exited_early = mapped < 0 && waitpid(pid, &status, WNOHANG) == pid;
  if (mapped >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  const long rss = resident_kib(pid);
  if (!exited_early) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  XCloseDisplay(d);
  if (exited_early)
    throw std::runtime_error(std::string(argv[5]) + " ended before its window \"" + title + "\" was mapped");
  if (mapped < 0)
    throw std::runtime_error(fmt_seconds("no window \"" + title + "\" at least " + std::to_string(min_width) +
                                         " pixels wide was mapped within ", map_deadline_s));
  std::printf("seconds=%.6f rss_kib=%ld\n", mapped, rss);
  return 0;
}

int redraw_mode(int argc, char** argv) {
  const std::string image = argv[2];
  const int runs = std::stoi(argv[3]);
  int width = 1280, height = 750;
  if (argc > 4 && std::sscanf(argv[4], "%dx%d", &width, &height) != 2)
    throw std::runtime_error(std::string("not a size: ") + argv[4]);
  root_dir = std::filesystem::current_path().string();
  config = join_path(root_dir, "config.ini");
  corvane program(startup_options{{}, false});
  program.build_main_window();
  // The tool bar's row is 50 pixels high.
  tk::call({"wm", "geometry", program.window,
            std::to_string(width) + "x" + std::to_string(height + 50) + "+0+0"});
  auto size = [&] {
    return tk::call({"winfo", "width", program.main_label}) + "x" + tk::call({"winfo", "height", program.main_label});
  };
  const std::string wanted = std::to_string(width) + "x" + std::to_string(height);
  const auto until = clock_type::now() + std::chrono::seconds(10);
  while (size() != wanted && clock_type::now() < until) {
    tk::process_pending_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  tk::call({"update"});
  if (size() != wanted)
    throw std::runtime_error("the background area is " + size() + ", not " + wanted +
                             " (is the screen large enough?)");
  program.main_label_background_path = image;
  program.resize_main_label(true);  // warm: the library's first use loads its coders

  std::vector<double> first, again;
  for (int i = 0; i < runs; ++i) {
    wallpaper_cache().clear();
    auto start = clock_type::now();
    program.resize_main_label(true);
    first.push_back(seconds_since(start));
    start = clock_type::now();
    program.resize_main_label(true);
    again.push_back(seconds_since(start));
  }
  std::printf("first=%.6f again=%.6f size=%s runs=", bench::median(first), bench::median(again), size().c_str());
  for (size_t i = 0; i < first.size(); ++i) std::printf("%.4f/%.4f,", first[i], again[i]);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "map" && argc > 5) return map_mode(argv);
    if (mode == "redraw" && (argc == 4 || argc == 5)) return redraw_mode(argc, argv);
    std::fprintf(stderr, "usage: %s map TITLE WIDTH IDLE_MS PROGRAM [ARGS...] | redraw IMAGE RUNS [WIDTHxHEIGHT]\n",
                 argv[0]);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "main_window_driver: %s\n", e.what());
    return 1;
  }
}
