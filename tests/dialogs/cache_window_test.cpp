// The cache window end to end: the window, a copy run on its thread, the
// status label, the boxes in order, the log and the closing.
#include "dialogs/cache_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "corvane.h"
#include "dialogs/search_cache_support.h"
#include "dialogs/temp_tree.h"
#include "support/compiled_locale.h"
#include "support/gui_fixture.h"
#include "tk/call.h"

namespace {

using namespace std::chrono_literals;
using dialogs::cache_window_parts;
using dialogs::open_cache_window;
using test_tree::is_folder;
using test_tree::read_file;
using test_tree::temp_tree;
using test_windows::exists;

const recorded_box success{"info", "資訊", "緩存成功!"};
const recorded_box some_failed{"warning", "警告", "某些文件緩存失敗。"};
const recorded_box see_log{"warning", "警告", "請檢查logs/error.txt以獲得更多資訊。"};

// The process's character set for the log, restored afterwards.
class locale_scope {
 public:
  explicit locale_scope(const char* name) { std::setlocale(LC_CTYPE, name); }
  ~locale_scope() { std::setlocale(LC_CTYPE, "C"); }
};

class cache_window_test : public gui_test {
 protected:
  void SetUp() override {
    gui_test::SetUp();
    test_windows::make_icon(join_path(root_dir, "assets/download.ico"));
    make_program();
    // What the status label says whenever a box opens.
    boxes->on_box([this](const recorded_box&) {
      std::string text = "<no label>";
      if (exists(parts.window))
        for (const auto& w : tk::split_list(tk::call({"winfo", "children", parts.window})))
          if (w.find(".status") != std::string::npos) text = tk::call({w, "cget", "-text"});
      label_at_boxes.push_back(text);
    });
  }

  cache_window_parts open_with(const std::string& chosen) {
    if (!chosen.empty()) boxes->answer_directory(chosen);
    parts = open_cache_window(*program);
    return parts;
  }

  // Presses "開始緩存" and waits until the run closed the window.
  std::string run_copy() {
    testing::internal::CaptureStdout();
    tk::call({parts.start_btn, "invoke"});
    EXPECT_TRUE(pump_until([&] { return !exists(parts.window); }, 20s));
    return testing::internal::GetCapturedStdout();
  }

  std::string cache(const std::string& relative = "") const {
    return relative.empty() ? join_path(root_dir, "cache") : join_path(join_path(root_dir, "cache"), relative);
  }
  std::string log_file() const { return join_path(root_dir, "logs/error.txt"); }

  cache_window_parts parts;
  std::vector<std::string> label_at_boxes;
};

TEST_F(cache_window_test, OpeningBuildsTheWindowAndTheCacheFolder) {
  open_with("");
  EXPECT_EQ(tk::call({"wm", "title", parts.window}), "緩存電子書檔案");
  EXPECT_EQ(tk::call({"wm", "resizable", parts.window}), "0 0");
  tk::call({"update"});
  EXPECT_EQ(tk::call({"winfo", "width", parts.window}), "500");
  EXPECT_EQ(tk::call({"winfo", "height", parts.window}), "320");
  EXPECT_EQ(boxes->all().size(), 1u);  // the chooser, once
  EXPECT_EQ(parts.path, "");
  EXPECT_TRUE(is_folder(cache()));  // made even though nothing was chosen

  auto kids = tk::split_list(tk::call({"pack", "slaves", parts.window}));
  ASSERT_EQ(kids.size(), 3u);
  EXPECT_EQ(tk::call({kids[0], "cget", "-text"}),
            "請先選擇要緩存的電子書路徑\n(檔案夾內可包含多個電子書)\n所有檔案將緩存到工具根目錄的cache資料夾");
  EXPECT_EQ(kids[1], parts.start_btn);
  EXPECT_EQ(tk::call({parts.start_btn, "cget", "-text"}), "開始緩存");
  EXPECT_EQ(tk::call({parts.start_btn, "cget", "-background"}), "#fcf003");
  EXPECT_EQ(tk::call({parts.start_btn, "cget", "-relief"}), "groove");
  EXPECT_EQ(kids[2], parts.progress);
  EXPECT_EQ(tk::call({parts.progress, "cget", "-length"}), "350");
  EXPECT_EQ(tk::call({parts.progress, "cget", "-mode"}), "determinate");

  // A press with nothing chosen copies nothing and reports success.
  std::string console = run_copy();
  EXPECT_EQ(console, "");
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{success});
  EXPECT_EQ(label_at_boxes, std::vector<std::string>{"等待中...."});
  EXPECT_TRUE(std::filesystem::is_empty(cache()));
  EXPECT_FALSE(test_tree::exists_at_all(log_file()));
}

