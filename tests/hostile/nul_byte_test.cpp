// NUL bytes inside config.ini: a NUL is a valid UTF-8 character, so the
// load keeps it; a path holding one cannot be a file name, so starting it is
// refused (EINVAL) with the error box, and nothing else is started in its
// place. Listing, choosing and deleting such entries work byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "scheduler/schedule_editor.h"
#include "tk/call.h"

namespace {

using namespace hostile;
using namespace std::string_literals;

class nul_byte_test : public hostile::hostile_test {
 protected:
  // A recording book at dir/rec; the NUL path names dir/rec and more after
  // the NUL, so a start that cut the path at the NUL would run it.
  std::string nul_path() { return book_at("rec") + "\0tail"s; }
};

TEST_F(nul_byte_test, a_nul_in_a_path_loads_and_starting_it_gives_the_einval_box_and_runs_nothing) {
  const std::string path = nul_path();
  write_config(hostile::crlf_lines({book_line_of("Nul book", path), book_line_of("Next", "/bin/next")}));
  const std::string before = read_config();
  corvane& p = make_program();
  book_test::watch_focus(*boxes);

  const dialogs::open_book_widgets w = dialogs::build_open_book_window(p);
  tk::call({"update"});
  EXPECT_EQ(names(), (strings{"Nul book", "Next"}));
  EXPECT_EQ(paths(), (strings{path, "/bin/next"}));
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"Nul book", "Next"}));

  choose_row(w.listbox, 0);
  tk::call({w.open_button, "invoke"});
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"error", "錯誤", "無法開啟電子書 Nul book \n 未知錯誤: [Errno 22] Invalid argument"}}));
  const strings trail = book_test::focus_trail();
  ASSERT_GE(trail.size(), 2u);
  EXPECT_EQ(trail[trail.size() - 2], "box");
  EXPECT_EQ(trail.back(), "focus -force " + w.view);
  // The window goes on working, and the file before the NUL never ran.
  EXPECT_TRUE(tk::call({"winfo", "exists", w.view}) == "1");
  EXPECT_TRUE(record_run_log::wait_for(runs, 1, std::chrono::seconds(1)).empty());
  EXPECT_EQ(read_config(), before);
}

TEST_F(nul_byte_test, a_nul_in_a_name_is_listed_chosen_and_deleted_byte_for_byte) {
  const std::string name = "Nu\0ll [x]"s;
  const std::string path = "/bin/a\0b"s;
  const strings lines = {"# keep \0 this comment"s, book_line_of(name, path), book_line_of("Other", "/bin/other")};
  corvane& p = program_with(hostile::crlf_lines(lines));
  EXPECT_EQ(names(), (strings{name, "Other"}));

  const dialogs::open_book_widgets open = dialogs::build_open_book_window(p);
  tk::call({"update"});
  EXPECT_EQ(listbox_rows(open.listbox), (strings{name, "Other"}));
  choose_row(open.listbox, 0);
  EXPECT_EQ(text_of(open.left_label), "目前已選擇: " + name);

  const scheduler::schedule_editor_widgets editor = scheduler::build_schedule_editor(p);
  tk::call({"update"});
  EXPECT_EQ(listbox_rows(editor.listbox), (strings{name, "Other"}));
  choose_row(editor.listbox, 0);
  EXPECT_EQ(p.now_book, name);

  const dialogs::edit_book_widgets edit = dialogs::build_edit_book_window(p);
  tk::call({"update"});
  EXPECT_EQ(listbox_rows(edit.listbox), (strings{name + ">" + path, "Other>/bin/other"}));
  choose_row(edit.listbox, 0);
  const std::string printed = console_of([&] { tk::call({edit.delete_btn, "invoke"}); });
  EXPECT_EQ(printed, "[info]刪除: " + book_line_of(name, path) + "\n\n");
  EXPECT_EQ(read_config(), hostile::crlf_lines({lines[0], lines[2]}));
  EXPECT_EQ(names(), strings{"Other"});
  EXPECT_EQ(listbox_rows(edit.listbox), strings{"Other>/bin/other"});
  EXPECT_TRUE(boxes->boxes().empty());
}

}  // namespace
