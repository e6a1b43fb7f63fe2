// A folder where config.ini should be, and a file where the "assets" folder
// should be: every operation fails the way the lines say, and neither the
// folder (with what it holds) nor the file is removed or changed.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "dialogs/edit_book_window.h"
#include "dialogs/open_book_window.h"
#include "hostile/hostile_support.h"
#include "platform/os_error.h"
#include "scheduler/schedule_editor.h"
#include "tk/call.h"
#include "tk/vars.h"
#include "tk/widgets.h"

namespace {

namespace fs = std::filesystem;
using namespace hostile;

using hostile_test_kinds = hostile::hostile_test;

// Fixture that puts a folder at the config.ini path, holding one file, inside.txt, with the text
// "kept". The base SetUp runs first because `config` and `dir` come from it.
class config_folder_test : public hostile::hostile_test {
 protected:
  void SetUp() override {
    hostile::hostile_test::SetUp();
    fs::create_directory(config);
    write_bytes(config + "/inside.txt", "kept");
  }
  // Checks that the folder is still a directory holding only inside.txt with its text. It also
  // checks that the test folder's top level holds exactly "assets" and "config.ini", so any
  // temporary file left by a failed write shows up as an extra name.
  void expect_folder_untouched() {
    EXPECT_TRUE(fs::is_directory(config));
    std::vector<std::string> entries;
    for (const auto& e : fs::directory_iterator(config)) entries.push_back(e.path().filename());
    EXPECT_EQ(entries, strings{"inside.txt"});
    EXPECT_EQ(read_bytes(config + "/inside.txt"), "kept");
    // No stray temporary file of an interrupted write beside it either.
    strings top;
    for (const auto& e : fs::directory_iterator(dir->path())) top.push_back(e.path().filename());
    // directory_iterator gives no fixed order, so the names are sorted before they are compared.
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (strings{"assets", "config.ini"}));
  }
};

// Each config operation meets the folder. Loading must throw os_error with EISDIR, and ADD_FAILURE
// catches a load that returns normally.
TEST_F(config_folder_test, loads_and_reloads_fail_with_the_system_error_and_leave_the_folder) {
  corvane& p = make_program();
  try {
    p.load_config();
    ADD_FAILURE() << "a folder loaded as config.ini";
  } catch (const platform::os_error& e) {
    EXPECT_EQ(e.number(), EISDIR);
  }
  // The reload throws too, instead of showing a box, as the empty box list after it shows.
  EXPECT_THROW(p.refresh_config(p.window, true), platform::os_error);
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_TRUE(names().empty());
  EXPECT_THROW(p.write_new_line_to_config("SetToolBarColor>{\"#000000\"}"), platform::os_error);
  EXPECT_THROW(p.delete_match_startswith_value_in_config("SetToolBarColor>"), platform::os_error);
  EXPECT_THROW(p.delete_book("A", "/a"), platform::os_error);
  // Something stands at the path, so creating the default text does nothing.
  EXPECT_NO_THROW(p.create_config());
  expect_folder_untouched();
}

TEST_F(config_folder_test, cleaning_reports_the_failure_and_never_removes_the_folder) {
  corvane& p = make_program();
  book_test::watch_focus(*boxes);
  // A separate toplevel, so the check below can see that focus goes back to it after the error
  // box.
  const std::string top = tk::make_toplevel(".", "settings", "100x100");
  p.clean_config(top);
  const std::vector<recorded_box> shown = boxes->boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "error");
  EXPECT_EQ(shown[0].title, "錯誤");
  EXPECT_EQ(shown[0].text, "清理設定檔失敗! [Errno 21] Is a directory");
  EXPECT_EQ(book_test::focus_trail().back(), "focus -force " + top);
  expect_folder_untouched();
}

