// The quick search as the user runs it (progress window, label kept up to date,
// every path a console line, here to /dev/null) against `find TREE -name
// reader.exe` in the same run; and the cache window's copy run (status label,
// console lines, boxes) against `cp -r` on many small files. Needs a display.
//
//   quick_search_bench [WORK_DIR]      (a temporary folder by default)
//
// The search's fixed two-second wait before its bar starts is left out of the
// timing: it is the same for every tree.
#include <Magick++.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tcl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "dialogs/cache_window.h"
#include "dialogs/search_progress.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/interp.h"
#include "tk/vars.h"
#include "tk/widgets.h"

extern char** environ;

namespace {

using bench::median;
using bench::quiet_console;

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

// FOLDERS book folders in groups of 100, FILES files each; one reader.exe in
// every tenth folder.
long make_tree(const std::string& dir, long folders, long files, long bytes) {
  std::string content(static_cast<size_t>(bytes), 'x');
  std::filesystem::create_directories(dir);
  long hits = 0;
  for (long made = 0; made < folders; ++made) {
    std::string folder = dir + "/group" + std::to_string(made / 100) + "/Book" + std::to_string(made);
    std::filesystem::create_directories(folder);
    for (long i = 0; i < files; ++i) {
      bool hit = i == 0 && made % 10 == 0;
      hits += hit;
      std::string path = folder + "/" + (hit ? std::string("reader.exe") : "page" + std::to_string(i) + ".dat");
      std::FILE* out = std::fopen(path.c_str(), "wb");
      if (!out) throw std::runtime_error("cannot write " + path);
      std::fwrite(content.data(), 1, content.size(), out);
      std::fclose(out);
    }
  }
  return hits;
}

// Runs a program from its argument vector with its output in /dev/null.
double time_program(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  auto start = clock_type::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start " + args[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double took = seconds_since(start);
  posix_spawn_file_actions_destroy(&actions);
  return took;
}

// Handles events until done() holds; a run that cannot finish (a window
// that never comes, a thread that died) ends the benchmark with a message
// instead of waiting for ever.
void pump_until(const std::function<bool()>& done) {
  const auto until = clock_type::now() + std::chrono::minutes(5);
  while (!done()) {
    if (clock_type::now() > until) throw std::runtime_error("a run did not finish within 5 minutes");
    if (!Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

double time_search(const std::string& tree, const std::string& icon, long expected_hits) {
  dialogs::search_request request;
  request.in_window = ".";
  request.search_path = tree;
  request.filter_list = {"reader"};
  request.results_variable = tk::new_var_name("bench_results");
  tk::set_list_var(request.results_variable, {});
  request.icon_file = icon;
  request.wait = std::chrono::milliseconds(0);
  quiet_console quiet;
  auto start = clock_type::now();
  dialogs::search_window_parts parts = dialogs::open_search(request);
  pump_until([&] {
    return !tk::window_exists(parts.window) &&
           static_cast<long>(tk::get_list_var(request.results_variable).size()) == expected_hits;
  });
  return seconds_since(start);
}

// Boxes that nobody has to close.
class silent_boxes : public tk::dialogs {
 public:
  void message_box(tk::box_kind, const std::string&, const std::string& text) override { last = text; }
  std::string ask_open_file() override { return ""; }
  std::string ask_directory() override { return ""; }
  std::string last;
};

double time_cache_run(const std::string& source, const std::string& cache_folder, silent_boxes& boxes) {
  std::string window = tk::make_toplevel(".", "緩存電子書檔案", "500x320");
  std::atomic<bool> done{false};
  quiet_console quiet;
  auto start = clock_type::now();
  std::thread([&] {
    dialogs::do_cache(source, cache_folder, window, cache_folder);
    done = true;
  }).detach();
  pump_until([&] { return done.load(); });
  double took = seconds_since(start);
  if (boxes.last != "緩存成功!") throw std::runtime_error("cache run failed: " + boxes.last);
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = 7;
  std::string work = argc > 1 ? argv[1] : "";
  bool own_work = work.empty();
  if (own_work) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-quick-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::perror("mkdtemp"), 1;
    work = pattern;
  }
  tk::create_interp();
  auto boxes = std::make_shared<silent_boxes>();
  tk::set_dialogs(boxes);

  // An icon for the progress window.
  std::string icon = work + "/search_icon.ico";
  Magick::InitializeMagick(nullptr);
  Magick::Image picture(Magick::Geometry(32, 32), Magick::Color("orange"));
  picture.magick("ICO");
  picture.write(icon);

  // --- search: 100,000 files in 5,000 folders ---
  std::string tree = work + "/tree";
  long hits = make_tree(tree, 5000, 20, 0);
  std::fprintf(stderr, "search tree: 100000 files, 5000 book folders in 50 groups, %ld hits\n", hits);
  time_program({"find", tree, "-name", "reader.exe"});
  time_search(tree, icon, hits);  // warm both
  std::vector<double> find_s, search_s;
  for (int i = 0; i < runs; ++i) {
    find_s.push_back(time_program({"find", tree, "-name", "reader.exe"}));
    search_s.push_back(time_search(tree, icon, hits));
  }
  double f = median(find_s), s = median(search_s);
  std::fprintf(stderr, "find:          %.4f s (median of %d)\n", f, runs);
  std::fprintf(stderr, "quick search:  %.4f s (window, label, console, hits appended; 2 s wait not counted)\n", s);
  std::fprintf(stderr, "ratio search/find: %.2f (goal <= 3)\n", s / f);
  std::filesystem::remove_all(tree);

  // --- cache run: 50,000 files of 1 KiB ---
  std::string source = work + "/small";
  make_tree(source, 2500, 20, 1024);
  std::string cache_folder = work + "/cache";
  std::vector<double> cp_s, cache_s;
  for (int i = 0; i < 5; ++i) {
    std::filesystem::remove_all(work + "/by_cp");
    std::filesystem::remove_all(cache_folder);
    std::filesystem::create_directories(cache_folder);
    sync();
    cp_s.push_back(time_program({"cp", "-r", source, work + "/by_cp"}));
    sync();
    cache_s.push_back(time_cache_run(source, cache_folder, *boxes));
  }
  double c = median(cp_s), r = median(cache_s);
  std::fprintf(stderr, "cp -r:         %.4f s (50000 files of 1 KiB, median of 5)\n", c);
  std::fprintf(stderr, "cache run:     %.4f s (label, console, boxes, window closed)\n", r);
  std::fprintf(stderr, "ratio cache/cp: %.2f (goal <= 2)\n", r / c);

  if (own_work) std::filesystem::remove_all(work);
  return 0;
}
