// Lines of a megabyte: a name, a path, a comment, a schedule line, a look
// line and a line no rule knows. They load, list, add, start (and fail to)
// and delete without a crash, and every other byte of the file stays.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "scheduler/schedule_editor.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace {

using namespace hostile;

// 2^20, which is 1048576 bytes.
constexpr std::size_t megabyte = 1 << 20;

// About a megabyte of `unit` repeated (whole units, so UTF-8 stays whole).
std::string long_text(const std::string& unit) {
  // Units are appended until the size reaches a megabyte, so the result ends between megabyte and
  // megabyte + unit.size() - 1 bytes; that is why this much is reserved. For example, "d/" ends at
  // exactly 524288 units.
  std::string out;
  out.reserve(megabyte + unit.size());
  while (out.size() < megabyte) out += unit;
  return out;
}

const std::string long_name = long_text("書名 [x] ");
const std::string long_path = "/tmp/" + long_text("d/");
const std::string long_comment = "#" + long_text("註釋");
const std::string long_unknown = long_text("Z");
// Only the bracketed name of the schedule line is long. Its time part is the same as in the other
// tests.
const std::string long_schedule = "AutoOpen>[" + long_text("S") + "]~[FORMAT-A=Week:9Hour:30Min:99]";
const std::string long_background = "SetBackground>{\"" + long_text("b") + "\"}";

class long_line_test : public hostile::hostile_test {
 protected:
  // There are seven lines in a fixed order: comment, long-name book, unknown line, long-path book,
  // schedule, look line and a short book. Three of them are books.
  strings file_lines() {
    return {long_comment, book_line_of(long_name, "/bin/true"), long_unknown, book_line_of("Path", long_path),
            long_schedule, long_background, book_line_of("Short", "/bin/short")};
  }
  void note(const std::string& what, std::chrono::steady_clock::time_point start) {
    std::cout << "note: " << what << " took " << hostile::seconds_since(start) << " s\n";
  }
};

TEST_F(long_line_test, megabyte_lines_load_whole_into_the_lists_the_look_and_the_schedule) {
  write_config(hostile::crlf_lines(file_lines()));
  const std::string before = read_config();
  corvane& p = make_program();
  const auto start = std::chrono::steady_clock::now();
  p.load_config();
  // About seven megabytes, because six of the seven lines are a megabyte each.
  note("loading 7 MB of long lines", start);
  // Only the three book lines become names and paths, in file order. The comment and the unknown
  // line give no entries.
  EXPECT_EQ(names(), (strings{long_name, "Path", "Short"}));
  EXPECT_EQ(paths(), (strings{"/bin/true", long_path, "/bin/short"}));
  EXPECT_EQ(*p.auto_open_list(), strings{long_schedule});
  // substr(16, size - 18) drops the 16-character prefix SetBackground>{" and the 2-character
  // suffix "}, leaving the megabyte of b as the path.
  EXPECT_EQ(p.main_label_background_path, long_background.substr(16, long_background.size() - 18));
  // Loading leaves the file unchanged.
  EXPECT_EQ(read_config(), before);
}

TEST_F(long_line_test, the_open_book_window_lists_a_megabyte_name_and_a_megabyte_path_fails_to_start_with_its_box) {
  write_config(hostile::crlf_lines(file_lines()));
  const std::string before = read_config();
  corvane& p = make_program();
  auto start = std::chrono::steady_clock::now();
  const dialogs::open_book_widgets w = dialogs::build_open_book_window(p);
  tk::call({"update"});
  note("opening the open-book window", start);
  EXPECT_EQ(listbox_rows(w.listbox), (strings{long_name, "Path", "Short"}));
  EXPECT_EQ(text_of(w.count_label), "電子書數量 3");

  start = std::chrono::steady_clock::now();
  choose_row(w.listbox, 0);
  tk::call({"update"});
  note("showing the chosen megabyte name", start);
  EXPECT_EQ(text_of(w.left_label), "目前已選擇: " + long_name);

  // A path longer than the system takes is refused by the system, reported
  // in the box with its own text.
  choose_row(w.listbox, 1);
  // Row 1 is the book with the megabyte path. Starting it fails, and the single error box carries
  // the system's errno 36 text.
  tk::call({w.open_button, "invoke"});
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"error", "錯誤", "無法開啟電子書 Path \n 未知錯誤: [Errno 36] File name too long"}}));
  EXPECT_EQ(read_config(), before);
}

