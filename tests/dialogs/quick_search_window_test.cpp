// The quick-search window: its widgets, the filter-name entry and the
// registration of the results list.
#include "dialogs/quick_search_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "corvane.h"
#include "dialogs/book_entry_window_support.h"
#include "dialogs/quick_search_fixture.h"
#include "dialogs/search_cache_support.h"
#include "support/gui_fixture.h"
#include "tk/call.h"
#include "tk/vars.h"
#include "tk/widgets.h"

namespace {

using dialogs::entry_placeholder;
using dialogs::quick_search_parts;
using test_windows::focus_in;
using test_windows::focus_out;
using test_windows::text_of;

// Fixture for the quick-search window; open_with, boxes, program, config and read_config are used
// here without being declared, so they come from quick_search_test.
class quick_search_window_test : public quick_search_test {
 protected:
  // Runs the entry's <Return> script directly instead of generating a key press, which would need
  // the X focus; run_binding throws if nothing is bound.
  static void press_return(const quick_search_parts& parts) { test_windows::run_binding(parts.entry, "<Return>"); }

  // Tk reports every option as a string, so numeric options compare as text, e.g. "2".
  static std::string option(const std::string& widget, const std::string& name) {
    return tk::call({widget, "cget", name});
  }

  static std::string grid_option(const std::string& widget, const std::string& key) {
    auto info = tk::split_list(tk::call({"grid", "info", widget}));
    // Stopping at i + 1 < size keeps info[i + 1] in range even for an odd-length list.
    for (size_t i = 0; i + 1 < info.size(); i += 2)
      if (info[i] == key) return info[i + 1];
    return "<none>";
  }

