// Searches started from the quick-search window: the progress window, the
// results list of the window that asked, and registering what was found.
#include <gtest/gtest.h>

#include <algorithm>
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
