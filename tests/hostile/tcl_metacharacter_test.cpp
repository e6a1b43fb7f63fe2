// Names and paths full of Tcl's special characters ([exec ...], $var, braces,
// backslashes, quotes, semicolons, a leading dash) go through every book
// window as plain text: added, listed, started and deleted as the lines say,
// and nothing is ever run as script.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "books/read_back_rule.h"
#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "scheduler/schedule_editor.h"
#include "scheduler/schedule_entry.h"
#include "scheduler/scheduler_thread.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace {

using namespace hostile;

// A display name and the file name of its executable in the test's folder.
struct hostile_book {
  std::string name;
  std::string file;
};

const std::vector<hostile_book> hostile_books = {
    {"[exec touch X]", "[exec touch X]"},
    {"$env(HOME)", "$env(HOME)"},
    {"a;b [exec touch X];", "run;[exec touch X];"},
    {"back\\slash\\n \\[exec touch X\\]", "back\\slash\\[x]"},
    {"\"quoted\" name", "q\"uote\"d"},
    {"{open", "br{ace"},
    {"close}", "brace}d"},
    {"{[exec touch X]}", "{$env(HOME)}"},
    {"-text [exec touch X]", "-command"},
    {"x [exec touch X] $env(HOME) { } \\ \" ; $::tcl_platform(os)", "all [exec touch X] $env(HOME) {} \\ \" ;"},
};

class tcl_metacharacter_test : public hostile::hostile_test {
 protected:
  std::string typed_path(const hostile_book& b) { return dir->file(b.file); }
};

TEST_F(tcl_metacharacter_test, added_in_the_add_delete_window_as_typed_and_read_back_by_the_reader_rules) {
  corvane& p = program_with(std::string(books::default_config_text()));
  const dialogs::edit_book_widgets w = dialogs::build_edit_book_window(p);
  tk::call({"update"});

  std::string expected_file(books::default_config_text());
  strings expected_rows = {"無可用電子書"};
  // Braces and (in a path) double quotes would not read back: those books
  // are refused with a warning naming each value and its characters.
  const auto refusal = [&](const hostile_book& b) -> std::string {
    const std::string path = typed_path(b);
    std::vector<std::string> paragraphs;
    if (b.name == "{open") paragraphs = {books::refusal_text(b.name, {"{"}), books::refusal_text(path, {"{"})};
    if (b.name == "close}") paragraphs = {books::refusal_text(b.name, {"}"}), books::refusal_text(path, {"}"})};
    if (b.name == "{[exec touch X]}")
      paragraphs = {books::refusal_text(b.name, {"{", "}"}), books::refusal_text(path, {"{", "}"})};
    if (b.name == "\"quoted\" name") paragraphs = {books::refusal_text(path, {"\""})};
    if (b.name.starts_with("x [exec"))
      paragraphs = {books::refusal_text(b.name, {"{", "}"}), books::refusal_text(path, {"{", "}", "\""})};
    std::string text;
    for (const std::string& p : paragraphs) text += (text.empty() ? "" : "\n") + p;
    return text;
  };
  std::size_t added = 0;
  for (const hostile_book& b : hostile_books) {
    SCOPED_TRACE(b.name);
    boxes->clear();
    const std::string path = typed_path(b);
    hostile::type_into(w.name, b.name);
    hostile::type_into(w.path, path);
    const std::string printed = console_of([&] { tk::call({w.add_btn, "invoke"}); });

    if (const std::string refused = refusal(b); !refused.empty()) {
      EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"warning", "警告", refused}}));
      EXPECT_EQ(read_config(), expected_file);
      EXPECT_EQ(printed, "");
      EXPECT_EQ(listbox_rows(w.listbox), expected_rows);
      continue;
    }
    ++added;
    // The line holds the typed texts byte for byte; the file only grew by it.
    expected_file += "\r\n" + book_line_of(b.name, path);
    EXPECT_EQ(read_config(), expected_file);
    EXPECT_EQ(printed, "[info]新增 " + book_line_of(b.name, path) + " 到配置檔案\n[info]加載配置檔案\n");
    EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "電子書名稱 " + b.name + " 已新增到設定檔!"},
                                                         {"info", "資訊", "配置檔案刷新成功!"}}));
    // The window shows the row as typed; the boxes keep their text.
    expected_rows.push_back(b.name + ">" + path);
    EXPECT_EQ(listbox_rows(w.listbox), expected_rows);
    EXPECT_EQ(tk::get_list_var(w.exists_books), expected_rows);
    EXPECT_EQ(tk::call({w.name, "get", "1.0", "end-1c"}), b.name);
    // The reload gives back exactly what was typed.
    EXPECT_EQ(names().back(), b.name);
    EXPECT_EQ(paths().back(), path);
  }
  EXPECT_EQ(added, 5u);
  EXPECT_EQ(names().size(), added);
  expect_no_marker();
}