  // config.ini without the line end that may close it.
  std::string config_text() {
    std::string text = read_config();
    // Only one trailing CRLF is trimmed, so an ends_with check against text whose last row has no
    // line end still matches; a bare LF stays.
    if (text.ends_with("\r\n")) text.resize(text.size() - 2);
    return text;
  }
};

// One opening with a chosen folder: title, fixed size, parent, a single directory chooser, empty
// lists, and which variables the two listboxes and program->found_list point at.
TEST_F(quick_search_window_test, OpensWithTheChosenFolderAndEmptyLists) {
  quick_search_parts parts = open_with("/srv/books");

  EXPECT_EQ(tk::call({"wm", "title", parts.window}), "快速搜索");
  // "0 0" means neither width nor height can be resized.
  EXPECT_EQ(tk::call({"wm", "resizable", parts.window}), "0 0");
  // The geometry must be computed before the size check can read it.
  tk::call({"update"});
  expect_window_fits(parts.window, 750, 600);
  EXPECT_EQ(tk::call({"winfo", "parent", parts.window}), ".");

  // The chooser was asked exactly once, with nothing else around it.
  ASSERT_EQ(boxes->all().size(), 1u);
  EXPECT_EQ(boxes->all()[0].kind, "directory");

  EXPECT_EQ(parts.path, "/srv/books");
  EXPECT_EQ(text_of(parts.path_info), "/srv/books");
  EXPECT_TRUE(tk::get_list_var(parts.results_variable).empty());
  EXPECT_TRUE(tk::get_list_var(parts.filter_variable).empty());
  // The program's found_list holds the name of this window's results variable, the same one the
  // found-books listbox displays.
  EXPECT_EQ(program->found_list, parts.results_variable);
  EXPECT_EQ(option(parts.found_book_listbox, "-listvariable"), parts.results_variable);
  EXPECT_EQ(option(parts.listbox, "-listvariable"), parts.filter_variable);

  // Both buttons and their looks.
  struct button_row {
    std::string widget, text, background, column;
  };
  // Both buttons share every look except text, background and column; SCOPED_TRACE names the
  // failing button.
  for (const button_row& b : {button_row{parts.add_all_btn, "添加至設定檔", "#85e2ff", "0"},
                              button_row{parts.search_btn, "開始搜索", "#fcf003", "1"}}) {
    SCOPED_TRACE(b.text);
    EXPECT_EQ(option(b.widget, "-text"), b.text);
    EXPECT_EQ(option(b.widget, "-background"), b.background);
    EXPECT_EQ(option(b.widget, "-foreground"), "black");
    EXPECT_EQ(option(b.widget, "-relief"), "groove");
    EXPECT_EQ(option(b.widget, "-borderwidth"), "2");
    EXPECT_EQ(option(b.widget, "-padx"), "10");
    EXPECT_EQ(option(b.widget, "-pady"), "10");
    EXPECT_EQ(grid_option(b.widget, "-row"), "3");
    EXPECT_EQ(grid_option(b.widget, "-column"), b.column);
    EXPECT_EQ(grid_option(b.widget, "-sticky"), "ew");
  }

  // The scrollbar sits beside the heading and drives the results list.
  EXPECT_EQ(grid_option(parts.scrollbar_found, "-row"), "0");
  EXPECT_EQ(grid_option(parts.scrollbar_found, "-column"), "1");
  EXPECT_EQ(grid_option(parts.scrollbar_found, "-sticky"), "ns");
  EXPECT_EQ(option(parts.scrollbar_found, "-orient"), "vertical");
  // A hundred rows overflow the listbox so it can scroll; the update lets it learn its height
  // first.
  tk::set_list_var(parts.results_variable, std::vector<std::string>(100, "a>/b/a.exe"));
  tk::call({"update"});
  tk::call({parts.scrollbar_found, "set", "0.5", "0.6"});
  // The scrollbar's own command is driven as a drag would drive it. With 100 rows, moveto 0.5 puts
  // row 50 on top, so yview starts at 50/100 = 0.5. This proves the scrollbar is wired to the
  // results list, not only placed beside it.
  tk::call({tk::call({parts.scrollbar_found, "cget", "-command"}), "moveto", "0.5"});
  EXPECT_EQ(tk::split_list(tk::call({parts.found_book_listbox, "yview"}))[0], "0.5");
}

TEST_F(quick_search_window_test, CancelledChooserLeavesThePathEmpty) {
  // An empty path is what the chooser gives when cancelled; the window is still built.
  quick_search_parts parts = open_with("");
  EXPECT_EQ(parts.path, "");
  EXPECT_EQ(text_of(parts.path_info), "");
  EXPECT_TRUE(test_windows::exists(parts.found_book_listbox));
}

TEST_F(quick_search_window_test, PlaceholderFollowsTheFocus) {
  quick_search_parts parts = open_with("/srv/books");
  // `bind` with no event lists the bound sequences in no fixed order, hence the sort; Tk reports
  // <Return> as <Key-Return>.
  auto bound = tk::split_list(tk::call({"bind", parts.entry}));
  std::sort(bound.begin(), bound.end());
  EXPECT_EQ(bound, (std::vector<std::string>{"<FocusIn>", "<FocusOut>", "<Key-Return>"}));
  // The entry starts out showing the placeholder in gray.
  EXPECT_EQ(tk::get_var(parts.entry_variable), entry_placeholder);
  EXPECT_EQ(option(parts.entry, "-foreground"), "gray");

  // Gaining focus empties the placeholder and switches to black for typing.
  focus_in(parts.entry);
  EXPECT_EQ(tk::get_var(parts.entry_variable), "");
  EXPECT_EQ(option(parts.entry, "-foreground"), "black");

  focus_out(parts.entry);
  EXPECT_EQ(tk::get_var(parts.entry_variable), entry_placeholder);
  EXPECT_EQ(option(parts.entry, "-foreground"), "gray");

  // Typed text is kept when leaving, even text equal to the placeholder, in black.
  focus_in(parts.entry);
  tk::set_var(parts.entry_variable, "reader");
  focus_out(parts.entry);
  EXPECT_EQ(tk::get_var(parts.entry_variable), "reader");
  EXPECT_EQ(option(parts.entry, "-foreground"), "black");
  focus_in(parts.entry);  // other text stays on the next focus
  EXPECT_EQ(tk::get_var(parts.entry_variable), "reader");

  // Text that equals the placeholder is kept and stays black on focus-out, but the next focus-in
  // clears it like the real placeholder, because only the text is compared.
  tk::set_var(parts.entry_variable, entry_placeholder);
  focus_out(parts.entry);
  EXPECT_EQ(tk::get_var(parts.entry_variable), entry_placeholder);
  EXPECT_EQ(option(parts.entry, "-foreground"), "black");
  focus_in(parts.entry);  // ... and the next focus clears it
  EXPECT_EQ(tk::get_var(parts.entry_variable), "");
}

TEST_F(quick_search_window_test, ReturnAppendsNamesExactlyAsTyped) {
  quick_search_parts parts = open_with("/srv/books");
  struct step {
    std::string typed;
    std::vector<std::string> rows_after;
  };
  // Each step types a text, presses Return and gives the whole filter list afterwards. Only empty
  // text is skipped; blanks, duplicates and text with Tcl brackets or $ are appended verbatim,
  // with no trimming, merging or substitution.
  const std::vector<step> steps = {
      {"reader", {"reader"}},
      {"", {"reader"}},  // an empty entry adds nothing
      {"  ", {"reader", "  "}},
      {"reader", {"reader", "  ", "reader"}},
      {" Viewer 2 ", {"reader", "  ", "reader", " Viewer 2 "}},
      {"[exec rm -rf ~] $env(HOME)", {"reader", "  ", "reader", " Viewer 2 ", "[exec rm -rf ~] $env(HOME)"}},
  };
  focus_in(parts.entry);  // the user clicks into the entry first
  for (const step& s : steps) {
    SCOPED_TRACE(s.typed);
    tk::set_var(parts.entry_variable, s.typed);
    press_return(parts);
    EXPECT_EQ(tk::get_list_var(parts.filter_variable), s.rows_after);
    // After each Return the entry is cleared but, still focused, is not refilled with the
    // placeholder.
    EXPECT_EQ(tk::get_var(parts.entry_variable), "");
    EXPECT_EQ(option(parts.entry, "-foreground"), "black");
  }
  // Five rows: six steps minus the empty one.
  EXPECT_EQ(tk::call({parts.listbox, "size"}), "5");
}

TEST_F(quick_search_window_test, RegisteringWritesEveryRowThenReloadsAndSaysSo) {
  quick_search_parts parts = open_with("/srv/books");
  // Records the target of every `focus -force` while it lives.
  test_windows::focus_requests focus;
  const std::string before = read_config();
  // Rows are "name>path"; the duplicate shows that rows are not merged.
  tk::set_list_var(parts.results_variable,
                   {"MyBook>/srv/books/MyBook/reader.exe", "Other Book>/srv/books/Other Book/viewer.exe",
                    "MyBook>/srv/books/MyBook/reader.exe"});
  // invoke runs the button's command as a click would.
  tk::call({parts.add_all_btn, "invoke"});

  // The reload's success box comes before the all-added box.
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "配置檔案刷新成功!"},
                                                       {"info", "資訊", "所有電子書已成功添加至設定檔!"}}));
  // Each row is appended as CRLF plus Add>{name}~{path}; the braces keep the blank in "Other
  // Book".
  std::string added =
      "\r\nAdd>{MyBook}~{/srv/books/MyBook/reader.exe}"
      "\r\nAdd>{Other Book}~{/srv/books/Other Book/viewer.exe}"
      "\r\nAdd>{MyBook}~{/srv/books/MyBook/reader.exe}";
  std::string after = config_text();
  EXPECT_TRUE(after.ends_with(added)) << after;
  // The reload saw them; the rows stay.
  EXPECT_EQ(program->books()->book_name_list, (std::vector<std::string>{"MyBook", "Other Book", "MyBook"}));
  EXPECT_EQ(tk::get_list_var(parts.results_variable).size(), 3u);
  // After the reload's box, then after the last box.
  EXPECT_EQ(focus.windows(), (std::vector<std::string>{parts.window, parts.window}));

  // Pressing again registers every row again.
  boxes->clear();
  tk::call({parts.add_all_btn, "invoke"});
  EXPECT_EQ(boxes->boxes().size(), 2u);
  // A second press writes the three rows again, so the reload sees 3 + 3 = 6 names.
  EXPECT_EQ(program->books()->book_name_list.size(), 6u);
  EXPECT_NE(before, after);
}

