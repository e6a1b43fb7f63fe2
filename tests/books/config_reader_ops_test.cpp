// Creating, reading and reloading config.ini through the program object.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "books/config_text.h"
#include "platform/atomic_file.h"
#include "dialogs/book_entry_window_support.h"
#include "support/gui_fixture.h"
#include "tk/call.h"

namespace {

using strings = std::vector<std::string>;

// The tests get make_program, the config path `config`, write_config, read_config, the temp folder
// `dir` and the recorded message boxes `boxes` from gui_test.
class config_reader_ops : public gui_test {};

// With no file at the config path, read_config_file first writes the default text and then parses
// it. The result equals parsing the default text with the program's starting look: no books, no
// image, a white background and the starting tool-bar colour.
TEST_F(config_reader_ops, a_missing_file_is_created_with_the_default_text_and_read) {
  corvane& p = make_program();
  books::config_values v = p.read_config_file();
  EXPECT_EQ(read_config(), std::string(books::default_config_text()));
  EXPECT_TRUE(v.book_name_list.empty());
  EXPECT_FALSE(v.background_path.has_value());
  EXPECT_EQ(v.background_color, std::optional<std::string>("#ffffff"));
  EXPECT_EQ(v.tool_bar_color, "#ffb60a");
  // Only reading the file, without load_config, also leaves the schedule list empty.
  EXPECT_TRUE(p.auto_open_list()->empty());
}

// load_config copies the parsed values into the program. Book names and paths go into books(), the
// three look values go into the main-label and tool-bar members, and each AutoOpen line goes whole
// and unparsed into auto_open_list.
TEST_F(config_reader_ops, load_assigns_the_five_values_and_the_schedule_lines) {
  // Quotes inside the braces are dropped from paths and look values, but "/b c" keeps its blank.
  write_config(
      "Add>{A}~{/a}\r\nAdd>{B}~{\"/b c\"}\r\nSetBackground>{\"/x.png\"}\r\n"
      "SetBackgroundColor>{\"#123456\"}\r\nSetToolBarColor>{\"#654321\"}\r\n"
      "AutoOpen>[A]~[FORMAT-A=Week:1Hour:2Min:3]");
  corvane& p = make_program();
  p.load_config();
  EXPECT_EQ(p.books()->book_name_list, (strings{"A", "B"}));
  EXPECT_EQ(p.books()->book_executable_list, (strings{"/a", "/b c"}));
  EXPECT_EQ(p.main_label_background_path, std::optional<std::string>("/x.png"));
  EXPECT_EQ(p.main_label_background_color, std::optional<std::string>("#123456"));
  EXPECT_EQ(p.tool_bar_color, "#654321");
  EXPECT_EQ(*p.auto_open_list(), (strings{"AutoOpen>[A]~[FORMAT-A=Week:1Hour:2Min:3]"}));

  // Without look lines: the image path is cleared, the colours stay as held.
  write_config("Add>{C}~{/c}\n");
  // A second load replaces the lists rather than adding to them, so only C remains and the
  // schedule list becomes empty.
  p.load_config();
  EXPECT_EQ(p.books()->book_name_list, (strings{"C"}));
  EXPECT_FALSE(p.main_label_background_path.has_value());
  EXPECT_EQ(p.main_label_background_color, std::optional<std::string>("#123456"));
  EXPECT_EQ(p.tool_bar_color, "#654321");
  EXPECT_TRUE(p.auto_open_list()->empty());
}

TEST_F(config_reader_ops, a_failed_reload_changes_nothing_in_memory_or_on_disk) {
  write_config("Add>{A}~{/a}\r\nAutoOpen>[A]~[FORMAT-A=Week:1Hour:2Min:3]\r\n");
  corvane& p = make_program();
  p.load_config();
  const std::string broken = "Add>{A}~{/a}\r\nSetBackgroundColor>{\"#000000\"}\r\nAdd>x>y~z\r\nAutoOpen>[B]\r\n";
  write_config(broken);
  try {
    p.refresh_config(".", true);
    FAIL() << "the load should fail";
  } catch (const std::exception& e) {
    // The exception text must name the line that failed.
    EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
  }
  EXPECT_EQ(p.books()->book_name_list, (strings{"A"}));
  EXPECT_EQ(p.main_label_background_color, std::optional<std::string>("#ffffff"));
  EXPECT_EQ(*p.auto_open_list(), (strings{"AutoOpen>[A]~[FORMAT-A=Week:1Hour:2Min:3]"}));
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_EQ(read_config(), broken);
}

// Both faults must make load_config throw. The folder standing where the file should be is left as
// it is, not replaced by the default text.
TEST_F(config_reader_ops, invalid_utf8_and_a_folder_in_place_of_the_file_fail_the_load) {
  corvane& p = make_program();
  // 0xFF never occurs in UTF-8, so the second line fails the read.
  write_config("Add>{A}~{/a}\r\nAdd>{\xff}~{/b}\r\n");
  EXPECT_THROW(p.load_config(), std::exception);
  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  EXPECT_THROW(p.load_config(), std::exception);
  EXPECT_TRUE(std::filesystem::is_directory(config));
}

// Each refresh replaces the schedule list. Three refreshes of a one-line file therefore hold one
// entry, and a file holding only a comment empties the list.
TEST_F(config_reader_ops, repeated_reloads_hold_each_schedule_line_once) {
  write_config("AutoOpen>[A]~[FORMAT-B=2030-01-02 03:04]\r\n");
  corvane& p = make_program();
  for (int i = 0; i < 3; ++i) p.refresh_config(".", false);
  EXPECT_EQ(p.auto_open_list()->size(), 1u);
  write_config("# nothing\r\n");
  p.refresh_config(".", false);
  EXPECT_TRUE(p.auto_open_list()->empty());
}

// With false, refresh_config shows nothing and requests no focus change. With true, it shows one
// info box and then hands the focus back to the window whose path it was given.
TEST_F(config_reader_ops, refresh_confirms_only_when_asked_and_gives_the_focus_back) {
  write_config("Add>{A}~{/a}\r\n");
  corvane& p = make_program();
  // tk::call returns the new toplevel's path, ".other", which is then passed as the window that
  // gets the focus back.
  std::string top = tk::call({"toplevel", ".other"});
  // Other test processes share the display, so the focus requests are
  // logged rather than read back from X.
  book_test::watch_focus(*boxes);
  p.refresh_config(top, false);
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_TRUE(book_test::focus_trail().empty());
  p.refresh_config(top, true);
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"info", "資訊", "配置檔案刷新成功!"}}));
  EXPECT_TRUE(book_test::focus_returns_to(".other"));
}

