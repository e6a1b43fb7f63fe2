// Appending a line to config.ini, removing lines by prefix, and cleaning it,
// on real files: the exact bytes, the console lines, and what a failure
// leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "dialogs/book_entry_window_support.h"
#include "support/gui_fixture.h"
#include "tk/call.h"

namespace {

using book_test::console_of;

const std::string default_text(books::default_config_text());

// Lowers the process's file-size limit so that writing more than `bytes`
// fails part-way with EFBIG (the signal it would raise is ignored meanwhile).
class file_size_limit {
 public:
  // Saves the current limit and SIGXFSZ handler, ignores the signal so an oversized write returns
  // an error instead of ending the process, then lowers only the soft limit to bytes.
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered{bytes, old_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Restores the limit, then the handler, when the scope ends, so writes after the guarded block
  // are not capped.
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  void (*old_handler_)(int) = nullptr;
};

// Returns the bare names of the entries directly inside folder, in directory_iterator order; the
// callers only compare against a single name, so that order does not matter.
std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

class config_edit_ops : public gui_test {};

TEST_F(config_edit_ops, appending_writes_the_old_text_one_line_end_and_the_line_with_crlf_everywhere) {
  const std::string look = "SetToolBarColor>{\"#123456\"}";
  struct append_case {
    const char* label;
    std::string old_bytes;
    std::string line;
    std::string expected;
  };
  // The rule behind these cases: line ends become CR LF, then one CR LF and the line are added
  // with no line end after them. For example, "# a\nAdd>{A}~{/a}\n" becomes "#
  // a\r\nAdd>{A}~{/a}\r\n" plus "\r\n" plus the line, leaving an empty line between; an empty file
  // gives "\r\n" plus the line.
  const append_case cases[] = {
      {"default text: an empty line comes first", default_text, look, default_text + "\r\n" + look},
      {"last line without line end: the new line follows directly", "Add>{A}~{/a}\r\nAdd>{B}~{/b}", look,
       "Add>{A}~{/a}\r\nAdd>{B}~{/b}\r\n" + look},
      {"LF line ends become CR LF", "# a\nAdd>{A}~{/a}\n", look, "# a\r\nAdd>{A}~{/a}\r\n\r\n" + look},
      {"lone CR line ends become CR LF", "# a\rAdd>{A}~{/a}\r", look, "# a\r\nAdd>{A}~{/a}\r\n\r\n" + look},
      {"empty file", "", look, "\r\n" + look},
      {"a byte-order mark stays", "\xEF\xBB\xBF# x\r\n", look, "\xEF\xBB\xBF# x\r\n\r\n" + look},
      {"a schedule line with Chinese text, nothing tested", "# 設定\r\n", "AutoOpen>[書 本]~[FORMAT-A=Week:1Hour:2Min:3]",
       "# 設定\r\n\r\nAutoOpen>[書 本]~[FORMAT-A=Week:1Hour:2Min:3]"},
      {"the same line again is appended again", "Add>{A}~{/a}", "Add>{A}~{/a}", "Add>{A}~{/a}\r\nAdd>{A}~{/a}"},
  };
  corvane& p = make_program();
  for (const append_case& c : cases) {
    SCOPED_TRACE(c.label);
    write_config(c.old_bytes);
    // Appending prints nothing.
    const std::string printed = console_of([&] { p.write_new_line_to_config(c.line); });
    EXPECT_EQ(read_config(), c.expected);
    EXPECT_EQ(printed, "");
  }
  EXPECT_TRUE(boxes->boxes().empty());
  // write_new_line_to_config does not reload, so memory stays empty.
  EXPECT_TRUE(p.books()->book_name_list.empty()) << "nothing is reloaded";
}

TEST_F(config_edit_ops, appending_removing_and_appending_again_adds_one_empty_line_each_time) {
  const std::string line = "SetBackgroundColor>{\"#000000\"}";
  corvane& p = make_program();
  write_config(default_text);
  p.write_new_line_to_config(line);
  p.write_new_line_to_config("SetToolBarColor>{\"#111111\"}");
  // The first append left no final line end, so the second follows after a single CR LF.
  EXPECT_EQ(read_config(), default_text + "\r\n" + line + "\r\nSetToolBarColor>{\"#111111\"}");

  write_config(default_text);
  p.write_new_line_to_config(line);
  p.delete_match_startswith_value_in_config("SetBackgroundColor>");
  // Removal keeps the empty line left by the first append, now ending in CR LF, so the file is the
  // default text plus one CR LF.
  EXPECT_EQ(read_config(), default_text + "\r\n");
  p.write_new_line_to_config(line);
  // The next append adds another CR LF before its line, so each append and removal cycle leaves
  // one more empty line.
  EXPECT_EQ(read_config(), default_text + "\r\n\r\n" + line);
}

TEST_F(config_edit_ops, removing_by_prefix_drops_matching_stripped_lines_and_prints_them_as_read) {
  struct removal_case {
    const char* label;
    std::string old_bytes;
    std::string prefix;
    std::string expected;
    std::string printed;
  };
  // A line is removed when, after leading blanks, tabs or the ideographic space (U+3000) are
  // stripped, it starts with the prefix, case-sensitively; "# ..." lines stay. The line is printed
  // as read, with its indentation and LF, so "\n\n", but a last line with no line end prints one
  // "\n".
  const removal_case cases[] = {
      {"image lines go, colour lines and comments stay",
       "# SetBackground>{背景路徑}\r\nSetBackground>{\"/a.png\"}\r\nSetBackgroundColor>{\"#000000\"}\r\n"
       "SetBackground>{\"/b.png\"}",
       "SetBackground>", "# SetBackground>{背景路徑}\r\nSetBackgroundColor>{\"#000000\"}\r\n",
       "[info]刪除: SetBackground>{\"/a.png\"}\n\n[info]刪除: SetBackground>{\"/b.png\"}\n"},
      {"indented lines (blanks, tab, ideographic space) are removed too",
       "  SetToolBarColor>{\"#1\"}\n\tSetToolBarColor>{\"#2\"}\n\xE3\x80\x80SetToolBarColor>{\"#3\"}\nAdd>{A}~{/a}\n",
       "SetToolBarColor>", "Add>{A}~{/a}\r\n",
       "[info]刪除:   SetToolBarColor>{\"#1\"}\n\n[info]刪除: \tSetToolBarColor>{\"#2\"}\n\n"
       "[info]刪除: \xE3\x80\x80SetToolBarColor>{\"#3\"}\n\n"},
      {"the test is case-sensitive and needs the whole prefix",
       "settoolbarcolor>{\"#1\"}\r\nSetToolBarColor{\"#2\"}\r\n", "SetToolBarColor>",
       "settoolbarcolor>{\"#1\"}\r\nSetToolBarColor{\"#2\"}\r\n", ""},
      {"no match: only the line ends change, nothing printed", "# a\nAdd>{A}~{/a}\rx", "SetBackground>",
       "# a\r\nAdd>{A}~{/a}\r\nx", ""},
      {"a CR LF line is printed with a single line end", "SetBackgroundColor>{\"#1\"}\r\n# end\r\n",
       "SetBackgroundColor>", "# end\r\n", "[info]刪除: SetBackgroundColor>{\"#1\"}\n\n"},
  };
  corvane& p = make_program();
  for (const removal_case& c : cases) {
    SCOPED_TRACE(c.label);
    write_config(c.old_bytes);
    const std::string printed = console_of([&] { p.delete_match_startswith_value_in_config(c.prefix); });
    EXPECT_EQ(read_config(), c.expected);
    EXPECT_EQ(printed, c.printed);
  }
  // Removal shows no box.
  EXPECT_TRUE(boxes->boxes().empty());
}

TEST_F(config_edit_ops, a_missing_or_unreadable_file_fails_append_and_removal_before_anything_is_written) {
  corvane& p = make_program();
  // Both edits go through the same three failing-file checks.
  const std::function<void()> edits[] = {
      [&] { p.write_new_line_to_config("SetToolBarColor>{\"#000000\"}"); },
      [&] { p.delete_match_startswith_value_in_config("Add"); },
  };
  for (const auto& edit : edits) {
    // No file: no file is created.
    std::filesystem::remove_all(config);
    EXPECT_THROW(edit(), std::exception);
    EXPECT_FALSE(std::filesystem::exists(config));

    // Not UTF-8: the bytes stay as they were.
    const std::string bad = "Add>{A}~{/a}\r\nAdd>{\xC3\x28}~{/b}\n";
    write_config(bad);
    EXPECT_THROW(edit(), books::config_error);
    EXPECT_EQ(read_config(), bad);

    // A folder where the file should be: it cannot be read, and stays a folder.
    std::filesystem::remove(config);
    std::filesystem::create_directory(config);
    // A file inside the folder lets the check below show that its contents were not touched.
    write_bytes(config + "/inside", "x");
    EXPECT_THROW(edit(), std::exception);
    EXPECT_TRUE(std::filesystem::is_directory(config));
    EXPECT_EQ(read_bytes(config + "/inside"), "x");
  }
  // Only the config.ini entry is left, which here is still the folder.
  EXPECT_EQ(folder_entries(dir->path()), std::vector<std::string>{"config.ini"}) << "no temporary file left";
}

TEST_F(config_edit_ops, a_write_failing_midway_leaves_the_old_file_intact_and_prints_nothing) {
  corvane& p = make_program();
  std::string old_bytes = default_text;
  // Grows the file past 4096 bytes, so rewriting it exceeds the 1024-byte limit below.
  for (int i = 0; old_bytes.size() < 4096; ++i)
    old_bytes += "Add>{書 " + std::to_string(i) + "}~{/books/" + std::to_string(i) + "}\r\n";
  // The toolbar line is last, so the removal below has a line it would delete and print.
  old_bytes += "SetToolBarColor>{\"#000000\"}\r\n";
  write_config(old_bytes);

  std::string printed;
  {
    file_size_limit limit(1024);
    EXPECT_THROW(p.write_new_line_to_config("SetBackgroundColor>{\"#000000\"}"), std::exception);
    ::testing::internal::CaptureStdout();
    EXPECT_THROW(p.delete_match_startswith_value_in_config("SetToolBarColor>"), std::exception);
    printed = ::testing::internal::GetCapturedStdout();
  }
  EXPECT_EQ(read_config(), old_bytes);
  EXPECT_EQ(printed, "");
  EXPECT_EQ(folder_entries(dir->path()), std::vector<std::string>{"config.ini"}) << "no temporary file left";

  // The same edits succeed once the file may grow again.
  p.delete_match_startswith_value_in_config("SetToolBarColor>");
  EXPECT_EQ(read_config().find("SetToolBarColor>"), std::string::npos);
}

TEST_F(config_edit_ops, cleaning_writes_the_default_text_confirms_and_gives_the_focus_back) {
  corvane& p = make_program();
  write_config("Add>{A}~{/a}\r\nSetToolBarColor>{\"#000000\"}\r\n");
  // Loading puts book A and the toolbar colour in memory, so the checks below can show that
  // cleaning leaves them as they were.
  p.load_config();
  const std::string settings = tk::call({"toplevel", ".settings"});
  book_test::watch_focus(*boxes);

  // The file becomes exactly the default text, one info box is shown, and the focus goes back to
  // .settings.
  p.clean_config(settings);
  EXPECT_EQ(read_config(), default_text);
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "清理設定檔成功!"}}));
  EXPECT_EQ(book_test::focus_trail(), (std::vector<std::string>{"box", "focus -force .settings"}));
  // Nothing is reloaded: memory keeps what the last load gave.
  EXPECT_EQ(p.books()->book_name_list, std::vector<std::string>{"A"});
  EXPECT_EQ(p.tool_bar_color, "#000000");
}

