// The add/delete window driven through its real widgets: layout and notice,
// adding (row, boxes, reload), refusing input, deleting the right entry,
// the placeholder row, and rows whose entries changed underneath.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "books/read_back_rule.h"
#include "dialogs/book_entry_window_support.h"
#include "dialogs/book_window_fixture.h"
#include "dialogs/edit_book_window.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/vars.h"
#include "tk/widgets.h"

namespace {

using namespace book_test;
using strings = std::vector<std::string>;

// Expected for both the empty-name and the empty-path refusal, so the box does not say which field
// was empty.
const recorded_box empty_warning{"warning", "警告", "電子書名稱和路徑不能留空!"};

// Adds only a way to open the window; the program, the recorded boxes, the config file helpers and
// the focus log all come from book_window_test.
class edit_book_window_test : public book_test::book_window_test {
 protected:
  // The single Tk update settles packing, geometry and the list variable before a test queries
  // winfo or pack. The widget paths are returned so tests can press the real buttons.
  dialogs::edit_book_widgets open() {
    dialogs::edit_book_widgets w = dialogs::build_edit_book_window(*program);
    tk::call({"update"});
    return w;
  }
};

TEST_F(edit_book_window_test, the_window_lists_the_books_in_memory_with_its_layout_and_notice) {
  // The file is rewritten after the program has loaded it. Only the two loaded entries are listed
  // below, and the empty console and box list show that opening neither reloads nor logs.
  corvane& p = program_with("Add>{my book}~{C:\\Books\\a.exe}\r\nAdd>{B}~{/b}\r\n");
  // Opening does not reload: what memory holds is listed, not the file.
  write_config("Add>{Other}~{/other}\r\n");
  dialogs::edit_book_widgets w;
  const std::string printed = console_of([&] { w = open(); });
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(boxes->boxes().empty());

  // Each row is "name>path" for one loaded entry, in file order, without the braces the file wraps
  // around each part.
  const strings rows = {"my book>C:\\Books\\a.exe", "B>/b"};
  EXPECT_EQ(listbox_rows(w.listbox), rows);
  EXPECT_EQ(tk::get_list_var(w.exists_books), rows);
  EXPECT_EQ(option(w.listbox, "-listvariable"), w.exists_books);
  // The flag stays false because at least one entry was loaded.
  EXPECT_FALSE(p.no_book_in_list);

  EXPECT_EQ(tk::call({"wm", "title", w.view}), "新增電子書");
  EXPECT_EQ(tk::call({"winfo", "parent", w.view}), ".");
  expect_window_fits(w.view, 700, 500);
  EXPECT_EQ(tk::call({"wm", "resizable", w.view}), "0 0");

  const strings slaves = tk::split_list(tk::call({"pack", "slaves", w.view}));
  // In pack order: heading, listbox, name caption, name box, path caption, path box, notice, add
  // button, delete button. Slots 2 and 4 are the captions checked in the loop further down.
  ASSERT_EQ(slaves.size(), 9u);
  EXPECT_EQ(slaves[0], w.list_name);
  EXPECT_EQ(slaves[1], w.listbox);
  EXPECT_EQ(slaves[3], w.name);
  EXPECT_EQ(slaves[5], w.path);
  EXPECT_EQ(slaves[6], w.info_layout);
  EXPECT_EQ(slaves[7], w.add_btn);
  EXPECT_EQ(slaves[8], w.delete_btn);

  EXPECT_EQ(text_of(w.list_name), "可用電子書列表:");
  EXPECT_EQ(tk::call({"winfo", "class", w.list_name}), "Message");
  // 100 pixels, or as much more as the heading needs to stay on one line.
  EXPECT_GE(std::stoi(option(w.list_name, "-width")), 100);
  // Idle tasks run first so reqheight reflects any wrapping. A height under two line spaces of the
  // font means the heading fits on one line.
  tk::call({"update", "idletasks"});
  EXPECT_LT(std::stoi(tk::call({"winfo", "reqheight", w.list_name})),
            2 * std::stoi(tk::call({"font", "metrics", "Arial 10", "-linespace"})))
      << "the heading wraps";
  EXPECT_EQ(option(w.list_name, "-font"), "Arial 10");
  EXPECT_EQ(packed(w.list_name, "-anchor"), "nw");
  EXPECT_EQ(packed(w.list_name, "-side"), "top");
  EXPECT_EQ(packed(w.list_name, "-padx"), "10");
  EXPECT_EQ(packed(w.list_name, "-pady"), "10");

  EXPECT_EQ(option(w.listbox, "-font"), "Arial 10");
  EXPECT_EQ(option(w.listbox, "-height"), "27");
  EXPECT_EQ(option(w.listbox, "-width"), "50");
  EXPECT_EQ(packed(w.listbox, "-side"), "left");
  EXPECT_EQ(packed(w.listbox, "-anchor"), "w");
  EXPECT_EQ(packed(w.listbox, "-padx"), "10");

  // Unlike the heading, both captions keep a fixed width of 100.
  for (const auto& [message, text] : {std::pair{slaves[2], "電子書名稱"}, std::pair{slaves[4], "執行檔路徑"}}) {
    EXPECT_EQ(tk::call({"winfo", "class", message}), "Message");
    EXPECT_EQ(text_of(message), text);
    EXPECT_EQ(option(message, "-width"), "100");
    EXPECT_EQ(option(message, "-font"), "Arial 10");
    EXPECT_EQ(packed(message, "-side"), "top");
  }
  for (const std::string& box : {w.name, w.path}) {
    EXPECT_EQ(tk::call({"winfo", "class", box}), "Text");
    EXPECT_EQ(option(box, "-height"), "5");
    EXPECT_EQ(option(box, "-width"), "40");
    // "end-1c" drops the newline a Tk text widget always keeps at its end, so an empty box reads
    // as "".
    EXPECT_EQ(tk::call({box, "get", "1.0", "end-1c"}), "");
  }

  const std::string pad(8, ' ');
  // Compared exactly: a leading newline, each line indented by eight spaces, and a trailing indent
  // with no line end.
  const std::string notice = "\n" + pad + "電子書路徑不能出現特殊字符\n" + pad +
                             "(如 \"'\", '\"', \"\\\", \"*\", \"%\", \"~\")\n" + pad + "如果路徑包含特殊字符可能\n" +
                             pad + "在啟動電子書時失敗\n" + pad;
  EXPECT_EQ(tk::call({"winfo", "class", w.info_layout}), "Label");
  EXPECT_EQ(text_of(w.info_layout), notice);
  EXPECT_EQ(option(w.info_layout, "-font"), "Arial 10");
  EXPECT_EQ(packed(w.info_layout, "-padx"), "10");

  struct button_case {
    std::string button;
    // Two buttons whose text, inner padx and colours differ; the loop checks these alongside the
    // padding, border and relief they share.
    strings expected;  // text, padx, bg, fg
  };
  for (const auto& [button, expected] : {button_case{w.add_btn, {"立即新增!", "100", "#85e2ff", "black"}},
                                         button_case{w.delete_btn, {"刪除電子書", "98", "#eb3434", "white"}}}) {
    EXPECT_EQ(option(button, "-text"), expected[0]);
    EXPECT_EQ(option(button, "-padx"), expected[1]);
    EXPECT_EQ(option(button, "-bg"), expected[2]);
    EXPECT_EQ(option(button, "-fg"), expected[3]);
    EXPECT_EQ(option(button, "-pady"), "10");
    EXPECT_EQ(option(button, "-borderwidth"), "2");
    EXPECT_EQ(option(button, "-relief"), "groove");
    EXPECT_EQ(packed(button, "-padx"), "10");
    EXPECT_EQ(packed(button, "-pady"), "10");
  }
}

TEST_F(edit_book_window_test, adding_writes_confirms_reloads_and_appends_the_row_as_typed) {
  corvane& p = program_with("Add>{A}~{/a}\r\n");
  const auto w = open();
  type_into(w.name, "my book");
  type_into(w.path, "C:\\Books\\b.exe");
  start_focus_log();
  const std::string printed = console_of([&] { tk::call({w.add_btn, "invoke"}); });

  EXPECT_EQ(read_config(), "Add>{A}~{/a}\r\n\r\nAdd>{my book}~{C:\\Books\\b.exe}");
  // The add is logged, then the reload, and each shows its own info box.
  EXPECT_EQ(printed, "[info]新增 Add>{my book}~{C:\\Books\\b.exe} 到配置檔案\n[info]加載配置檔案\n");
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "電子書名稱 my book 已新增到設定檔!"},
                                                        {"info", "資訊", "配置檔案刷新成功!"}}));
  // Each box is followed by forcing focus back onto the window: two boxes give two returns.
  EXPECT_EQ(book_test::focus_trail(), (strings{"box", "focus -force " + w.view, "box", "focus -force " + w.view}));
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"A>/a", "my book>C:\\Books\\b.exe"}));
  EXPECT_EQ(names(), (strings{"A", "my book"}));
  EXPECT_EQ(paths(), (strings{"/a", "C:\\Books\\b.exe"}));
  // The boxes are not cleared, so pressing add again writes the same entry a second time;
  // duplicates are not refused.
  EXPECT_EQ(tk::call({w.name, "get", "1.0", "end-1c"}), "my book") << "the boxes keep their text";
  EXPECT_FALSE(p.no_book_in_list);

  // The same text again: a second identical line and row.
  tk::call({w.add_btn, "invoke"});
  EXPECT_EQ(read_config(),
            "Add>{A}~{/a}\r\n\r\nAdd>{my book}~{C:\\Books\\b.exe}\r\nAdd>{my book}~{C:\\Books\\b.exe}");
  EXPECT_EQ(listbox_rows(w.listbox).size(), 3u);
  EXPECT_EQ(names().size(), 3u);
}