TEST_F(long_line_test, the_add_delete_window_adds_and_deletes_megabyte_entries_leaving_the_other_lines) {
  strings lines = file_lines();
  corvane& p = program_with(hostile::crlf_lines(lines));
  auto start = std::chrono::steady_clock::now();
  const dialogs::edit_book_widgets w = dialogs::build_edit_book_window(p);
  tk::call({"update"});
  note("opening the add/delete window", start);
  EXPECT_EQ(listbox_rows(w.listbox),
            (strings{long_name + ">/bin/true", "Path>" + long_path, "Short>/bin/short"}));

  // Adding a megabyte name with a megabyte path typed into the boxes.
  const std::string added_name = long_text("新");
  const std::string added_path = "/opt/" + long_text("p");
  hostile::type_into(w.name, added_name);
  hostile::type_into(w.path, added_path);
  start = std::chrono::steady_clock::now();
  console_of([&] { tk::call({w.add_btn, "invoke"}); });
  note("adding a 2 MB book line", start);
  // The expected text has an empty line between the old last line and the new one, and no line end
  // after the new line.
  EXPECT_EQ(read_config(), hostile::crlf_lines(lines) + "\r\n" + book_line_of(added_name, added_path));
  EXPECT_EQ(names().back(), added_name);
  EXPECT_EQ(paths().back(), added_path);
  EXPECT_EQ(listbox_rows(w.listbox).back(), added_name + ">" + added_path);
  // Two boxes are shown, and the first one names the added book.
  ASSERT_EQ(boxes->boxes().size(), 2u);
  EXPECT_EQ(boxes->boxes()[0].text, "電子書名稱 " + added_name + " 已新增到設定檔!");

  // Deleting the megabyte path's book, then the megabyte name's book.
  const std::string with_addition = read_config();
  choose_row(w.listbox, 1);
  start = std::chrono::steady_clock::now();
  std::string printed = console_of([&] { tk::call({w.delete_btn, "invoke"}); });
  note("deleting a book with a 1 MB path", start);
  EXPECT_EQ(printed, "[info]刪除: " + book_line_of("Path", long_path) + "\n\n");
  std::string expected = with_addition;
  // Each deletion should remove only its line and that line's CRLF, found by searching the text.
  // The empty line before the added book stays.
  const std::string gone = book_line_of("Path", long_path) + "\r\n";
  expected.erase(expected.find(gone), gone.size());
  EXPECT_EQ(read_config(), expected);

  // After the first deletion, row 0 is still the long-name book.
  choose_row(w.listbox, 0);
  printed = console_of([&] { tk::call({w.delete_btn, "invoke"}); });
  EXPECT_EQ(printed, "[info]刪除: " + book_line_of(long_name, "/bin/true") + "\n\n");
  const std::string gone_too = book_line_of(long_name, "/bin/true") + "\r\n";
  expected.erase(expected.find(gone_too), gone_too.size());
  EXPECT_EQ(read_config(), expected);
  // Only Short and the added book are left, in that order.
  EXPECT_EQ(names(), (strings{"Short", added_name}));
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"Short>/bin/short", added_name + ">" + added_path}));
  // The comment, the unknown line, the schedule and the look line are there, unchanged.
  EXPECT_EQ(read_config(), hostile::crlf_lines({long_comment, long_unknown, long_schedule, long_background,
                                                book_line_of("Short", "/bin/short")}) +
                               "\r\n" + book_line_of(added_name, added_path));
}

TEST_F(long_line_test, the_schedule_editor_lists_and_chooses_a_megabyte_name) {
  corvane& p = program_with(hostile::crlf_lines(file_lines()));
  const scheduler::schedule_editor_widgets w = scheduler::build_schedule_editor(p);
  tk::call({"update"});
  EXPECT_EQ(listbox_rows(w.listbox), (strings{long_name, "Path", "Short"}));
  choose_row(w.listbox, 0);
  tk::call({"update"});
  // The info label puts a line break and a space before the chosen name.
  EXPECT_EQ(text_of(w.info_name), "目前已選擇:\n " + long_name);
  EXPECT_EQ(p.now_book, long_name);
}

TEST_F(long_line_test, the_main_window_reports_a_megabyte_background_path_as_missing_and_goes_on) {
  copy_every_picture();
  write_config(hostile::crlf_lines(file_lines()));
  const std::string before = read_config();
  corvane& p = make_program();
  console_of([&] { p.build_main_window(); });
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"error", "錯誤", "指定背景文件不存在!"}}));
  // The missing picture gives one error box and leaves the background path empty. The build still
  // goes on: three books are loaded and btn_list holds six entries.
  EXPECT_EQ(p.main_label_background_path, std::nullopt);
  EXPECT_EQ(names().size(), 3u);
  EXPECT_EQ(p.btn_list.size(), 6u);
  EXPECT_EQ(read_config(), before);
}

}  // namespace