// A missing file on refresh is handled as on first start: the default text is written again. That
// text defines no books, so book A is dropped.
TEST_F(config_reader_ops, a_reload_after_the_file_was_deleted_writes_the_default_text_again) {
  write_config("Add>{A}~{/a}\r\n");
  corvane& p = make_program();
  p.load_config();
  std::filesystem::remove(config);
  p.refresh_config(".", false);
  EXPECT_TRUE(p.books()->book_name_list.empty());
  EXPECT_EQ(read_config(), std::string(books::default_config_text()));
}

// create_config writes only when nothing at all is at the path. Existing content stays untouched,
// and a dangling symlink is neither followed nor replaced.
TEST_F(config_reader_ops, create_config_leaves_anything_already_there_alone) {
  corvane& p = make_program();
  write_config("mine");
  p.create_config();
  EXPECT_EQ(read_config(), "mine");
  std::filesystem::remove(config);
  // The link's target does not exist, so std::filesystem::exists, which follows links, would
  // report no file. The link itself must still count as something already there.
  std::filesystem::create_symlink("/nonexistent/target", config);
  p.create_config();
  EXPECT_TRUE(std::filesystem::is_symlink(config));
}

// A temporary file named with platform::temp_file_prefix, a pid and "-0" counts as the leftover of
// an atomic write. When that pid no longer runs, reading the config deletes the leftover and still
// reads the real file.
TEST_F(config_reader_ops, reading_removes_what_an_interrupted_write_of_a_dead_process_left) {
  corvane& p = make_program();
  write_config("Add>{A}~{/a}\r\n");
  // Forking a child that exits at once, then reaping it, gives a pid that is known to be dead.
  const pid_t dead = fork();
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string orphan = dir->file(std::string(platform::temp_file_prefix) + std::to_string(dead) + "-0");
  // The leftover ends in a half-written line, so reading it instead of the real file would give
  // different books.
  write_bytes(orphan, "Add>{A}~{/a}\r\nAdd>{half");

  book_test::console_of([&] { p.load_config(); });
  EXPECT_FALSE(std::filesystem::exists(orphan));
  EXPECT_EQ(p.books()->book_name_list, std::vector<std::string>{"A"});
  EXPECT_EQ(read_config(), "Add>{A}~{/a}\r\n");
}

}  // namespace