TEST_F(edit_book_window_test, empty_and_unreadable_back_input_is_refused_without_a_row_or_a_line) {
  program_with("Add>{A}~{/a}\r\n");
  const std::string before = read_config();
  const auto w = open();
  // Builds the expected warning from books::refusal_text. In {"\\n"} the reported character is the
  // two-character text backslash-n, not a line break.
  const auto refused = [](const std::string& value, strings characters) {
    return recorded_box{"warning", "警告", books::refusal_text(value, characters)};
  };
  struct refusal {
    const char* label;
    std::string name, path;
    recorded_box box;
  };
  // The empty cases share empty_warning; each other case names the characters in its value that
  // caused the refusal.
  const refusal cases[] = {
      {"empty name", "", "/p", empty_warning},
      {"empty path", "N", "", empty_warning},
      {"a line end typed in the name", "first\nsecond", "/p", refused("first\nsecond", {"\\n"})},
      {"\">\" in the name", "a>b", "/p", refused("a>b", {">"})},
      {"\"~\" in the path", "N", "C:\\PROGRA~1\\b.exe", refused("C:\\PROGRA~1\\b.exe", {"~"})},
      {"braces the reader would drop", "{my} book", "/p", refused("{my} book", {"{", "}"})},
      {"a quoted path", "N", "\"/x y\"", refused("\"/x y\"", {"\""})},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.label);
    // Boxes are cleared and both fields are retyped every round, so no earlier case's box or text
    // leaks into this one.
    boxes->clear();
    type_into(w.name, c.name);
    type_into(w.path, c.path);
    start_focus_log();
    tk::call({w.add_btn, "invoke"});
    EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{c.box});
    EXPECT_TRUE(focus_returns_to(w.view));
    // A refusal writes nothing, adds no row and leaves the typed text in place for correction.
    EXPECT_EQ(read_config(), before);
    EXPECT_EQ(listbox_rows(w.listbox), strings{"A>/a"});
    EXPECT_EQ(tk::call({w.name, "get", "1.0", "end-1c"}), c.name);
    EXPECT_EQ(tk::call({w.path, "get", "1.0", "end-1c"}), c.path);
  }
  EXPECT_EQ(names(), strings{"A"});
}

