// Searches started from the quick-search window: the progress window, the
// results list of the window that asked, and registering what was found.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "common/paths.h"
#include "corvane.h"
#include "dialogs/quick_search_window.h"
#include "dialogs/quick_search_fixture.h"
#include "dialogs/search_cache_support.h"
#include "dialogs/temp_tree.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace {

using namespace std::chrono_literals;
using dialogs::quick_search_parts;
using test_tree::temp_tree;
using test_windows::child_toplevels;
using test_windows::exists;

std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

class quick_search_search_test : public quick_search_test {
 protected:
  static void add_names(const quick_search_parts& parts, const std::vector<std::string>& names) {
    test_windows::focus_in(parts.entry);
    for (const auto& name : names) {
      tk::set_var(parts.entry_variable, name);
      test_windows::run_binding(parts.entry, "<Return>");
    }
    EXPECT_EQ(tk::get_list_var(parts.filter_variable), names);
  }

  // Presses "開始搜索" and returns the progress window it opened.
  static std::string start_search(const quick_search_parts& parts) {
    auto before = child_toplevels(parts.window);
    tk::call({parts.search_btn, "invoke"});
    auto after = child_toplevels(parts.window);
    EXPECT_EQ(after.size(), before.size() + 1);
    for (const auto& w : after)
      if (std::find(before.begin(), before.end(), w) == before.end()) return w;
    return "";
  }

  // Waits out the two seconds and the walk.
  static void wait_until_closed(const std::string& progress_window) {
    ASSERT_TRUE(pump_until([&] { return !exists(progress_window); }, 15s));
    pump_for(20ms);  // the hits follow the closing in a second step
  }
};

TEST_F(quick_search_search_test, ASearchFillsTheResultsOfItsWindow) {
  temp_tree tree;
  tree.file("MyBook/reader.exe");
  tree.file("Deep/Inner/reader.exe");
  tree.file("Other/viewer.exe");
  tree.file("Cased/Reader.exe");
  tree.file("Upper/reader.EXE");
  tree.file("Link/reader.exe.lnk");
  tree.file("Dots/.exe");
  tree.file("Plain/notes.txt");
  tree.file("top.exe");

  quick_search_parts parts = open_with(tree.path());
  add_names(parts, {"reader", "viewer", ".exe", "top"});

  testing::internal::CaptureStdout();
  std::string progress = start_search(parts);
  ASSERT_FALSE(progress.empty());

  // The progress window as it waits.
  EXPECT_EQ(tk::call({"wm", "title", progress}), "搜索模式");
  EXPECT_EQ(tk::call({"wm", "resizable", progress}), "0 0");
  EXPECT_EQ(tk::call({"grab", "current"}), progress);
  auto kids = tk::split_list(tk::call({"winfo", "children", progress}));
  ASSERT_EQ(kids.size(), 2u);
  EXPECT_EQ(tk::call({kids[0], "cget", "-text"}), "等待中....");
  EXPECT_EQ(tk::call({kids[0], "cget", "-font"}), "Arial 10");
  EXPECT_EQ(tk::call({"winfo", "class", kids[1]}), "TProgressbar");
  EXPECT_EQ(tk::call({kids[1], "cget", "-length"}), "350");
  EXPECT_EQ(tk::call({kids[1], "cget", "-mode"}), "determinate");
  tk::call({"update"});
  EXPECT_EQ(tk::call({"wm", "attributes", progress, "-topmost"}), "1");
  EXPECT_EQ(tk::call({"winfo", "width", progress}), "400");
  EXPECT_EQ(tk::call({"winfo", "height", progress}), "150");

  wait_until_closed(progress);
  std::string console = testing::internal::GetCapturedStdout();

  const std::string top = tree.path();
  EXPECT_EQ(sorted(tk::get_list_var(parts.results_variable)),
            sorted({"MyBook>" + top + "/MyBook/reader.exe", "Inner>" + top + "/Deep/Inner/reader.exe",
                    "Other>" + top + "/Other/viewer.exe",
                    tree.path().substr(tree.path().rfind('/') + 1) + ">" + top + "/top.exe"}));
  // Every file was written to the console, once, and nothing else.
  EXPECT_EQ(sorted(lines_of(console)),
            sorted({top + "/MyBook/reader.exe", top + "/Deep/Inner/reader.exe", top + "/Other/viewer.exe",
                    top + "/Cased/Reader.exe", top + "/Upper/reader.EXE", top + "/Link/reader.exe.lnk",
                    top + "/Dots/.exe", top + "/Plain/notes.txt", top + "/top.exe"}));
  EXPECT_EQ(tk::call({"grab", "current"}), "");

  // A second search of the same folder appends the same hits again.
  std::string again = start_search(parts);
  wait_until_closed(again);
  auto rows = tk::get_list_var(parts.results_variable);
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 4),
            std::vector<std::string>(rows.begin() + 4, rows.end()));
}

