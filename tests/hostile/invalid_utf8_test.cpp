// config.ini with bytes that are not UTF-8: every read fails, so a reload
// keeps the values of the last good load, and no operation writes anything;
// the file stays byte for byte as the user left it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "books/config_text.h"
#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "scheduler/schedule_editor.h"
#include "tk/call.h"
#include "tk/vars.h"

namespace {

using namespace hostile;

// The last good load: two books, two look colours and one schedule line, each ended with CRLF.
// Each bad text is this text with one broken byte sequence added before or after it, so any value
// of a bad file that got into memory would show against these.
const std::string good_text = hostile::crlf_lines(
    {"# good", book_line_of("One", "/bin/one"), book_line_of("Two", "/bin/two"),
     "SetBackgroundColor>{\"#123456\"}", "SetToolBarColor>{\"#abcdef\"}",
     "AutoOpen>[One]~[FORMAT-A=Week:9Hour:30Min:99]"});

// Texts that no strict UTF-8 reader takes, each in a different place.
const std::vector<std::pair<const char*, std::string>> bad_texts = {
    {"0xFF in a name", good_text + book_line_of("bad\xFF", "/bin/bad") + "\r\n"},
    {"a lone continuation byte in a comment", "# \x80\r\n" + good_text},
    {"an overlong slash in a path", good_text + book_line_of("Bad", "/bin/\xC0\xAF") + "\r\n"},
    {"Tcl's two-byte NUL", good_text + book_line_of("Bad\xC0\x80", "/bin/bad") + "\r\n"},
    {"an emoji as two surrogate halves", good_text + book_line_of("\xED\xA0\xBD\xED\xB8\x80", "/bin/bad")},
    {"a code point above U+10FFFF", good_text + "# \xF4\x90\x80\x80"},
    {"a character cut off at the end", good_text + "# \xE6\x9B"},
    {"0xFE in an unknown line", "Z\xFE\r\n" + good_text},
};

class invalid_utf8_test : public hostile::hostile_test {
 protected:
  // The values that memory must still hold after any failed read are those of good_text. The
  // schedule is compared as the whole line the file holds.
  void expect_good_values(corvane& p) {
    EXPECT_EQ(names(), (strings{"One", "Two"}));
    EXPECT_EQ(paths(), (strings{"/bin/one", "/bin/two"}));
    EXPECT_EQ(p.main_label_background_color, "#123456");
    EXPECT_EQ(p.tool_bar_color, "#abcdef");
    EXPECT_EQ(*p.auto_open_list(), strings{"AutoOpen>[One]~[FORMAT-A=Week:9Hour:30Min:99]"});
  }
};

TEST_F(invalid_utf8_test, a_reload_fails_without_a_box_and_keeps_every_value_and_the_file) {
  corvane& p = program_with(good_text);
  expect_good_values(p);
  // Each bad text is written over the file and reloaded with both values of the flag. Afterwards
  // there must be no box, the good values must still be in memory and the bad bytes must still be
  // on disk.
  for (const auto& [what, bytes] : bad_texts) {
    SCOPED_TRACE(what);
    write_config(bytes);
    EXPECT_THROW(p.refresh_config(p.window, true), books::config_error);
    EXPECT_THROW(p.refresh_config(p.window, false), books::config_error);
    EXPECT_TRUE(boxes->boxes().empty());
    expect_good_values(p);
    EXPECT_EQ(read_config(), bytes);
  }
}

TEST_F(invalid_utf8_test, the_open_book_window_stops_at_its_reload_with_an_empty_list) {
  corvane& p = program_with(good_text);
  for (const auto& [what, bytes] : bad_texts) {
    SCOPED_TRACE(what);
    write_config(bytes);
    // The root's children are listed first, so new_root_children can pick out the one window that
    // the failed build leaves behind.
    const strings before = tk::split_list(tk::call({"winfo", "children", "."}));
    // The build throws only after creating its window. That window has its title and a listbox,
    // but the reload that would fill the listbox failed.
    EXPECT_THROW(dialogs::build_open_book_window(p), books::config_error);
    // The titled window stands with its list and nothing after the reload.
    const strings added = new_root_children(before);
    ASSERT_EQ(added.size(), 1u);
    const std::string view = added[0];
    EXPECT_EQ(tk::call({"wm", "title", view}), "OpenBook");
    const strings parts = tk::split_list(tk::call({"winfo", "children", view}));
    // There is exactly one child, so nothing after the listbox was built once the reload threw.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(tk::call({"winfo", "class", parts[0]}), "Listbox");
    EXPECT_EQ(listbox_rows(parts[0]), strings{});
    EXPECT_TRUE(boxes->boxes().empty());
    expect_good_values(p);
    EXPECT_EQ(read_config(), bytes);
    // The leftover window is destroyed by hand, so it does not stay on the root while the next bad
    // text is tried.
    tk::call({"destroy", view});
  }
}

TEST_F(invalid_utf8_test, adding_deleting_and_scheduling_write_nothing) {
  corvane& p = program_with(good_text);
  for (const auto& [what, bytes] : bad_texts) {
    SCOPED_TRACE(what);
    // Each round starts from the good file and a fresh load, so both windows are built from
    // good_text. The bad text is written only after they are built, so each action below meets it
    // at its own read.
    write_config(good_text);
    p.load_config();
    const dialogs::edit_book_widgets edit = dialogs::build_edit_book_window(p);
    const scheduler::schedule_editor_widgets editor = scheduler::build_schedule_editor(p);
    tk::call({"update"});
    write_config(bytes);

    // Each action: the read fails before anything is written, an error box
    // says why, and neither the window nor memory changes.
    const auto one_error_box = [&] {
      // This reads the recorded boxes and then clears them, so each call judges only the boxes
      // shown since the previous call. It is true only for a single error box whose text begins
      // with the UTF-8 failure message for config.ini.
      const std::vector<recorded_box> shown = boxes->boxes();
      boxes->clear();
      return shown.size() == 1 && shown[0].kind == "error" &&
             shown[0].text.starts_with("寫入設定檔失敗! config.ini: not valid UTF-8");
    };
    hostile::type_into(edit.name, "New");
    hostile::type_into(edit.path, "/bin/new");
    tk::call({edit.add_btn, "invoke"});
    EXPECT_TRUE(one_error_box());
    EXPECT_EQ(listbox_rows(edit.listbox), (strings{"One>/bin/one", "Two>/bin/two"}));
    EXPECT_EQ(read_config(), bytes);

    // Row 1 is Two. Its deletion fails at the read, so both the names and the listbox still hold
    // both books.
    choose_row(edit.listbox, 1);
    tk::call({edit.delete_btn, "invoke"});
    EXPECT_TRUE(one_error_box());
    EXPECT_EQ(names(), (strings{"One", "Two"}));
    EXPECT_EQ(listbox_rows(edit.listbox), (strings{"One>/bin/one", "Two>/bin/two"}));
    EXPECT_EQ(read_config(), bytes);

    // Scheduling: no line, nothing added to the list, no restart.
    choose_row(editor.listbox, 0);
    // A time for the schedule line and an empty second field. Because the read fails, no AutoOpen
    // line is added and auto_book_thread stays null.
    tk::set_var(editor.entry_var1, "7:14:5");
    tk::set_var(editor.entry_var2, "");
    console_of([&] { tk::call({editor.add_auto_btn, "invoke"}); });
    EXPECT_TRUE(one_error_box());
    EXPECT_EQ(*p.auto_open_list(), strings{"AutoOpen>[One]~[FORMAT-A=Week:9Hour:30Min:99]"});
    EXPECT_EQ(p.auto_book_thread.get(), nullptr);
    EXPECT_EQ(read_config(), bytes);

    // The settings window's removals read the file first as well.
    EXPECT_THROW(p.delete_match_startswith_value_in_config("SetToolBarColor>"), books::config_error);
    EXPECT_THROW(p.write_new_line_to_config("SetToolBarColor>{\"#000000\"}"), books::config_error);
    EXPECT_EQ(read_config(), bytes);
    EXPECT_TRUE(boxes->boxes().empty());

    // Both windows are destroyed, so the next round builds fresh ones from the reloaded good file.
    tk::call({"destroy", edit.view});
    tk::call({"destroy", editor.view});
  }
}

}  // namespace