TEST_F(cache_window_test, ARunCopiesShowsEachFileReportsFailuresAndWritesTheLog) {
  locale_scope utf8("C.UTF-8");
  temp_tree tree;
  tree.file("MyBook/reader.exe", "program");
  tree.file("MyBook/data/page1.txt", "one");
  tree.file("MyBook/data/page2.txt", "two");
  tree.folder("MyBook/empty");
  // A folder where page2.txt's copy must go: that file fails.
  std::filesystem::create_directories(cache("MyBook/data/page2.txt"));
  const std::string src = tree.path("MyBook");

  open_with(src);
  test_windows::focus_requests focus;
  std::string console = run_copy();
  // The window takes the focus back after each box.
  EXPECT_EQ(focus.windows(), (std::vector<std::string>{parts.window, parts.window}));

  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{some_failed, see_log}));
  // The label showed the last file when the outcome came.
  ASSERT_EQ(label_at_boxes.size(), 2u);
  std::vector<std::string> lines;
  for (size_t start = 0, end; start < console.size(); start = end + 1) {
    end = console.find('\n', start);
    lines.push_back(console.substr(start, end - start));
  }
  ASSERT_EQ(lines.size(), 3u) << console;
  EXPECT_EQ(label_at_boxes[0], lines.back());
  std::vector<std::string> sorted_lines = lines;
  std::sort(sorted_lines.begin(), sorted_lines.end());
  EXPECT_EQ(sorted_lines,
            (std::vector<std::string>{"拷貝" + src + "/data/page1.txt...", "拷貝" + src + "/data/page2.txt...",
                                      "拷貝" + src + "/reader.exe..."}));

  EXPECT_EQ(read_file(cache("MyBook/reader.exe")), "program");
  EXPECT_EQ(read_file(cache("MyBook/data/page1.txt")), "one");
  EXPECT_TRUE(is_folder(cache("MyBook/empty")));
  EXPECT_EQ(read_file(log_file()), "無法移動檔案 " + src + "/data/page2.txt 錯誤: [Errno 21] Is a directory: '" +
                                       cache("MyBook/data/page2.txt") + "'\r\n");
  EXPECT_FALSE(exists(parts.window));
}

TEST_F(cache_window_test, ARunWithoutFailuresLeavesAnEarlierLogAlone) {
  temp_tree tree;
  tree.file("MyBook/reader.exe", "new");
  tree.folder("Empty");
  std::filesystem::create_directories(join_path(root_dir, "logs"));
  write_bytes(log_file(), "earlier log\r\n");
  std::filesystem::create_directories(cache("MyBook"));
  write_bytes(cache("MyBook/reader.exe"), "old copy");

  open_with(tree.path("MyBook"));
  run_copy();
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{success});
  EXPECT_EQ(label_at_boxes, std::vector<std::string>{"拷貝" + tree.path("MyBook") + "/reader.exe..."});
  EXPECT_EQ(read_file(cache("MyBook/reader.exe")), "new");  // replaced
  EXPECT_EQ(read_file(log_file()), "earlier log\r\n");

  // An empty folder gives an empty copy and success, the label still waiting.
  boxes->clear();
  label_at_boxes.clear();
  open_with(tree.path("Empty"));
  run_copy();
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{success});
  EXPECT_EQ(label_at_boxes, std::vector<std::string>{"等待中...."});
  EXPECT_TRUE(is_folder(cache("Empty")));
  EXPECT_TRUE(std::filesystem::is_empty(cache("Empty")));
}