TEST_F(quick_search_search_test, SearchesWithNothingToFindLeaveTheResultsAlone) {
  temp_tree tree;
  tree.file("MyBook/reader.exe");
  struct row {
    const char* name;
    bool choose_folder;
    std::vector<std::string> filter_names;
    size_t console_lines;
  };
  for (const row& r : {row{"no filter names", true, {}, 1}, row{"cancelled chooser", false, {"reader"}, 0}}) {
    SCOPED_TRACE(r.name);
    quick_search_parts parts = open_with(r.choose_folder ? tree.path() : "");
    tk::set_list_var(parts.results_variable, {"Earlier>/x/Earlier/reader.exe"});
    add_names(parts, r.filter_names);
    testing::internal::CaptureStdout();
    std::string progress = start_search(parts);
    wait_until_closed(progress);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_of(console).size(), r.console_lines) << console;
    EXPECT_EQ(tk::get_list_var(parts.results_variable), (std::vector<std::string>{"Earlier>/x/Earlier/reader.exe"}));
  }
}

TEST_F(quick_search_search_test, TwoWindowsDoNotShareTheirRows) {
  temp_tree one, two;
  one.file("First/reader.exe");
  two.file("Second/reader.exe");
  quick_search_parts first = open_with(one.path());
  quick_search_parts second = open_with(two.path());
  add_names(first, {"reader"});
  add_names(second, {"reader"});

  // The first window searches after the second was opened: its hits stay its own.
  std::string progress = start_search(first);
  wait_until_closed(progress);
  EXPECT_EQ(tk::get_list_var(first.results_variable),
            (std::vector<std::string>{"First>" + one.path() + "/First/reader.exe"}));
  EXPECT_TRUE(tk::get_list_var(second.results_variable).empty());

  progress = start_search(second);
  wait_until_closed(progress);
  EXPECT_EQ(tk::get_list_var(second.results_variable),
            (std::vector<std::string>{"Second>" + two.path() + "/Second/reader.exe"}));
  EXPECT_EQ(tk::get_list_var(first.results_variable).size(), 1u);
}

TEST_F(quick_search_search_test, ClosingDuringTheWaitEndsTheSearchWithoutAWalk) {
  temp_tree tree;
  tree.file("MyBook/reader.exe");
  quick_search_parts parts = open_with(tree.path());
  add_names(parts, {"reader"});

  testing::internal::CaptureStdout();
  std::string progress = start_search(parts);
  pump_for(200ms);
  // The close box.
  tk::call({tk::call({"wm", "protocol", progress, "WM_DELETE_WINDOW"})});
  EXPECT_FALSE(exists(progress));
  pump_for(2500ms);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(console, "");
  EXPECT_TRUE(tk::get_list_var(parts.results_variable).empty());
  EXPECT_TRUE(exists(parts.window));
}

// The console as a pipe that the test reads when it chooses: while it does
// not read, the walk cannot get further than a few lines, so "mid-walk" is a
// state the test holds, not a moment it hopes to hit.
class console_pipe {
 public:
  console_pipe() {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
    read_end_ = ends[0];
    fcntl(ends[1], F_SETFL, 0);  // the writer blocks when the pipe is full
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    std::fflush(stdout);
    saved_ = dup(1);
    dup2(ends[1], 1);
    close(ends[1]);
  }
  ~console_pipe() { restore(); }
  void restore() {
    if (saved_ < 0) return;
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    saved_ = -1;
  }
  // Takes what the pipe holds, without waiting: one read, so that a writer
  // refilling it all the while cannot carry the test along with it.
  const std::string& read_available() {
    char buffer[65536];
    ssize_t n = read(read_end_, buffer, sizeof buffer);
    if (n > 0) text_.append(buffer, static_cast<size_t>(n));
    return text_;
  }
  const std::string& text() const { return text_; }

 private:
  int read_end_ = -1;
  int saved_ = -1;
  std::string text_;
};

enum class close_way { progress_close_box, quick_search_window, main_window };

class quick_search_close_test : public quick_search_search_test,
                                public ::testing::WithParamInterface<close_way> {};