TEST_F(quick_search_window_test, RowsThatWouldNotReadBackAreLeftOutNamedAndTheOthersRegistered) {
  quick_search_parts parts = open_with("/srv/books");
  test_windows::focus_requests focus;
  // Two rows are sound, one has an empty name, one has no ">", and four hold characters the file
  // format could not read back.
  tk::set_list_var(parts.results_variable, {
                                               "First>/srv/books/First/reader.exe",
                                               "{brace}>/srv/books/{brace}/reader.exe",
                                               "b>/srv/books/a>b/reader.exe",
                                               "Bad\xff>/srv/books/Bad\xff/reader.exe",
                                               "no separator",
                                               "Quote>/srv/\"q\"/Quote/reader.exe",
                                               ">/srv/books/reader.exe",
                                               "Last>/srv/books/Last/reader.exe",
                                           });
  // console_of captures what the program prints while the lambda runs.
  const std::string printed = book_test::console_of([&] { tk::call({parts.add_all_btn, "invoke"}); });

  // Only the two sound rows are appended to the default content, in list order.
  EXPECT_EQ(read_config(), std::string(default_config_data()) +
                               "\r\nAdd>{First}~{/srv/books/First/reader.exe}\r\nAdd>{Last}~{/srv/books/Last/reader.exe}");
  // One line per written row, then the reload line; skipped rows print nothing.
  EXPECT_EQ(printed,
            "[info]新增 Add>{First}~{/srv/books/First/reader.exe} 到配置檔案\n"
            "[info]新增 Add>{Last}~{/srv/books/Last/reader.exe} 到配置檔案\n"
            "[info]加載配置檔案\n");
  EXPECT_EQ(program->books()->book_name_list, (std::vector<std::string>{"First", "Last"}));
  // The empty name raises its own warning first. After the reload box, a summary gives 2 written
  // and 6 refused (8 rows minus 2). Each refused row shows its offending characters in
  // parentheses, or the missing ">", and the empty-name row has no note. The \xff byte appears as
  // escaped text.
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"warning", "警告", "電子書名稱和路徑不能留空!"},
                                       {"info", "資訊", "配置檔案刷新成功!"},
                                       {"warning", "警告",
                                        "已添加 2 本電子書至設定檔。\n以下 6 項無法添加:\n"
                                        "{brace}>/srv/books/{brace}/reader.exe (\"{\" \"}\")\n"
                                        "b>/srv/books/a>b/reader.exe (\">\")\n"
                                        "Bad\\xff>/srv/books/Bad\\xff/reader.exe (\"\\xff\")\n"
                                        "no separator (沒有 \">\")\n"
                                        "Quote>/srv/\"q\"/Quote/reader.exe (\"\"\")\n"
                                        ">/srv/books/reader.exe"}}));
  // After the empty name's own warning, the reload's box and the last box.
  EXPECT_EQ(focus.windows(), (std::vector<std::string>{parts.window, parts.window, parts.window}));
}

