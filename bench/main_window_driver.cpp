// Measurements for bench/main_window_bench.sh.
//
//   main_window_driver map TITLE WIDTH IDLE_MS PROGRAM [ARGS...]
//     starts PROGRAM and waits until a top-level window named TITLE and at
//     least WIDTH pixels wide is mapped; prints the seconds from the start to
//     then, and the program's resident memory after IDLE_MS more; then ends it.
//   main_window_driver redraw IMAGE RUNS
//     builds the main window in the working directory (which holds "assets"),
//     shows IMAGE as the wallpaper and times RUNS forced redraws at the
//     canvas size; prints the median and every run.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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

#include "common/paths.h"
#include "corvane.h"
#include "tk/call.h"
#include "tk/event_loop.h"

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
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
  if (!XGetWindowAttributes(d, w, &a) || a.width < min_width) return false;
  char* name = nullptr;
  bool same = XFetchName(d, w, &name) && name && title == name;
  if (name) XFree(name);
  return same;
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // windows may vanish under us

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
  while (mapped < 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && is_the_window(d, e.xmap.window, title, min_width)) mapped = seconds_since(start);
    if (seconds_since(start) > 30) break;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
  const long rss = resident_kib(pid);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(d);
  if (mapped < 0) throw std::runtime_error("the window never came");
  std::printf("seconds=%.6f rss_kib=%ld\n", mapped, rss);
  return 0;
}

int redraw_mode(char** argv) {
  const std::string image = argv[2];
  const int runs = std::stoi(argv[3]);
  root_dir = std::filesystem::current_path().string();
  config = join_path(root_dir, "config.ini");
  corvane program(startup_options{{}, false});
  program.build_main_window();
  // Let the window come up at its size, and the first redraws pass.
  const auto until = clock_type::now() + std::chrono::seconds(10);
  while (tk::call({"winfo", "width", program.main_label}) != "1280" && clock_type::now() < until)
    tk::process_pending_events();
  tk::call({"update"});
  program.main_label_background_path = image;
  program.resize_main_label(true);  // warm: the library's first use loads its coders

  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    const auto start = clock_type::now();
    program.resize_main_label(true);
    times.push_back(seconds_since(start));
  }
  std::vector<double> sorted = times;
  std::sort(sorted.begin(), sorted.end());
  std::printf("seconds=%.6f size=%sx%s runs=", sorted[sorted.size() / 2],
              tk::call({"winfo", "width", program.main_label}).c_str(),
              tk::call({"winfo", "height", program.main_label}).c_str());
  for (double t : times) std::printf("%.4f,", t);
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "map" && argc > 5) return map_mode(argv);
    if (mode == "redraw" && argc == 4) return redraw_mode(argv);
    std::fprintf(stderr, "usage: %s map TITLE WIDTH IDLE_MS PROGRAM [ARGS...] | redraw IMAGE RUNS\n", argv[0]);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "main_window_driver: %s\n", e.what());
    return 1;
  }
}