TEST_F(config_folder_test, the_book_windows_stop_where_the_file_is_needed_and_write_nothing) {
  corvane& p = make_program();
  // The lists are filled directly, since loading from the folder cannot succeed.
  p.set_books(book_lists{{"A"}, {"/a"}});

  // The open-book window: its reload fails right after the list was made.
  const strings before = tk::split_list(tk::call({"winfo", "children", "."}));
  // new_root_children compares the root's children before and after. Exactly one new toplevel with
  // one child means the window was made and partly filled before its reload threw.
  EXPECT_THROW(dialogs::build_open_book_window(p), platform::os_error);
  const strings opened = new_root_children(before);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(tk::split_list(tk::call({"winfo", "children", opened[0]})).size(), 1u);

  // The add/delete window: adding and deleting end at the file, each with an
  // error box, and the list keeps its row.
  const std::string folder_box = "寫入設定檔失敗! [Errno 21] Is a directory";
  const dialogs::edit_book_widgets edit = dialogs::build_edit_book_window(p);
  tk::call({"update"});
  hostile::type_into(edit.name, "New");
  hostile::type_into(edit.path, "/bin/new");
  // Add and delete each end in the folder_box error, and the in-memory list still holds only A.
  tk::call({edit.add_btn, "invoke"});
  EXPECT_EQ(listbox_rows(edit.listbox), strings{"A>/a"});
  choose_row(edit.listbox, 0);
  tk::call({edit.delete_btn, "invoke"});
  EXPECT_EQ(listbox_rows(edit.listbox), strings{"A>/a"});
  EXPECT_EQ(p.books()->book_name_list, strings{"A"});

  // The schedule editor: the line cannot be appended, nothing follows.
  p.set_books(book_lists{{"A"}, {"/a"}});
  const scheduler::schedule_editor_widgets editor = scheduler::build_schedule_editor(p);
  tk::call({"update"});
  choose_row(editor.listbox, 0);
  tk::set_var(editor.entry_var1, "7:14:5");
  tk::set_var(editor.entry_var2, "");
  ::testing::internal::CaptureStdout();
  tk::call({editor.add_auto_btn, "invoke"});
  ::testing::internal::GetCapturedStdout();
  // The failed append leaves the auto-open list empty and starts no scheduler thread.
  EXPECT_TRUE(p.auto_open_list()->empty());
  EXPECT_EQ(p.auto_book_thread.get(), nullptr);

  // One error box each, in order, from add, delete and the schedule add.
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"error", "錯誤", folder_box},
                                                       {"error", "錯誤", folder_box},
                                                       {"error", "錯誤", folder_box}}));
  expect_folder_untouched();
}

// Something that is not a regular file at config.ini: it is refused at once,
// never opened to wait on (a FIFO with no writer) or read without end
// (/dev/zero), and stays as it was. A link to a regular file is a file.
TEST_F(hostile_test_kinds, special_files_are_refused_without_waiting_and_stay_as_they_are) {
  // One case per row: a name for the trace, a function that builds the object at the given path,
  // and the kind the error message should name.
  struct row {
    const char* name;
    std::function<void(const std::string&)> make;
    std::string kind;  // how the failure names it; empty: it loads
  };
  const std::vector<row> rows = {
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, "a FIFO"},
      {"a link to a FIFO",
       [this](const std::string& at) {
         // The FIFO is at dir/pipe and config.ini is a link to it, so the refusal must follow the
         // link to see the FIFO.
         ASSERT_EQ(mkfifo(dir->file("pipe").c_str(), 0644), 0);
         fs::create_symlink(dir->file("pipe"), at);
       },
       "a FIFO"},
      {"a socket",
       [](const std::string& at) {
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // sun_path must hold the path plus its terminating NUL, which the memcpy of size()+1
         // bytes copies. Binding creates the socket file, and closing the descriptor leaves that
         // file in place.
         ASSERT_LT(at.size(), sizeof address.sun_path);
         std::memcpy(address.sun_path, at.c_str(), at.size() + 1);
         ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         close(s);
       },
       "a socket"},
      {"a link to a device without end", [](const std::string& at) { fs::create_symlink("/dev/zero", at); },
       "a character device"},
      {"a link to a regular file",
       [this](const std::string& at) {
         write_bytes(dir->file("real.ini"), hostile::crlf_lines({hostile::book_line_of("A", "/a")}));
         fs::create_symlink(dir->file("real.ini"), at);
       },
       ""},
  };
  // One program serves every row. Each row first removes config.ini and pipe, so the previous
  // row's objects do not make mkfifo or symlink fail.
  corvane& p = make_program();
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fs::remove(config);
    fs::remove(dir->file("pipe"));
    r.make(config);
    // symlink_status does not follow links, so a link is recorded as a link. This is compared
    // after all operations to show the object was not replaced.
    const fs::file_type before = fs::symlink_status(config).type();
    // An empty kind marks the link to a regular file, which must load and give book A.
    if (r.kind.empty()) {
      p.load_config();
      EXPECT_EQ(names(), strings{"A"});
      continue;
    }
    try {
      p.load_config();
      ADD_FAILURE() << "loaded";
    } catch (const platform::os_error& e) {
      EXPECT_EQ(e.number(), EINVAL);
      // The message gives the path and the kind, for example "a FIFO" for both the FIFO and the
      // link to it.
      EXPECT_EQ(std::string(e.what()), "[Errno 22] Not a regular file: '" + config + "' is " + r.kind);
    }
    EXPECT_THROW(p.refresh_config(p.window, true), platform::os_error);
    EXPECT_THROW(p.write_new_line_to_config("SetToolBarColor>{\"#000000\"}"), platform::os_error);
    EXPECT_THROW(p.delete_book("A", "/a"), platform::os_error);
    // As with the folder, create_config leaves an existing object alone.
    EXPECT_NO_THROW(p.create_config());
    EXPECT_EQ(fs::symlink_status(config).type(), before);
  }
  // No row shows a box; every failure is reported only by throwing.
  EXPECT_TRUE(boxes->boxes().empty());
}