TEST_F(cache_window_test, ALogThatCannotBeWrittenIsReported) {
  struct row {
    const char* name;
    const char* locale;
    bool logs_is_a_file;
    std::string expected_start;
  };
  const std::vector<row> rows = {
      // "logs" cannot be made because a file holds its name.
      {"logs is a file", "C.UTF-8", true, "儲存日誌失敗! [Errno 17] File exists"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    locale_scope scope(r.locale);
    std::filesystem::remove_all(join_path(root_dir, "logs"));
    if (r.logs_is_a_file) write_bytes(join_path(root_dir, "logs"), "not a folder");
    temp_tree tree;
    tree.file("MyBook/a.txt");
    std::filesystem::remove_all(cache("MyBook"));
    std::filesystem::create_directories(cache("MyBook/a.txt"));  // the copy of a.txt fails
    boxes->clear();

    open_with(tree.path("MyBook"));
    run_copy();
    auto got = boxes->boxes();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], some_failed);
    EXPECT_EQ(got[1].kind, "error");
    EXPECT_EQ(got[1].title, "錯誤");
    EXPECT_EQ(got[1].text.substr(0, r.expected_start.size()), r.expected_start) << got[1].text;
    EXPECT_FALSE(exists(parts.window));
    std::filesystem::remove_all(join_path(root_dir, "logs"));
  }
}

// One odd name never costs the log its other lines: bytes that are not UTF-8
// are written escaped; a character the locale's set lacks makes the whole
// log UTF-8, so that no name turns into "?"; and the "C" locale, whose set is
// plain ASCII, gets UTF-8.
TEST_F(cache_window_test, TheLogHoldsEveryLineWhateverTheNamesAndTheLocale) {
  struct row {
    const char* locale;  // installed, or a charmap to build one from
    bool compiled;
    bool with_emoji;     // a name that no legacy character set holds
    std::string failed, error, chinese_name;  // how the log spells them
  };
  const std::vector<row> rows = {
      {"C", false, true, "無法移動檔案", "錯誤", "排程"},
      {"C.UTF-8", false, true, "無法移動檔案", "錯誤", "排程"},
      {"BIG5", true, false, "\xb5\x4c\xaa\x6b\xb2\xbe\xb0\xca\xc0\xc9\xae\xd7", "\xbf\xf9\xbb\x7e", "\xb1\xc6\xb5\x7b"},
      {"BIG5", true, true, "無法移動檔案", "錯誤", "排程"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(r.locale) + (r.with_emoji ? " with an emoji" : ""));
    std::optional<scoped_ctype> ctype =
        r.compiled ? scoped_ctype::compiled(r.locale) : std::optional<scoped_ctype>(std::in_place, r.locale);
    ASSERT_TRUE(ctype && ctype->ok());
    std::filesystem::remove_all(join_path(root_dir, "logs"));
    std::filesystem::remove_all(cache("MyBook"));
    temp_tree tree;
    std::vector<std::pair<std::string, std::string>> names = {
        {"plain.txt", "plain.txt"},
        {"odd\xff\xfe.txt", "odd\\xff\\xfe.txt"},
        {"排程.txt", r.chinese_name + ".txt"},
    };
    if (r.with_emoji) names.push_back({"😀.txt", "😀.txt"});
    std::vector<std::string> expected;
    for (const auto& [name, shown] : names) {
      tree.file("MyBook/" + name);
      // A folder where the copy must go: every file fails.
      std::filesystem::create_directories(cache("MyBook/" + name));
      expected.push_back(r.failed + " " + tree.path("MyBook") + "/" + shown + " " + r.error +
                         ": [Errno 21] Is a directory: '" + cache("MyBook") + "/" + shown + "'\r\n");
    }
    boxes->clear();
    open_with(tree.path("MyBook"));
    run_copy();
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{some_failed, see_log}));
    // The lines come in the order of the folder listing.
    std::string log = read_file(log_file());
    for (const std::string& line : expected) {
      size_t at = log.find(line);
      EXPECT_NE(at, std::string::npos) << line << "\nin\n" << log;
      if (at != std::string::npos) log.erase(at, line.size());
    }
    EXPECT_EQ(log, "") << "lines the log should not hold";
  }
}