TEST_F(edit_book_window_test, a_failing_write_is_reported_and_changes_no_row_and_nothing_in_memory) {
  program_with("Add>{A}~{/a}\r\nAdd>{B}~{/b}\r\n");
  const auto w = open();
  // With a folder where the config file should be, every write fails with "[Errno 21] Is a
  // directory", which the expected error text embeds.
  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  // Requires exactly one error box, then focus back on the window, then clears the box list so the
  // next step starts empty.
  const auto expect_error_box = [&] {
    const std::vector<recorded_box> shown = boxes->boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "error");
    EXPECT_EQ(shown[0].text, "寫入設定檔失敗! [Errno 21] Is a directory");
    EXPECT_TRUE(focus_returns_to(w.view));
    boxes->clear();
  };

  type_into(w.name, "N");
  type_into(w.path, "/p");
  start_focus_log();
  tk::call({w.add_btn, "invoke"});
  expect_error_box();
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"A>/a", "B>/b"}));

  // A delete that cannot be written leaves the row and the entry: the file
  // still holds the book.
  choose_row(w.listbox, 1);
  start_focus_log();
  const std::string printed = console_of([&] { tk::call({w.delete_btn, "invoke"}); });
  expect_error_box();
  EXPECT_EQ(printed, "");
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"A>/a", "B>/b"}));
  EXPECT_EQ(names(), (strings{"A", "B"}));
  EXPECT_EQ(paths(), (strings{"/a", "/b"}));
  EXPECT_TRUE(std::filesystem::is_directory(config));

  // Once the file is back, the same row deletes its entry.
  std::filesystem::remove(config);
  write_config("Add>{A}~{/a}\r\nAdd>{B}~{/b}\r\n");
  choose_row(w.listbox, 1);
  tk::call({w.delete_btn, "invoke"});
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_EQ(names(), strings{"A"});
  EXPECT_EQ(read_config(), "Add>{A}~{/a}\r\n");
}

