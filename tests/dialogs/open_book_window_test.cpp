// The open-book window driven through its real widgets: the silent reload,
// rows and labels, the selection label, starting the chosen row's own
// executable, the two boxes, and rows whose entries changed underneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/book_entry_window_support.h"
#include "dialogs/book_window_fixture.h"
#include "dialogs/open_book_window.h"
#include "platform/record_run_log.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/widgets.h"

namespace {

using namespace book_test;
using strings = std::vector<std::string>;

// Each test gets a runs file and RECORD_RUN_OUT naming it. Every copy of the record-run program
// started as a book then leaves a record there, and a missing file means no process was started.
class open_book_window_test : public book_test::book_window_test {
 protected:
  void SetUp() override {
    book_window_test::SetUp();
    runs = dir->file("runs.txt");
    out_env = std::make_unique<book_test::scoped_env>("RECORD_RUN_OUT", runs);
  }
  void TearDown() override {
    // The scoped variable is ended before the base teardown runs.
    out_env.reset();
    book_window_test::TearDown();
  }
  dialogs::open_book_widgets open() {
    dialogs::open_book_widgets w = dialogs::build_open_book_window(*program);
    // The update lets geometry and packing settle before tests read them.
    tk::call({"update"});
    return w;
  }
  std::string book_copy(const std::string& name) {
    const std::string path = dir->file(name);
    // The path becomes a book's executable in the config, so starting that book runs the
    // record-run program.
    book_test::copy_executable(book_test::record_run_program(), path);
    return path;
  }
  std::string runs;
  std::unique_ptr<book_test::scoped_env> out_env;
};

TEST_F(open_book_window_test, opening_reloads_silently_and_lists_every_book_with_its_count) {
  // Lines are "Add>{name}~{path}" ended by CRLF. A repeated name still gives its own row.
  write_config("Add>{A book}~{/a}\r\nAdd>{C:\\dir name}~{/c}\r\nAdd>{A book}~{/a2}\r\n");
  corvane& p = make_program();
  ASSERT_TRUE(p.books()->book_name_list.empty());
  dialogs::open_book_widgets w;
  const std::string printed = console_of([&] { w = open(); });

  // The reload on opening prints only this line and shows no box.
  EXPECT_EQ(printed, "[info]加載配置檔案\n");
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_EQ(p.books()->book_name_list, (strings{"A book", "C:\\dir name", "A book"}));
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"A book", "C:\\dir name", "A book"}));
  EXPECT_EQ(text_of(w.left_label), "尚未選擇");
  EXPECT_EQ(text_of(w.count_label), "電子書數量 3");
  EXPECT_FALSE(p.no_book_in_list);

  EXPECT_EQ(tk::call({"wm", "title", w.view}), "OpenBook");
  EXPECT_EQ(tk::call({"winfo", "toplevel", w.view}), w.view);
  EXPECT_EQ(tk::call({"winfo", "parent", w.view}), ".");
  // Only the size is checked, because the position after "+" varies.
  EXPECT_EQ(tk::call({"wm", "geometry", w.view}).substr(0, 8), "480x320+");
  EXPECT_EQ(tk::call({"wm", "resizable", w.view}), "0 0");
  EXPECT_EQ(option(w.listbox, "-font"), "Arial 10");
  EXPECT_EQ(tk::call({"winfo", "class", w.left_label}), "Message");
  EXPECT_EQ(tk::call({"winfo", "class", w.count_label}), "Message");
  EXPECT_EQ(tk::call({"pack", "slaves", w.view}),
            tk::join_list({w.listbox, w.left_label, w.count_label, w.open_button}));
  EXPECT_EQ(packed(w.listbox, "-side"), "top");
  EXPECT_EQ(packed(w.listbox, "-fill"), "both");
  EXPECT_EQ(packed(w.listbox, "-expand"), "1");
  EXPECT_EQ(packed(w.left_label, "-side"), "left");
  EXPECT_EQ(packed(w.count_label, "-side"), "right");
  EXPECT_EQ(packed(w.open_button, "-side"), "bottom");
  const std::pair<const char*, const char*> button_options[] = {
      {"-text", "開啟電子書"}, {"-anchor", "se"},    {"-padx", "10"},        {"-pady", "10"},
      {"-borderwidth", "2"},  {"-relief", "groove"}, {"-bg", "#85e2ff"},    {"-fg", "black"}};
  for (const auto& [name, value] : button_options) EXPECT_EQ(option(w.open_button, name), value) << name;
}

