// Registering the quick search's hits with "添加至設定檔", as the user runs
// it (the real window, console lines to /dev/null, boxes answered at once),
// at 1,000, 5,000 and 20,000 hits. Prints the median time of each size, the
// time per hit, and how the time grows against the hits (linear: the ratio
// of times equals the ratio of sizes). Goal: 5,000 hits in at most 0.2 s.
// Anchor in the same run: one add_book_to_config per hit and one reload, the
// way of registering that reads and rewrites the file for every hit.
// Needs a display.
//
//   register_hits_bench [WORK_DIR]      (a temporary folder by default)
#include <Magick++.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "books/config_file_io.h"
#include "corvane.h"
#include "dialogs/quick_search_window.h"
#include "tk/call.h"
#include "tk/dialogs.h"
#include "tk/interp.h"
#include "tk/vars.h"
#include "tk/widgets.h"

namespace {

using bench::median;
using bench::quiet_console;

using clock_type = std::chrono::steady_clock;

class silent_boxes : public tk::dialogs {
 public:
  void message_box(tk::box_kind, const std::string&, const std::string& text) override { last = text; }
  std::string ask_open_file() override { return ""; }
  std::string ask_directory() override { return folder; }
  std::string last, folder;
};

// Hits as the search forms them: a book folder per hit, in groups of 100.
std::vector<std::string> hits(long count) {
  std::vector<std::string> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) {
    const std::string book = "Book " + std::to_string(i);
    rows.push_back(book + ">/srv/books/group" + std::to_string(i / 100) + "/" + book + "/reader.exe");
  }
  return rows;
}

double time_registration(corvane& program, silent_boxes& boxes, long count) {
  std::filesystem::remove(config);
  program.create_config();
  const dialogs::quick_search_parts parts = dialogs::open_quick_search_window(program);
  tk::set_list_var(parts.results_variable, hits(count));
  double took;
  {
    quiet_console quiet;
    const auto start = clock_type::now();
    tk::call({parts.add_all_btn, "invoke"});
    took = std::chrono::duration<double>(clock_type::now() - start).count();
  }
  if (boxes.last != "所有電子書已成功添加至設定檔!") throw std::runtime_error("registration failed: " + boxes.last);
  if (static_cast<long>(program.books()->book_name_list.size()) != count)
    throw std::runtime_error("the reload did not list every hit");
  tk::destroy(parts.window);
  return took;
}

// The anchor: every hit appended by its own read and atomic write.
double time_hit_by_hit(corvane& program, long count) {
  std::filesystem::remove(config);
  program.create_config();
  const std::vector<std::string> rows = hits(count);
  quiet_console quiet;
  const auto start = clock_type::now();
  for (const std::string& row : rows) {
    const std::size_t cut = row.find('>');
    program.add_book_to_config(".", row.substr(0, cut), row.substr(cut + 1), true, true);
  }
  program.refresh_config(".");
  return std::chrono::duration<double>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = 7;
  std::string work = argc > 1 ? argv[1] : "";
  const bool own_work = work.empty();
  if (own_work) {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvane-register-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::perror("mkdtemp"), 1;
    work = pattern;
  }
  try {
    tk::create_interp();
    auto boxes = std::make_shared<silent_boxes>();
    boxes->folder = "/srv/books";
    tk::set_dialogs(boxes);
    root_dir = work;
    config = work + "/config.ini";

    corvane program(startup_options{{}, false});
    program.search_icon = work + "/search_icon.ico";
    Magick::InitializeMagick(nullptr);
    Magick::Image picture(Magick::Geometry(32, 32), Magick::Color("orange"));
    picture.magick("ICO");
    picture.write(program.search_icon);

    const std::vector<long> sizes{1000, 5000, 20000};
    std::vector<double> medians;
    std::printf("registering quick-search hits (median of %d runs)\n", runs);
    for (long size : sizes) {
      std::vector<double> times;
      for (int r = 0; r < runs; ++r) times.push_back(time_registration(program, *boxes, size));
      medians.push_back(median(times));
      std::printf("  %6ld hits: %8.4f s  (%.2f us per hit, min %.4f s, max %.4f s)\n", size, medians.back(),
                  medians.back() / static_cast<double>(size) * 1e6, *std::min_element(times.begin(), times.end()),
                  *std::max_element(times.begin(), times.end()));
    }
    for (std::size_t i = 1; i < sizes.size(); ++i)
      std::printf("  growth %ld -> %ld hits: time x%.2f for hits x%.0f (linear: equal)\n", sizes[0], sizes[i],
                  medians[i] / medians[0], static_cast<double>(sizes[i]) / static_cast<double>(sizes[0]));
    std::printf("  goal: 5000 hits in at most 0.2 s -> %.4f s (%s)\n", medians[1], medians[1] <= 0.2 ? "met" : "missed");
    // Each write of the anchor is flushed to disk, so it is slow: 3 runs at
    // 1,000 hits, one at 5,000.
    std::printf("anchor: one read and write per hit\n");
    for (std::size_t i = 0; i < 2; ++i) {
      std::vector<double> times;
      for (int r = 0; r < (i == 0 ? 3 : 1); ++r) times.push_back(time_hit_by_hit(program, sizes[i]));
      const double anchor = median(times);
      std::printf("  %6ld hits: %8.4f s hit by hit, %.4f s in one write: %.1fx faster\n", sizes[i], anchor,
                  medians[i], anchor / medians[i]);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "register_hits_bench: %s\n", e.what());
    if (own_work) std::filesystem::remove_all(work);
    return 1;
  }
  if (own_work) std::filesystem::remove_all(work);
  return 0;
}