TEST_F(edit_book_window_test, deleting_removes_the_chosen_entry_among_same_names_and_only_its_line) {
  // Both "Same" rows share a name, so picking row 1 shows deletion follows the position, not the
  // name: only "/b" goes.
  const std::string file = "Add>{Same}~{/a}\r\nAdd>{Same}~{/b}\r\nAdd>{Other}~{/c}\r\n";
  program_with(file);
  const auto w = open();
  choose_row(w.listbox, 1);
  const std::string printed = console_of([&] { tk::call({w.delete_btn, "invoke"}); });

  EXPECT_EQ(listbox_rows(w.listbox), (strings{"Same>/a", "Other>/c"}));
  EXPECT_EQ(tk::get_list_var(w.exists_books), (strings{"Same>/a", "Other>/c"}));
  EXPECT_EQ(names(), (strings{"Same", "Other"}));
  EXPECT_EQ(paths(), (strings{"/a", "/c"}));
  EXPECT_EQ(read_config(), "Add>{Same}~{/a}\r\nAdd>{Other}~{/c}\r\n");
  // The log names the removed line and is followed by an extra empty line.
  EXPECT_EQ(printed, "[info]刪除: Add>{Same}~{/b}\n\n");
  EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(edit_book_window_test, deleting_one_of_two_identical_entries_keeps_the_other_in_memory_only) {
  // Rows 0 and 2 are identical. Deleting row 2 drops every matching line from the file, yet memory
  // still holds the row 0 entry.
  program_with("Add>{X}~{/p}\r\nAdd>{Y}~{/q}\r\nAdd>{X}~{/p}\r\n");
  const auto w = open();
  choose_row(w.listbox, 2);
  tk::call({w.delete_btn, "invoke"});
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"X>/p", "Y>/q"}));
  EXPECT_EQ(names(), (strings{"X", "Y"}));
  EXPECT_EQ(read_config(), "Add>{Y}~{/q}\r\n");

  // The remaining X row still stands for its entry in memory, so it goes too.
  choose_row(w.listbox, 0);
  tk::call({w.delete_btn, "invoke"});
  EXPECT_EQ(listbox_rows(w.listbox), strings{"Y>/q"});
  EXPECT_EQ(names(), strings{"Y"});
  EXPECT_EQ(read_config(), "Add>{Y}~{/q}\r\n");
}