TEST_F(open_book_window_test, a_line_added_by_hand_shows_at_the_next_opening_while_older_windows_keep_their_rows) {
  write_config("Add>{First}~{/1}\r\n");
  make_program();
  const auto first = open();
  // The config is changed on disk between openings, so the second window shows the reloaded list.
  write_config("Add>{First}~{/1}\r\nAdd>{Second}~{/2}\r\n");
  const auto second = open();
  EXPECT_EQ(listbox_rows(second.listbox), (strings{"First", "Second"}));
  EXPECT_EQ(text_of(second.count_label), "電子書數量 2");
  // The first window keeps the rows it was built with.
  EXPECT_EQ(listbox_rows(first.listbox), strings{"First"});
  EXPECT_EQ(text_of(first.count_label), "電子書數量 1");
  EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(open_book_window_test, an_empty_list_shows_the_placeholder_and_the_button_answers_no_book) {
  write_config("Add>{Gone}~{/gone}\r\n");
  corvane& p = make_program();
  tk::call({"toplevel", ".settings"});
  p.clean_config(".settings");  // afterwards the window lists no books
  // Boxes recorded so far are cleared so that only the window's own boxes are checked.
  boxes->clear();
  // A known earlier name lets the test see that choosing the placeholder row leaves it untouched.
  p.booK_name = "earlier";

  const auto w = open();
  EXPECT_EQ(listbox_rows(w.listbox), strings{"無可用電子書"});
  EXPECT_EQ(text_of(w.left_label), "選擇框已關閉");
  EXPECT_EQ(text_of(w.count_label), "電子書數量 0");
  EXPECT_TRUE(p.no_book_in_list);

  choose_row(w.listbox, 0);
  EXPECT_EQ(text_of(w.left_label), "選擇框已關閉");
  EXPECT_EQ(p.booK_name, "earlier");

  start_focus_log();
  tk::call({w.open_button, "invoke"});
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{no_book_box});
  EXPECT_TRUE(focus_returns_to(w.view));
  // No runs file means no book process was started.
  EXPECT_FALSE(std::filesystem::exists(runs));
}

TEST_F(open_book_window_test, choosing_a_row_names_it_exactly_as_stored) {
  // Names with double blanks, a backslash, quotes, brackets and a dollar sign, the second without
  // braces. Each must come back byte for byte in the rows, the label and booK_name.
  write_config("Add>{two  blanks\\back}~{/1}\r\nAdd>\"quoted\" [exec x] $y~/2\r\nAdd>{plain}~{/3}\r\n");
  corvane& p = make_program();
  const auto w = open();
  const strings names = {"two  blanks\\back", "\"quoted\" [exec x] $y", "plain"};
  EXPECT_EQ(listbox_rows(w.listbox), names);
  for (int i = 0; i < 3; ++i) {
    choose_row(w.listbox, i);
    EXPECT_EQ(text_of(w.left_label), "目前已選擇: " + names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(p.booK_name, names[static_cast<std::size_t>(i)]);
  }
  // Losing the selection changes nothing.
  tk::call({w.listbox, "selection", "clear", "0", "end"});
  tk::call({"event", "generate", w.listbox, "<<ListboxSelect>>"});
  EXPECT_EQ(text_of(w.left_label), "目前已選擇: plain");
}

TEST_F(open_book_window_test, each_row_of_the_same_name_starts_its_own_executable_and_the_window_stays) {
  const std::string first = book_copy("first.run");
  const std::string second = book_copy("second.run");
  // Two rows with the same name but different executables: the row's position, not its name, picks
  // which one starts.
  write_config("Add>{Same}~{" + first + "}\r\nAdd>{Same}~{" + second + "}\r\n");
  make_program();
  const auto w = open();
  EXPECT_EQ(text_of(w.count_label), "電子書數量 2");

  choose_row(w.listbox, 1);
  tk::call({w.open_button, "invoke"});
  // wait_for waits until that many records exist, since each start runs in its own process.
  ASSERT_EQ(record_run_log::wait_for(runs, 1).size(), 1u);
  choose_row(w.listbox, 0);
  tk::call({w.open_button, "invoke"});
  ASSERT_EQ(record_run_log::wait_for(runs, 2).size(), 2u);
  tk::call({w.open_button, "invoke"});  // again: a second process of the same book

  const auto records = record_run_log::wait_for(runs, 3);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].argv, strings{second});
  EXPECT_EQ(records[1].argv, strings{first});
  EXPECT_EQ(records[2].argv, strings{first});
  // Different pids show that pressing again starts a new process rather than reusing one.
  EXPECT_NE(records[1].pid, records[2].pid);
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_TRUE(tk::window_exists(w.view));
  // Starting a book keeps the window open and leaves the chosen row selected.
  EXPECT_EQ(tk::call({w.listbox, "curselection"}), "0");
}