TEST_F(quick_search_window_test, AFailedWriteIsReportedAndNothingIsRegisteredOrReloaded) {
  quick_search_parts parts = open_with("/srv/books");
  test_windows::focus_requests focus;
  // A folder in place of config.ini makes opening it for writing fail with "Is a directory".
  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  tk::set_list_var(parts.results_variable, {"A>/srv/books/A/reader.exe", "B>/srv/books/B/reader.exe"});
  const std::string printed = book_test::console_of([&] { tk::call({parts.add_all_btn, "invoke"}); });
  // A single error box carrying the system error; nothing is printed or reloaded.
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"error", "錯誤", "寫入設定檔失敗! [Errno 21] Is a directory"}}));
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(program->books()->book_name_list.empty());
  // Focus is forced back to the window once, after that box.
  EXPECT_EQ(focus.windows(), std::vector<std::string>{parts.window});
}

TEST_F(quick_search_window_test, RegisteringAnEmptyListOnlySaysThereIsNothing) {
  quick_search_parts parts = open_with("/srv/books");
  test_windows::focus_requests focus;
  const std::string before = read_config();
  tk::call({parts.add_all_btn, "invoke"});
  // With no rows, an error box replaces writing and reloading.
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"error", "錯誤", "找不到可用的電子書。"}}));
  EXPECT_EQ(read_config(), before);
  EXPECT_TRUE(program->books()->book_name_list.empty());  // no reload happened
  EXPECT_EQ(focus.windows(), std::vector<std::string>{parts.window});
}

TEST_F(quick_search_window_test, EachOpeningHasItsOwnResultsAndTheLatestIsFoundList) {
  quick_search_parts first = open_with("/srv/one");
  quick_search_parts second = open_with("/srv/two");
  // Each window gets its own results variable, and found_list follows the latest one.
  EXPECT_NE(first.results_variable, second.results_variable);
  EXPECT_EQ(program->found_list, second.results_variable);

  // Registering in the first window uses its own rows only.
  tk::set_list_var(first.results_variable, {"One>/srv/one/One/reader.exe"});
  tk::set_list_var(second.results_variable, {"Two>/srv/two/Two/reader.exe"});
  // A window's button registers only its own rows, even when another window was opened later.
  tk::call({first.add_all_btn, "invoke"});
  EXPECT_EQ(program->books()->book_name_list, (std::vector<std::string>{"One"}));
  tk::call({second.add_all_btn, "invoke"});
  EXPECT_EQ(program->books()->book_name_list, (std::vector<std::string>{"One", "Two"}));
}

}  // namespace

namespace {

TEST_F(quick_search_window_test, ClosingTheWindowFreesItsOwnVariablesButKeepsFoundList) {
  quick_search_parts parts = open_with("/srv/books");
  tk::set_list_var(parts.filter_variable, {"reader"});
  // The update lets the events caused by the destroy run before the variables are checked.
  tk::destroy(parts.window);
  tk::call({"update"});
  // "0" means the variable is gone.
  EXPECT_EQ(tk::call({"info", "exists", parts.filter_variable}), "0");
  EXPECT_EQ(tk::call({"info", "exists", parts.entry_variable}), "0");
  // A search of the closed window may still append to its results list.
  EXPECT_EQ(tk::call({"info", "exists", parts.results_variable}), "1");
  // found_list still names the closed window's results variable.
  EXPECT_EQ(program->found_list, parts.results_variable);
}

}  // namespace