TEST_F(edit_book_window_test, an_empty_list_shows_the_placeholder_and_the_delete_button_says_no_book) {
  // A file with only a comment gives no entries: the listbox shows one placeholder row and the
  // flag is set.
  corvane& p = program_with("# none\r\n");
  const auto w = open();
  EXPECT_EQ(listbox_rows(w.listbox), strings{"無可用電子書"});
  EXPECT_TRUE(p.no_book_in_list);

  start_focus_log();
  // While the flag is set, delete answers with no_book_box, whatever row is chosen.
  tk::call({w.delete_btn, "invoke"});
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{no_book_box});
  EXPECT_TRUE(focus_returns_to(w.view));

  // A book added here follows the placeholder; the button keeps its answer.
  boxes->clear();
  type_into(w.name, "N");
  type_into(w.path, "/n");
  // The added book is appended after the placeholder, and the flag stays set. Choosing the new row
  // still gets no_book_box, and N remains in memory and in the file.
  tk::call({w.add_btn, "invoke"});
  EXPECT_EQ(listbox_rows(w.listbox), (strings{"無可用電子書", "N>/n"}));
  EXPECT_EQ(names(), strings{"N"});
  boxes->clear();
  choose_row(w.listbox, 1);
  tk::call({w.delete_btn, "invoke"});
  EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{no_book_box});
  EXPECT_EQ(names(), strings{"N"});
  EXPECT_EQ(read_config(), "# none\r\n\r\nAdd>{N}~{/n}");

  // The next opening lists it normally.
  const auto next = open();
  EXPECT_EQ(listbox_rows(next.listbox), strings{"N>/n"});
}

TEST_F(edit_book_window_test, deleting_the_last_book_leaves_an_empty_list_and_the_button_then_does_nothing) {
  program_with("Add>{Only}~{/only}\r\n");
  const auto w = open();
  choose_row(w.listbox, 0);
  tk::call({w.delete_btn, "invoke"});
  // With no entries left and no placeholder, the list is empty and the file is written as "". A
  // second press finds nothing chosen and shows no box.
  EXPECT_EQ(listbox_rows(w.listbox), strings{});
  EXPECT_TRUE(names().empty());
  EXPECT_EQ(read_config(), "");
  tk::call({w.delete_btn, "invoke"});
  EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(edit_book_window_test, a_row_whose_entry_is_no_longer_at_its_position_is_refused) {
  const std::string file = "Add>{A}~{/a}\r\nAdd>{B}~{/b}\r\n";
  program_with(file);
  // Both windows list A and B. After the newer one deletes A, the older one's rows no longer line
  // up with memory.
  const auto older = open();
  const auto newer = open();
  choose_row(newer.listbox, 0);
  tk::call({newer.delete_btn, "invoke"});  // A goes; B moves to position 0
  ASSERT_EQ(names(), strings{"B"});
  const std::string after_delete = read_config();

  // Row 0 ("A") no longer matches the entry now at position 0 (B), and row 1 has no entry at all.
  // Both are refused with not_found_box, and memory, file and rows stay unchanged.
  for (int row : {0, 1}) {
    SCOPED_TRACE(row);
    boxes->clear();
    choose_row(older.listbox, row);
    start_focus_log();
    tk::call({older.delete_btn, "invoke"});
    EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{not_found_box});
    EXPECT_TRUE(focus_returns_to(older.view));
    EXPECT_EQ(listbox_rows(older.listbox), (strings{"A>/a", "B>/b"}));
    EXPECT_EQ(names(), strings{"B"});
    EXPECT_EQ(read_config(), after_delete);
  }

  // The newer window's row still matches its entry and deletes it.
  boxes->clear();
  choose_row(newer.listbox, 0);
  tk::call({newer.delete_btn, "invoke"});
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_TRUE(names().empty());
}

// edit_book returns after opening, so two calls leave two new top-level windows. Their listboxes
// name different variables, so refreshing one window's list cannot rewrite the other's.
TEST_F(edit_book_window_test, the_opening_method_returns_and_each_window_has_its_own_list_variable) {
  corvane& p = program_with("Add>{A}~{/a}\r\n");
  const strings before = tk::split_list(tk::call({"winfo", "children", "."}));
  p.edit_book();
  p.edit_book();
  const strings opened = new_root_children(before);
  ASSERT_EQ(opened.size(), 2u);
  strings variables;
  for (const std::string& w : opened) {
    EXPECT_EQ(tk::call({"wm", "title", w}), "新增電子書");
    for (const std::string& child : tk::split_list(tk::call({"winfo", "children", w})))
      if (tk::call({"winfo", "class", child}) == "Listbox") variables.push_back(option(child, "-listvariable"));
  }
  ASSERT_EQ(variables.size(), 2u);
  EXPECT_NE(variables[0], variables[1]);
}

}  // namespace
