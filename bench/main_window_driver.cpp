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
//   main_window_driver drag IMAGE [SIZES]
//     builds the main window as above with IMAGE as its wallpaper and drags
//     it through SIZES sizes (20 when not given) from 1280x750 to 2400x1300:
//     first redrawing each size at once on the UI thread (the reference),
//     then at a drag's pace through the program's own redraw until the last
//     size shows; prints the longest time one event held the UI thread, the
//     sum, and the resamples, for both.
// Every wait has a deadline; a mode that cannot finish says why and exits 1.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tcl.h>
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
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "common/paths.h"
#include "corvane.h"
#include "tk/call.h"
#include "tk/event_loop.h"
#include "tk/photo.h"
#include "window/picture_cache.h"
#include "window/wallpaper_redraw.h"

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

std::string canvas_size(const corvane& program) {
  return tk::call({"winfo", "width", program.main_label}) + "x" + tk::call({"winfo", "height", program.main_label});
}

// Sizes the main window so that its background area is width x height, and
// waits (with a deadline) until it is.
void size_background(corvane& program, int width, int height) {
  // The tool bar's row is 50 pixels high.
  tk::call({"wm", "geometry", program.window,
            std::to_string(width) + "x" + std::to_string(height + 50) + "+0+0"});
  const std::string wanted = std::to_string(width) + "x" + std::to_string(height);
  const auto until = clock_type::now() + std::chrono::seconds(10);
  while (canvas_size(program) != wanted && clock_type::now() < until) {
    tk::process_pending_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  tk::call({"update"});
  if (canvas_size(program) != wanted)
    throw std::runtime_error("the background area is " + canvas_size(program) + ", not " + wanted +
                             " (is the screen large enough?)");
}

// The program with its main window, built in the working directory (which
// holds "assets").
std::unique_ptr<corvane> program_here() {
  root_dir = std::filesystem::current_path().string();
  config = join_path(root_dir, "config.ini");
  auto program = std::make_unique<corvane>(startup_options{{}, false});
  program->build_main_window();
  return program;
}

int redraw_mode(int argc, char** argv) {
  const std::string image = argv[2];
  const int runs = std::stoi(argv[3]);
  int width = 1280, height = 750;
  if (argc > 4 && std::sscanf(argv[4], "%dx%d", &width, &height) != 2)
    throw std::runtime_error(std::string("not a size: ") + argv[4]);
  auto owner = program_here();
  corvane& program = *owner;
  size_background(program, width, height);
  auto size = [&] { return canvas_size(program); };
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

// The longest single stretch the UI thread spent on one event (idle
// drawing included) and the sum of them: while it works on one, the window
// answers nothing.
struct ui_holds {
  double longest = 0, total = 0;
  void add(double held) {
    longest = std::max(longest, held);
    total += held;
  }
};

// Handles events as the event loop would until `done` or the deadline,
// timing each one.
template <class Done>
bool handle_events_until(Done done, double seconds, ui_holds& holds) {
  const auto start = clock_type::now();
  while (!done()) {
    if (seconds_since(start) > seconds) return false;
    const auto event = clock_type::now();
    if (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT))
      holds.add(seconds_since(event));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

int drag_mode(int argc, char** argv) {
  const std::string image = argv[2];
  const int steps = argc > 3 ? std::stoi(argv[3]) : 20;
  const double step_seconds = 0.03;  // a drag's configure events, about 33 a second
  auto owner = program_here();
  corvane& program = *owner;
  size_background(program, 1280, 750);
  program.main_label_background_path = image;
  program.resize_main_label(true);  // warm: coders loaded, file decoded

  std::vector<std::pair<int, int>> sizes;
  for (int i = 0; i < steps; ++i)
    sizes.emplace_back(1280 + (2400 - 1280) * i / (steps - 1), 750 + (1300 - 750) * i / (steps - 1));
  auto geometry = [&](std::pair<int, int> size) {
    tk::call({"wm", "geometry", program.window,
              std::to_string(size.first) + "x" + std::to_string(size.second + 50) + "+0+0"});
  };
  auto shows = [&](std::pair<int, int> size) {
    return canvas_size(program) == std::to_string(size.first) + "x" + std::to_string(size.second);
  };

  // Reference: every size change redrawn at once on the UI thread, as a
  // redraw inside the configure event did.
  ui_holds reference;
  int resamples = wallpaper_cache().resamples();
  for (const auto& size : sizes) {
    geometry(size);
    ui_holds taking_the_size;
    if (!handle_events_until([&] { return shows(size); }, 10, taking_the_size))
      throw std::runtime_error("the window did not take the size (is the screen large enough?)");
    const auto start = clock_type::now();
    program.resize_main_label(true);
    tk::call({"update", "idletasks"});  // the canvas draws the new picture
    reference.add(seconds_since(start));
  }
  const int reference_resamples = wallpaper_cache().resamples() - resamples;

  // The program: the drag's sizes at its pace, then until the last size shows.
  size_background(program, 1280, 750);
  ui_holds setting_back;
  handle_events_until([&] { return !program.main_label_redraw->busy(); }, 20, setting_back);
  ui_holds ours;
  resamples = wallpaper_cache().resamples();
  for (const auto& size : sizes) {
    geometry(size);
    const auto until = clock_type::now() + std::chrono::duration<double>(step_seconds);
    handle_events_until([&] { return clock_type::now() >= until; }, 10, ours);
  }
  const auto last_size = clock_type::now();
  const auto last = sizes.back();
  const bool shown = handle_events_until(
      [&] {
        return !program.main_label_redraw->busy() && program.main_label_image &&
               program.main_label_image->width() == last.first && program.main_label_image->height() == last.second;
      },
      20, ours);
  if (!shown) throw std::runtime_error("the last size was not drawn within 20 s");
  const double shown_after = seconds_since(last_size);
  const int our_resamples = wallpaper_cache().resamples() - resamples;

  std::printf("ours_hold=%.6f ours_busy=%.6f ours_resamples=%d shown_after=%.6f ref_hold=%.6f ref_busy=%.6f ref_resamples=%d "
              "sizes=%d\n",
              ours.longest, ours.total, our_resamples, shown_after, reference.longest, reference.total,
              reference_resamples, steps);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "map" && argc > 5) return map_mode(argv);
    if (mode == "redraw" && (argc == 4 || argc == 5)) return redraw_mode(argc, argv);
    if (mode == "drag" && (argc == 3 || argc == 4)) return drag_mode(argc, argv);
    std::fprintf(stderr,
                 "usage: %s map TITLE WIDTH IDLE_MS PROGRAM [ARGS...] | redraw IMAGE RUNS [WIDTHxHEIGHT] | "
                 "drag IMAGE [SIZES]\n",
                 argv[0]);
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "main_window_driver: %s\n", e.what());
    return 1;
  }
}
