// A config.ini of 100,000 books: it loads, every book window lists all of
// them with the right count, the last row starts the last book, and one
// deletion removes exactly its own line. Durations are printed, not judged.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "scheduler/schedule_editor.h"
#include "tk/call.h"

namespace {

using namespace hostile;

// One hundred thousand book lines. Only the last one points at a real recording book, so starting
// it can be checked.
constexpr int book_count = 100000;

// The number is zero-padded to six digits after a CJK character: for example, i = 42 gives "書
// 000042". That is eleven bytes of UTF-8, well inside the 32-byte buffer.
std::string name_of(int i) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "書 %06d", i);
  return buf;
}
// For example, path_of(54321) is /opt/books/054321/run. Only the last book's path is made on disk,
// by book_at.
std::string path_of(int i) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "/opt/books/%06d/run", i);
  return buf;
}

// The row count comes from the listbox's own size command, read as an int.
int listbox_size(const std::string& listbox) { return std::stoi(tk::call({listbox, "size"})); }

class large_config_test : public hostile::hostile_test {
 protected:
  // The file is the default config text followed by all book lines ended with CRLF. lines is kept
  // separately, so a test can rebuild the expected file after removing one entry.
  void SetUp() override {
    hostile::hostile_test::SetUp();
    last_path = book_at("last book");
    for (int i = 0; i < book_count; ++i)
      lines.push_back(book_line_of(name_of(i), i == book_count - 1 ? last_path : path_of(i)));
    text = std::string(books::default_config_text()) + hostile::crlf_lines(lines);
    write_config(text);
  }
  // Durations are only printed to stdout; no test asserts on them.
  void note(const std::string& what, std::chrono::steady_clock::time_point start) {
    std::cout << "note: " << what << " took " << hostile::seconds_since(start) << " s\n";
  }
  std::string last_path;
  strings lines;
  std::string text;
};

TEST_F(large_config_test, the_open_book_window_lists_all_100000_books_and_starts_the_last_one) {
  corvane& p = make_program();
  auto start = std::chrono::steady_clock::now();
  p.load_config();
  note("loading 100000 books", start);
  ASSERT_EQ(names().size(), static_cast<std::size_t>(book_count));

  start = std::chrono::steady_clock::now();
  const dialogs::open_book_widgets w = dialogs::build_open_book_window(p);
  tk::call({"update"});
  note("opening the open-book window (reload included)", start);
  EXPECT_EQ(listbox_size(w.listbox), book_count);
  EXPECT_EQ(text_of(w.count_label), "電子書數量 100000");
  const strings rows = tk::split_list(tk::call({w.listbox, "get", "0", "end"}));
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(book_count));
  // Every 997th row is checked by name, plus the last row. This samples the whole list without
  // 100000 comparisons.
  for (int i = 0; i < book_count; i += 997) EXPECT_EQ(rows[static_cast<std::size_t>(i)], name_of(i));
  EXPECT_EQ(rows.back(), name_of(book_count - 1));

  choose_row(w.listbox, book_count - 1);
  EXPECT_EQ(text_of(w.left_label), "目前已選擇: " + name_of(book_count - 1));
  tk::call({w.open_button, "invoke"});
  // Exactly one start is recorded, and its argv is only last_path, so the last row started the
  // last book.
  const auto records = record_run_log::wait_for(runs, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, strings{last_path});
  EXPECT_TRUE(boxes->boxes().empty());
  // Loading and starting leave the file byte for byte as it was written.
  EXPECT_EQ(read_config(), text);
}

TEST_F(large_config_test, the_add_delete_window_opens_with_all_rows_and_a_deletion_removes_one_line) {
  corvane& p = make_program();
  p.load_config();
  auto start = std::chrono::steady_clock::now();
  const dialogs::edit_book_widgets w = dialogs::build_edit_book_window(p);
  tk::call({"update"});
  note("opening the add/delete window", start);
  EXPECT_EQ(listbox_size(w.listbox), book_count);

  // Row 54321 lies in the middle, so its line must be found among lines both before and after it.
  const int chosen = 54321;
  choose_row(w.listbox, chosen);
  start = std::chrono::steady_clock::now();
  const std::string printed = console_of([&] { tk::call({w.delete_btn, "invoke"}); });
  note("deleting one of 100000 books", start);
  // The deletion prints the removed line, followed by an empty line.
  EXPECT_EQ(printed, "[info]刪除: " + book_line_of(name_of(chosen), path_of(chosen)) + "\n\n");

  // The expected file is the original with only the chosen line and its CRLF gone; the default
  // text stays in front.
  strings left = lines;
  left.erase(left.begin() + chosen);
  EXPECT_EQ(read_config(), std::string(books::default_config_text()) + hostile::crlf_lines(left));
  EXPECT_EQ(names().size(), static_cast<std::size_t>(book_count - 1));
  // The next book moves up, so index 54321 now holds name_of(54322).
  EXPECT_EQ(names()[chosen], name_of(chosen + 1));
  EXPECT_EQ(listbox_size(w.listbox), book_count - 1);
  EXPECT_EQ(tk::call({w.listbox, "get", std::to_string(chosen)}),
            name_of(chosen + 1) + ">" + path_of(chosen + 1));

  // Adding one more goes to the end of the file and of the window.
  hostile::type_into(w.name, "One more");
  hostile::type_into(w.path, "/bin/one-more");
  start = std::chrono::steady_clock::now();
  console_of([&] { tk::call({w.add_btn, "invoke"}); });
  note("adding a book to 99999 (reload included)", start);
  // There are back to 100000 names, with the new one last in both memory and the listbox.
  EXPECT_EQ(names().size(), static_cast<std::size_t>(book_count));
  EXPECT_EQ(names().back(), "One more");
  EXPECT_EQ(tk::call({w.listbox, "get", "end"}), "One more>/bin/one-more");
}

TEST_F(large_config_test, the_schedule_editor_lists_all_100000_names) {
  corvane& p = make_program();
  p.load_config();
  auto start = std::chrono::steady_clock::now();
  const scheduler::schedule_editor_widgets w = scheduler::build_schedule_editor(p);
  tk::call({"update"});
  note("opening the schedule editor", start);
  EXPECT_EQ(listbox_size(w.listbox), book_count);
  choose_row(w.listbox, book_count - 1);
  EXPECT_EQ(p.now_book, name_of(book_count - 1));
}

}  // namespace