TEST_F(tcl_metacharacter_test, the_open_book_window_lists_them_exactly_and_starts_exactly_the_stored_file) {
  strings lines;
  for (const hostile_book& b : hostile_books) lines.push_back(book_line_of(b.name, typed_path(b)));
  write_config(hostile::crlf_lines(lines));
  const std::string before = read_config();
  corvane& p = make_program();

  // A recording book at the path as typed and at the path as read back: only
  // the second may start.
  for (const hostile_book& b : hostile_books) {
    book_at(b.file);
    book_at(std::filesystem::path(path_as_read(typed_path(b))).filename().string());
  }

  const dialogs::open_book_widgets w = dialogs::build_open_book_window(p);
  tk::call({"update"});
  strings stored_names;
  for (const hostile_book& b : hostile_books) stored_names.push_back(name_as_read(b.name));
  EXPECT_EQ(listbox_rows(w.listbox), stored_names);
  EXPECT_EQ(text_of(w.count_label), "電子書數量 " + std::to_string(hostile_books.size()));
  EXPECT_EQ(names(), stored_names);

  for (std::size_t i = 0; i < hostile_books.size(); ++i) {
    const hostile_book& b = hostile_books[i];
    SCOPED_TRACE(b.name);
    choose_row(w.listbox, static_cast<int>(i));
    EXPECT_EQ(text_of(w.left_label), "目前已選擇: " + name_as_read(b.name));
    EXPECT_EQ(p.booK_name, name_as_read(b.name));
    tk::call({w.open_button, "invoke"});
    const auto records = record_run_log::wait_for(runs, i + 1);
    ASSERT_EQ(records.size(), i + 1);
    // One argument: the stored path, as one word, nothing substituted.
    EXPECT_EQ(records.back().argv, strings{path_as_read(typed_path(b))});
    EXPECT_EQ(records.back().cwd, dir->path());
  }
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_EQ(read_config(), before);
  expect_no_marker();
}

TEST_F(tcl_metacharacter_test, each_row_deletes_its_own_line_and_leaves_every_other_byte) {
  const strings keep = {"# [exec touch X] a comment stays", "Add>{plain}~{/bin/plain}"};
  strings lines = {keep[0]};
  for (const hostile_book& b : hostile_books) lines.push_back(book_line_of(b.name, typed_path(b)));
  lines.push_back(keep[1]);
  corvane& p = program_with(hostile::crlf_lines(lines));

  const dialogs::edit_book_widgets w = dialogs::build_edit_book_window(p);
  tk::call({"update"});
  // Opened anew, the window lists what the reader made of each line.
  strings rows;
  for (const hostile_book& b : hostile_books)
    rows.push_back(name_as_read(b.name) + ">" + path_as_read(typed_path(b)));
  rows.push_back("plain>/bin/plain");
  EXPECT_EQ(listbox_rows(w.listbox), rows);

  // Delete from the back, row by row; each time exactly one line goes.
  for (std::size_t i = hostile_books.size(); i-- > 0;) {
    const hostile_book& b = hostile_books[i];
    SCOPED_TRACE(b.name);
    choose_row(w.listbox, static_cast<int>(i));
    const std::string printed = console_of([&] { tk::call({w.delete_btn, "invoke"}); });
    EXPECT_EQ(printed, "[info]刪除: " + book_line_of(b.name, typed_path(b)) + "\n\n");
    lines.erase(lines.begin() + static_cast<long>(i) + 1);
    EXPECT_EQ(read_config(), hostile::crlf_lines(lines));
    rows.erase(rows.begin() + static_cast<long>(i));
    EXPECT_EQ(listbox_rows(w.listbox), rows);
    EXPECT_EQ(names().size(), i + 1);
  }
  EXPECT_EQ(read_config(), hostile::crlf_lines(keep));
  EXPECT_EQ(names(), strings{"plain"});
  EXPECT_TRUE(boxes->boxes().empty());
  expect_no_marker();
}

TEST_F(tcl_metacharacter_test, schedule_editor_rows_and_its_schedule_line_keep_the_names) {
  strings lines;
  for (const hostile_book& b : hostile_books) lines.push_back(book_line_of(b.name, typed_path(b)));
  corvane& p = program_with(hostile::crlf_lines(lines));

  const scheduler::schedule_editor_widgets w = scheduler::build_schedule_editor(p);
  tk::call({"update"});
  strings stored_names;
  for (const hostile_book& b : hostile_books) stored_names.push_back(name_as_read(b.name));
  EXPECT_EQ(listbox_rows(w.listbox), stored_names);
  for (std::size_t i = 0; i < hostile_books.size(); ++i) {
    choose_row(w.listbox, static_cast<int>(i));
    EXPECT_EQ(text_of(w.info_name), "目前已選擇:\n " + stored_names[i]);
  }

  // The last row (every character at once) gets a weekly entry that never
  // comes due, so the restarted scheduler runs nothing.
  const std::string name = stored_names.back();
  tk::set_var(w.entry_var1, "7:14:5");
  tk::set_var(w.entry_var2, "");
  const std::string before = read_config();
  const std::string printed = console_of([&] { tk::call({w.add_auto_btn, "invoke"}); });
  const std::string line = "AutoOpen>[" + name + "]~[FORMAT-A=Week:7Hour:14Min:5]";
  EXPECT_EQ(read_config(), before + "\r\n" + line);
  EXPECT_NE(printed.find("Time : FORMAT-A=Week:7Hour:14Min:5\n"), std::string::npos) << printed;
  EXPECT_EQ(*p.auto_open_list(), strings{line});
  // The scheduler reads the same name back out of the line.
  const auto task = scheduler::parse_schedule_line(line);
  ASSERT_TRUE(task.has_value());
  EXPECT_EQ(task->book_name, name);
  const std::vector<recorded_box> shown = boxes->boxes();
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), (recorded_box{"info", "資訊", "電子書 " + name + " 將會在時間 每個星期7的 14點 5分 自動開啟!"}));

  // The restarted scheduler reads the line back; stop it before the object goes.
  if (const auto scheduler = p.auto_book_thread.get()) {
    scheduler->stop.request_stop();
    EXPECT_TRUE(scheduler->wait_finished(std::chrono::seconds(10)));
  }
  EXPECT_EQ(std::filesystem::exists(runs), false);
  expect_no_marker();
}

}  // namespace