TEST_F(cache_window_test, ARunWhoseWindowWasClosedKeepsCopyingAndReports) {
  temp_tree tree;
  tree.file("MyBook/a.txt", "a");
  tree.file("MyBook/sub/b.txt", "b");
  open_with(tree.path("MyBook"));
  test_windows::focus_requests focus;
  testing::internal::CaptureStdout();
  tk::call({parts.start_btn, "invoke"});
  tk::call({"destroy", parts.window});  // before the run could make its label
  EXPECT_TRUE(pump_until([&] { return boxes->boxes().size() == 1; }, 20s));
  pump_for(50ms);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{success});
  EXPECT_EQ(read_file(cache("MyBook/a.txt")), "a");
  EXPECT_EQ(read_file(cache("MyBook/sub/b.txt")), "b");
  EXPECT_NE(console.find("拷貝" + tree.path("MyBook") + "/sub/b.txt...\n"), std::string::npos);
  EXPECT_TRUE(focus.windows().empty());  // nothing left to give the focus to
}

TEST_F(cache_window_test, EveryPressStartsOneMoreRunAndEachReports) {
  temp_tree tree;
  tree.file("MyBook/a.txt", "a");
  tree.file("MyBook/sub/b.txt", "b");
  open_with(tree.path("MyBook"));
  testing::internal::CaptureStdout();
  tk::call({parts.start_btn, "invoke"});
  tk::call({parts.start_btn, "invoke"});
  // The run that ends first closes the window; the other goes on all the same.
  EXPECT_TRUE(pump_until([&] { return boxes->boxes().size() == 2; }, 20s));
  pump_for(50ms);
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{success, success}));
  EXPECT_FALSE(exists(parts.window));
  EXPECT_EQ(read_file(cache("MyBook/a.txt")), "a");
  EXPECT_EQ(read_file(cache("MyBook/sub/b.txt")), "b");
  EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 4) << console;
}

TEST_F(cache_window_test, FoldersThatCannotBeMadeAreReportedLikeFailedFiles) {
  locale_scope utf8("C.UTF-8");
  temp_tree tree;
  tree.file("MyBook/a.txt");
  tree.file("MyBook/sub/b.txt");
  std::filesystem::create_directories(cache());
  write_bytes(cache("MyBook"), "a file where the copy's folder goes");

  open_with(tree.path("MyBook"));
  run_copy();
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{some_failed, see_log}));
  std::string log = read_file(log_file());
  EXPECT_NE(log.find("無法移動檔案 " + cache("MyBook") + " 錯誤: "), std::string::npos) << log;
  EXPECT_NE(log.find("無法移動檔案 " + tree.path("MyBook") + "/a.txt 錯誤: "), std::string::npos) << log;
  EXPECT_FALSE(exists(parts.window));
}

TEST_F(cache_window_test, AFolderHoldingTheCacheFolderIsNotCopiedIntoItself) {
  write_bytes(join_path(root_dir, "book.txt"), "b");
  std::filesystem::create_directories(cache());
  open_with(root_dir);
  run_copy();
  const std::string name = root_dir.substr(root_dir.rfind('/') + 1);
  EXPECT_EQ(read_file(cache(name + "/book.txt")), "b");
  EXPECT_FALSE(test_tree::exists_at_all(cache(name + "/cache")));
  EXPECT_EQ(read_file(cache(name + "/assets/download.ico")), read_file(join_path(root_dir, "assets/download.ico")));
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{success});
}

}  // namespace