TEST_F(config_edit_ops, cleaning_without_a_file_to_delete_reports_the_failure_and_writes_nothing) {
  corvane& p = make_program();
  const std::string settings = tk::call({"toplevel", ".settings"});
  book_test::watch_focus(*boxes);

  // With no file, an error box carries errno 2 and no file is created.
  p.clean_config(settings);
  EXPECT_FALSE(std::filesystem::exists(config));
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"error", "錯誤", "清理設定檔失敗! [Errno 2] No such file or directory"}}));
  EXPECT_EQ(book_test::focus_trail(), (std::vector<std::string>{"box", "focus -force .settings"}));

  // A folder in place of the file is not deleted in its stead.
  boxes->clear();
  std::filesystem::create_directory(config);
  // A folder in the file's place gives errno 21 and is kept.
  p.clean_config(settings);
  EXPECT_TRUE(std::filesystem::is_directory(config));
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"error", "錯誤", "清理設定檔失敗! [Errno 21] Is a directory"}}));
}

TEST_F(config_edit_ops, cleaning_goes_through_a_linked_config_and_a_dangling_link_is_no_file) {
  corvane& p = make_program();
  const std::string settings = tk::call({"toplevel", ".settings"});
  std::filesystem::create_directory(dir->file("kept"));
  const std::string real = dir->file("kept/real.ini");
  write_bytes(real, "Add>{A}~{/a}\r\n");
  // The relative link target is taken from the link's own folder, so config points to
  // kept/real.ini.
  std::filesystem::create_symlink("kept/real.ini", config);

  p.clean_config(settings);
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "清理設定檔成功!"}}));
  EXPECT_TRUE(std::filesystem::is_symlink(config)) << "the link stays";
  EXPECT_EQ(read_bytes(real), default_text) << "the file it points to is cleaned";
  // Cleaning the linked file left no other file next to it.
  EXPECT_EQ(folder_entries(dir->file("kept")), std::vector<std::string>{"real.ini"});

  boxes->clear();
  std::filesystem::remove(real);
  // The link now dangles: cleaning reports errno 2 and neither replaces the link nor creates its
  // target.
  p.clean_config(settings);
  EXPECT_EQ(boxes->boxes(),
            (std::vector<recorded_box>{{"error", "錯誤", "清理設定檔失敗! [Errno 2] No such file or directory"}}));
  EXPECT_TRUE(std::filesystem::is_symlink(config));
  EXPECT_FALSE(std::filesystem::exists(real));
}

}  // namespace