TEST_P(quick_search_close_test, ClosingMidWalkStopsAtTheNextFolderAndDropsTheHits) {
  temp_tree tree;
  const std::string filler(100, 'f');
  const int folders = 12, files_per_folder = 40;
  for (int f = 0; f < folders; ++f) {
    const std::string folder = "F" + std::to_string(f);
    tree.file(folder + "/reader.exe");
    for (int i = 0; i < files_per_folder; ++i) tree.file(folder + "/" + filler + std::to_string(i) + ".txt");
  }
  quick_search_parts parts = open_with(tree.path());
  add_names(parts, {"reader"});

  console_pipe console;
  std::string progress = start_search(parts);
  // Read until three folders have begun: the first two are complete, and
  // their hits were found. Then stop reading: the walk stalls on the pipe.
  auto folders_begun = [&] {
    std::set<std::string> seen;
    for (const std::string& line : lines_of(console.read_available()))
      if (line.starts_with(tree.path() + "/F")) seen.insert(line.substr(0, line.find('/', tree.path().size() + 1)));
    return seen.size() >= 3;
  };
  ASSERT_TRUE(pump_until(folders_begun, 60s));
  EXPECT_TRUE(exists(progress));

  switch (GetParam()) {
    case close_way::progress_close_box:
      tk::call({tk::call({"wm", "protocol", progress, "WM_DELETE_WINDOW"})});
      break;
    case close_way::quick_search_window:
      tk::call({"destroy", parts.window});
      break;
    case close_way::main_window:
      tk::call({"destroy", "."});
      break;
  }
  if (GetParam() != close_way::main_window) {
    EXPECT_FALSE(exists(progress));
  }
  const std::string stop_line = "[info] 搜索執行緒中止!\n";
  // A walk that was not stopped ends by handing its hits to the list.
  pump_until(
      [&] {
        return console.read_available().find(stop_line) != std::string::npos ||
               !tk::get_list_var(parts.results_variable).empty();
      },
      60s);
  const bool stopped = console.text().find(stop_line) != std::string::npos;
  console.restore();
  ASSERT_TRUE(stopped) << console.text().size() << " bytes on the console, no stop";

  // The stop line ends the console, the walk got no further than the folder
  // it was in, and the hits found before the close are dropped.
  const std::string& text = console.text();
  EXPECT_TRUE(text.ends_with(stop_line));
  EXPECT_LT(lines_of(text).size(), static_cast<size_t>(folders * (files_per_folder + 1)) / 2) << [&] {
    std::string order;
    for (const std::string& line : lines_of(text)) order += line.substr(tree.path().size(), 5) + " ";
    return order;
  }();
  EXPECT_TRUE(tk::get_list_var(parts.results_variable).empty());
}

INSTANTIATE_TEST_SUITE_P(EveryWayTheWindowGoes, quick_search_close_test,
                         ::testing::Values(close_way::progress_close_box, close_way::quick_search_window,
                                           close_way::main_window),
                         [](const ::testing::TestParamInfo<close_way>& info) {
                           switch (info.param) {
                             case close_way::progress_close_box: return std::string("its_close_box");
                             case close_way::quick_search_window: return std::string("the_quick_search_window");
                             case close_way::main_window: return std::string("the_main_window");
                           }
                           return std::string();
                         });

TEST_F(quick_search_search_test, AnUnreadableIconEndsTheOpeningBeforeAnySearch) {
  temp_tree tree;
  tree.file("MyBook/reader.exe");
  quick_search_parts parts = open_with(tree.path());
  add_names(parts, {"reader"});
  std::filesystem::remove(join_path(root_dir, "assets/search_icon.ico"));

  testing::internal::CaptureStdout();
  EXPECT_THROW(tk::call({parts.search_btn, "invoke"}), tk::error);
  // The window stays as far as it was built: no label, no bar, no thread.
  auto progress = child_toplevels(parts.window);
  ASSERT_EQ(progress.size(), 1u);
  EXPECT_EQ(tk::call({"winfo", "children", progress[0]}), "");
  pump_for(2500ms);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(tk::get_list_var(parts.results_variable).empty());
}

TEST_F(quick_search_search_test, HitsWithForbiddenNamesAreRefusedAndTheOthersRegistered) {
  temp_tree tree;
  tree.file("Good/reader.exe");
  tree.file("My>Book/reader.exe");
  tree.file("Tilde~Book/reader.exe");
  tree.file("Also Good/reader.exe");
  quick_search_parts parts = open_with(tree.path());
  add_names(parts, {"reader"});
  std::string progress = start_search(parts);
  wait_until_closed(progress);
  ASSERT_EQ(tk::get_list_var(parts.results_variable).size(), 4u);

  const std::string before = read_config();
  tk::call({parts.add_all_btn, "invoke"});

  // The reload follows; the last box counts the added ones and names each
  // refused hit with its characters (in the order the walk found them).
  const std::vector<recorded_box> shown = boxes->boxes();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (recorded_box{"info", "資訊", "配置檔案刷新成功!"}));
  EXPECT_EQ(shown[1].kind, "warning");
  EXPECT_TRUE(shown[1].text.starts_with("已添加 2 本電子書至設定檔。\n以下 2 項無法添加:\n")) << shown[1].text;
  EXPECT_NE(shown[1].text.find("\nMy>Book>" + tree.path() + "/My>Book/reader.exe (\">\")"), std::string::npos);
  EXPECT_NE(shown[1].text.find("\nTilde~Book>" + tree.path() + "/Tilde~Book/reader.exe (\"~\")"), std::string::npos);
  std::string after = read_config();
  ASSERT_EQ(after.substr(0, before.size()), before);
  std::string added = after.substr(before.size());
  EXPECT_NE(added.find("Add>{Good}~{" + tree.path() + "/Good/reader.exe}"), std::string::npos);
  EXPECT_NE(added.find("Add>{Also Good}~{" + tree.path() + "/Also Good/reader.exe}"), std::string::npos);
  EXPECT_EQ(std::count(added.begin(), added.end(), '\n'), 2) << added;
  EXPECT_EQ(sorted(program->books()->book_name_list), (std::vector<std::string>{"Also Good", "Good"}));
}

}  // namespace