TEST_F(open_book_window_test, the_button_without_a_chosen_row_does_nothing) {
  write_config("Add>{A}~{" + book_copy("a.run") + "}\r\n");
  make_program();
  const auto w = open();
  tk::call({w.open_button, "invoke"});
  choose_row(w.listbox, 0);
  // After the selection is cleared, the label still names A, yet pressing the button starts
  // nothing.
  tk::call({w.listbox, "selection", "clear", "0", "end"});  // as when text is chosen elsewhere
  tk::call({"event", "generate", w.listbox, "<<ListboxSelect>>"});
  tk::call({w.open_button, "invoke"});
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_EQ(text_of(w.left_label), "目前已選擇: A");
  // The wait gives a wrongly started process time to write its record before absence is checked.
  pump_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(std::filesystem::exists(runs));
}

TEST_F(open_book_window_test, a_failed_start_shows_its_box_and_the_window_keeps_working) {
  write_config("Add>{Missing book}~{" + dir->file("nowhere") + "}\r\nAdd>{Real}~{" + book_copy("real.run") + "}\r\n");
  make_program();
  const auto w = open();
  choose_row(w.listbox, 0);
  start_focus_log();
  tk::call({w.open_button, "invoke"});
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{
                {"error", "錯誤", "無法開啟電子書 Missing book \n 未知錯誤: [Errno 2] No such file or directory"}}));
  EXPECT_TRUE(focus_returns_to(w.view));
  EXPECT_TRUE(tk::window_exists(w.view));

  choose_row(w.listbox, 1);
  tk::call({w.open_button, "invoke"});
  EXPECT_EQ(record_run_log::wait_for(runs, 1).size(), 1u);
  // The box count stays at one, so the successful start added no box.
  EXPECT_EQ(boxes->boxes().size(), 1u);
}

TEST_F(open_book_window_test, a_row_whose_entry_is_gone_is_refused_and_each_window_keeps_its_own_state) {
  const std::string a = book_copy("a.run");
  const std::string b = book_copy("b.run");
  write_config("Add>{A}~{" + a + "}\r\nAdd>{B}~{" + b + "}\r\n");
  corvane& p = make_program();
  const auto older = open();

  // The lists change under the older window: A is gone, B moved to position 0.
  write_config("Add>{B}~{" + b + "}\r\n");
  const auto newer = open();
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    boxes->clear();
    choose_row(older.listbox, row);
    start_focus_log();
    tk::call({older.open_button, "invoke"});
    // Both rows of the older window are refused with the not-found box.
    EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{not_found_box});
    EXPECT_TRUE(focus_returns_to(older.view));
  }

  // A window opened with no books does not change what the older one does.
  write_config("# nothing\r\n");
  // A config with only a comment gives an empty list and sets no_book_in_list.
  const auto empty = open();
  EXPECT_TRUE(p.no_book_in_list);
  boxes->clear();
  choose_row(older.listbox, 0);
  EXPECT_EQ(text_of(older.left_label), "目前已選擇: A");
  tk::call({older.open_button, "invoke"});
  tk::call({empty.open_button, "invoke"});
  // The older window answers not found, not no book, so the flag set by the empty window does not
  // leak into it.
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{not_found_box, no_book_box}));

  // Once the file lists B first again, the newer window's row starts it.
  write_config("Add>{B}~{" + b + "}\r\n");
  // After this reload the list matches the newer window's rows again, so its row 0 starts b.
  p.refresh_config(".", false);
  boxes->clear();
  choose_row(newer.listbox, 0);
  tk::call({newer.open_button, "invoke"});
  const auto records = record_run_log::wait_for(runs, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, strings{b});
  EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(open_book_window_test, the_opening_method_returns_with_the_window_built) {
  write_config("Add>{A}~{/a}\r\n");
  corvane& p = make_program();
  const strings before = tk::split_list(tk::call({"winfo", "children", "."}));
  p.open_book_window();
  p.open_book_window();
  // Each call leaves one new child of the root, both titled and holding all four packed widgets
  // when the call returns.
  const strings opened = new_root_children(before);
  ASSERT_EQ(opened.size(), 2u);
  for (const std::string& w : opened) {
    EXPECT_EQ(tk::call({"wm", "title", w}), "OpenBook");
    EXPECT_EQ(tk::split_list(tk::call({"pack", "slaves", w})).size(), 4u);
  }
}

TEST_F(open_book_window_test, a_missing_icon_ends_the_building_with_the_titled_window_left) {
  write_config("Add>{A}~{/a}\r\n");
  make_program();
  std::filesystem::remove(dir->file("assets/open_book.ico"));
  const strings before = tk::split_list(tk::call({"winfo", "children", "."}));
  // Building stops with an exception at the missing icon.
  EXPECT_ANY_THROW(dialogs::build_open_book_window(*program));
  const strings opened = new_root_children(before);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(tk::call({"wm", "title", opened[0]}), "OpenBook");
  // The window stays, titled but with no widgets, which shows the title is set before the icon and
  // the widgets after it.
  EXPECT_EQ(tk::call({"winfo", "children", opened[0]}), "");
}

}  // namespace