// Fixture that replaces the assets folder with a regular file holding assets_bytes.
class assets_file_test : public hostile::hostile_test {
 protected:
  void SetUp() override {
    hostile::hostile_test::SetUp();
    fs::remove_all(dir->file("assets"));
    write_bytes(dir->file("assets"), assets_bytes);
  }
  // A member initializer runs at construction, before SetUp uses the value.
  const std::string assets_bytes = "not a folder\n";
};

TEST_F(assets_file_test, the_main_window_shows_the_icon_box_then_its_building_fails_and_the_file_stays) {
  write_config(std::string(books::default_config_text()));
  corvane& p = make_program();
  ::testing::internal::CaptureStdout();
  // Building the main window must throw. Its stdout is captured and discarded.
  EXPECT_THROW(p.build_main_window(), std::exception);
  ::testing::internal::GetCapturedStdout();
  const std::vector<recorded_box> shown = boxes->boxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, "error");
  EXPECT_EQ(shown[0].title, "錯誤");
  // rfind with position 0 is a starts-with check. The next line requires more text after the
  // prefix.
  EXPECT_EQ(shown[0].text.rfind("預設ico文件遺失。 ", 0), 0u) << shown[0].text;
  EXPECT_GT(shown[0].text.size(), std::string("預設ico文件遺失。 ").size());
  EXPECT_EQ(read_bytes(dir->file("assets")), assets_bytes);
  EXPECT_EQ(read_config(), std::string(books::default_config_text()));
}

TEST_F(assets_file_test, each_book_window_stops_at_its_icon_with_only_its_title) {
  write_config(hostile::crlf_lines({hostile::book_line_of("A", "/a")}));
  corvane& p = make_program();
  p.load_config();
  // The same check runs for each of the three book windows, one after another, in one program.
  for (const auto& build : std::vector<std::function<void()>>{
           [&] { dialogs::build_open_book_window(p); }, [&] { dialogs::build_edit_book_window(p); },
           [&] { scheduler::build_schedule_editor(p); }}) {
    const strings before = tk::split_list(tk::call({"winfo", "children", "."}));
    EXPECT_THROW(build(), std::exception);
    const strings opened = new_root_children(before);
    ASSERT_EQ(opened.size(), 1u);
    // The new toplevel has no child widgets, so each builder stops at its icon before making any
    // widget. Unlike the main window, none of them shows a box.
    EXPECT_TRUE(tk::split_list(tk::call({"winfo", "children", opened[0]})).empty());
  }
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_EQ(read_bytes(dir->file("assets")), assets_bytes);
  EXPECT_EQ(read_config(), hostile::crlf_lines({hostile::book_line_of("A", "/a")}));
}

}  // namespace
