// Adding a book line to config.ini and deleting the lines of one book, on
// real files: the bytes written, the console lines, the boxes, the reload,
// and what refused input or a failure leaves behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "books/config_text.h"
#include "books/read_back_rule.h"
#include "dialogs/book_entry_window_support.h"
#include "support/gui_fixture.h"
#include "tk/call.h"

namespace {

using book_test::console_of;
using strings = std::vector<std::string>;

// The default config text is the baseline for every expected file: a missing file is first given
// this text, and an added line is checked as this text plus CR LF plus the line.
const std::string default_text(books::default_config_text());
// The single warning box expected for an empty name or path, shown even when messages are turned
// off.
const recorded_box empty_warning{"warning", "警告", "電子書名稱和路徑不能留空!"};

class book_entry_ops : public gui_test {
 protected:
  // A toplevel that should get the focus back after each box.
  std::string focus_target() {
    // Creates a Tk toplevel named .target and returns its path name, which the operations get as
    // the window to give the focus back to after a box.
    const std::string target = tk::call({"toplevel", ".target"});
    // Records each box and each focus call in order, so focus_trail can show that every box is
    // followed by the focus going back.
    book_test::watch_focus(*boxes);
    return target;
  }
};

TEST_F(book_entry_ops, adding_to_a_missing_file_creates_it_appends_confirms_and_reloads) {
  corvane& p = make_program();
  const std::string target = focus_target();
  bool wrote = false;
  // The fourth argument true passes the name and path as plain text; console_of returns whatever
  // the call printed.
  const std::string printed = console_of([&] { wrote = p.add_book_to_config(target, "書 A", "/books/a b", true); });

  EXPECT_TRUE(wrote);
  // The file did not exist, so it is created with the default text, then one CR LF and the new
  // line, with no line end after it.
  EXPECT_EQ(read_config(), default_text + "\r\nAdd>{書 A}~{/books/a b}");
  // Two console lines, one for the written line and one for the reload that follows it.
  EXPECT_EQ(printed, "[info]新增 Add>{書 A}~{/books/a b} 到配置檔案\n[info]加載配置檔案\n");
  // Two boxes in order: the confirmation naming the book, then the reload's success.
  EXPECT_EQ(boxes->boxes(), (std::vector<recorded_box>{{"info", "資訊", "電子書名稱 書 A 已新增到設定檔!"},
                                                        {"info", "資訊", "配置檔案刷新成功!"}}));
  // The reload reads the new line back, so memory holds the name and the path with its blank.
  EXPECT_EQ(p.books()->book_name_list, strings{"書 A"});
  EXPECT_EQ(p.books()->book_executable_list, strings{"/books/a b"});
  // After each of the two boxes the focus goes back to .target, giving box and focus pairs.
  EXPECT_EQ(book_test::focus_trail(), (strings{"box", "focus -force .target", "box", "focus -force .target"}));
}

TEST_F(book_entry_ops, later_additions_follow_directly_and_blanks_and_duplicates_are_kept) {
  corvane& p = make_program();
  write_config(default_text);
  p.add_book_to_config(".", "A", "/a", true);
  p.add_book_to_config(".", "  spaced  ", "/s", true);
  p.add_book_to_config(".", "A", "/a", true);
  // Each earlier line was written with no line end, so each addition is joined by exactly one CR
  // LF; blanks around a name and a repeated entry are written unchanged.
  EXPECT_EQ(read_config(), default_text + "\r\nAdd>{A}~{/a}\r\nAdd>{  spaced  }~{/s}\r\nAdd>{A}~{/a}");
  // Each addition reloads, so memory lists the three entries in file order, with the duplicate
  // kept.
  EXPECT_EQ(p.books()->book_name_list, (strings{"A", "  spaced  ", "A"}));
  EXPECT_EQ(p.books()->book_executable_list, (strings{"/a", "/s", "/a"}));
}

TEST_F(book_entry_ops, without_messages_the_line_is_written_with_no_box_and_no_reload) {
  corvane& p = make_program();
  write_config("Add>{Old}~{/old}");
  // The fifth argument true turns messages off: no boxes and no reload, but the console line is
  // still printed.
  const std::string printed =
      console_of([&] { EXPECT_TRUE(p.add_book_to_config(".", "New", "/new", true, true)); });
  // The old text had no final line end, so a single CR LF goes between it and the new line.
  EXPECT_EQ(read_config(), "Add>{Old}~{/old}\r\nAdd>{New}~{/new}");
  EXPECT_EQ(printed, "[info]新增 Add>{New}~{/new} 到配置檔案\n");
  EXPECT_TRUE(boxes->boxes().empty());
  // Memory stays empty because nothing loaded the file and this call does not reload.
  EXPECT_TRUE(p.books()->book_name_list.empty()) << "no reload";
}

TEST_F(book_entry_ops, empty_or_unreadable_back_names_and_paths_are_refused_before_writing) {
  corvane& p = make_program();
  const std::string target = focus_target();
  // Builds the expected warning for a refused value: books::refusal_text takes the value and its
  // offending characters, where control characters and bytes that are not UTF-8 appear in escaped
  // form such as \n, \r or \xff.
  const auto refused = [](const std::string& value, strings characters) {
    return recorded_box{"warning", "警告", books::refusal_text(value, characters)};
  };
  // One refused input: the name, the path, whether messages are off, and the one box it must show.
  struct refusal {
    const char* label;
    std::string name, path;
    bool no_message;
    recorded_box box;
  };
  // Empty values get the empty warning even with messages off, and values holding >, ~, a brace, a
  // double quote, a line end or bytes that are not UTF-8 are refused; when both values are at
  // fault, one box holds both texts, name first, joined by a line end.
  const refusal cases[] = {
      {"empty name", "", "/p", false, empty_warning},
      {"empty path", "N", "", false, empty_warning},
      {"both empty", "", "", false, empty_warning},
      {"empty name without messages still warns", "", "/p", true, empty_warning},
      {"\">\" in the name", "a>b", "/p", false, refused("a>b", {">"})},
      {"\"~\" in the path (a short path form)", "N", "C:/PROGRA~1/book", false, refused("C:/PROGRA~1/book", {"~"})},
      {"line end in the name", "N\nM", "/p", false, refused("N\nM", {"\\n"})},
      {"carriage return in the path", "N", "/p\r", true, refused("/p\r", {"\\r"})},
      {"braces in a folder name", "N", "/Books {2023}/a.sh", false, refused("/Books {2023}/a.sh", {"{", "}"})},
      {"a double quote in the path", "N", "/a\"b\"/c.sh", false, refused("/a\"b\"/c.sh", {"\""})},
      {"bytes that are not UTF-8", "N", "/x/\xff.sh", true, refused("/x/\xff.sh", {"\\xff"})},
      {"both at fault: one box names each",
       "{N}",
       "/a>b",
       false,
       {"warning", "警告", books::refusal_text("{N}", {"{", "}"}) + "\n" + books::refusal_text("/a>b", {">"})}},
  };
  // The file holds a known text, so each case can check that a refusal leaves it byte for byte.
  write_config(default_text);
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.label);
    // Boxes and the focus trail are cleared per case, so each case is checked on its own.
    boxes->clear();
    book_test::clear_focus_trail();
    // Starts true, so the EXPECT_FALSE below proves the call returned false.
    bool wrote = true;
    const std::string printed =
        console_of([&] { wrote = p.add_book_to_config(target, c.name, c.path, true, c.no_message); });
    EXPECT_FALSE(wrote);
    EXPECT_EQ(boxes->boxes(), std::vector<recorded_box>{c.box});
    // A refusal prints nothing, not even the line that would have been written.
    EXPECT_EQ(printed, "");
    EXPECT_EQ(read_config(), default_text);
    // Even a refusal with messages off gives the focus back after its box.
    EXPECT_EQ(book_test::focus_trail(), (strings{"box", "focus -force .target"}));
  }
  // Blanks alone are a name like any other.
  EXPECT_TRUE(p.add_book_to_config(target, " ", " ", true, true));
  // A lone blank is neither empty nor refused, so it is written as it stands.
  EXPECT_EQ(read_config(), default_text + "\r\nAdd>{ }~{ }");
}

TEST_F(book_entry_ops, text_boxes_are_read_whole_without_their_last_line_end) {
  corvane& p = make_program();
  // The file ends with a line end, so the appended line follows an empty line, as the expected
  // text shows.
  write_config("# x\r\n");
  // Tk text widgets; passing their path names with the fourth argument false makes the call read
  // each value from its widget.
  const std::string name = tk::call({"text", ".name"});
  const std::string path = tk::call({"text", ".path"});
  // Brackets, a dollar sign and a backslash are special to Tcl; the expected file shows them
  // written verbatim, along with the leading and trailing blanks.
  tk::call({name, "insert", "1.0", " 書 [1] "});
  tk::call({path, "insert", "1.0", "/books/[x] $y\\z"});
  EXPECT_TRUE(p.add_book_to_config(".", name, path, false, true));
  // The newline a Tk text widget keeps after its last line is not part of the written value.
  EXPECT_EQ(read_config(), "# x\r\n\r\nAdd>{ 書 [1] }~{/books/[x] $y\\z}");

  // A line break typed inside a box is refused like any other.
  tk::call({name, "insert", "end", "\nsecond"});
  // The name box now holds two lines, so the embedded line end is refused and the file keeps its
  // bytes.
  EXPECT_FALSE(p.add_book_to_config(".", name, path, false, true));
  EXPECT_EQ(read_config(), "# x\r\n\r\nAdd>{ 書 [1] }~{/books/[x] $y\\z}");
}

TEST_F(book_entry_ops, an_unreadable_file_or_a_failing_write_is_reported_and_leaves_the_file_as_it_was) {
  corvane& p = make_program();
  const std::string target = focus_target();
  // Each failure: an error box with the reason, the focus back, no console
  // line, no reload, the file as it was.
  const auto expect_reported = [&](const std::string& reason_part) {
    const std::vector<recorded_box> shown = boxes->boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, "error");
    EXPECT_EQ(shown[0].title, "錯誤");
    EXPECT_TRUE(shown[0].text.starts_with("寫入設定檔失敗! ")) << shown[0].text;
    EXPECT_NE(shown[0].text.find(reason_part), std::string::npos) << shown[0].text;
    EXPECT_EQ(book_test::focus_trail(), (strings{"box", "focus -force .target"}));
    // A failure does not reload, so memory stays empty.
    EXPECT_TRUE(p.books()->book_name_list.empty());
    boxes->clear();
    book_test::clear_focus_trail();
  };

  // The 0xFF byte makes the file not UTF-8, so the addition fails on reading and must leave these
  // exact bytes.
  const std::string bad = "Add>{A}~{/a}\r\n\xFF\r\n";
  write_config(bad);
  std::string printed = console_of([&] { EXPECT_FALSE(p.add_book_to_config(target, "N", "/p", true)); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(read_config(), bad);
  expect_reported("UTF-8");

  // A folder where the file should be makes the write fail with errno 21 (EISDIR), and the folder
  // must survive.
  std::filesystem::remove(config);
  std::filesystem::create_directory(config);
  EXPECT_FALSE(p.add_book_to_config(target, "N", "/p", true));
  EXPECT_TRUE(std::filesystem::is_directory(config));
  expect_reported("[Errno 21]");
  std::filesystem::remove(config);

  // The write fails part-way: the new text is longer than the file may grow.
  std::string old_bytes = default_text;
  while (old_bytes.size() < 4096) old_bytes += "Add>{書}~{/books/a/long/enough/path}\r\n";
  write_config(old_bytes);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignoring it makes
  // the write fail with EFBIG (errno 27) instead.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  // Lowers only the soft limit and keeps the hard limit, so the old limit can be set back
  // afterwards.
  rlimit lowered{1024, old_limit.rlim_max};
  setrlimit(RLIMIT_FSIZE, &lowered);
  bool wrote = true;
  printed = console_of([&] { wrote = p.add_book_to_config(target, "N", "/p", true); });
  // The limit and handler are restored before any check, so later writes in this process are not
  // cut off.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(wrote);
  EXPECT_EQ(printed, "");
  // The old bytes are whole: the new text did not replace them part-way.
  EXPECT_EQ(read_config(), old_bytes);
  expect_reported("[Errno 27]");
  std::vector<std::string> names;
  // The folder holds only config.ini, so the failed write left no other file behind.
  for (const auto& e : std::filesystem::directory_iterator(dir->path())) names.push_back(e.path().filename());
  EXPECT_EQ(names, strings{"config.ini"}) << "no temporary file left";
}

TEST_F(book_entry_ops, delete_book_matches_name_and_path_as_the_reader_would_give_them) {
  // The name every case tries to delete; only the path varies, and it defaults to "/books/p q".
  const std::string N = "書 N";
  struct match_case {
    const char* label;
    std::string lines;  // the file between a first and a last comment line
    std::string kept;   // what stays between them, CR LF
    std::string printed;
    std::string path = "/books/p q";
  };
  // A line goes when the name and path read from it equal the given ones, whether the line is
  // indented, quotes the path, drops the braces or uses Address>; comments, other values and lines
  // with no or two ~ stay. Each deletion prints the line as read, with its LF, plus the print's
  // own newline.
  const match_case cases[] = {
      {"the written form is removed", "Add>{書 N}~{/books/p q}\n", "", "[info]刪除: Add>{書 N}~{/books/p q}\n\n"},
      {"twice: both go", "Add>{書 N}~{/books/p q}\nAdd>{書 N}~{/books/p q}\n", "",
       "[info]刪除: Add>{書 N}~{/books/p q}\n\n[info]刪除: Add>{書 N}~{/books/p q}\n\n"},
      {"blanks or a tab before it", " \tAdd>{書 N}~{/books/p q}\n", "",
       "[info]刪除:  \tAdd>{書 N}~{/books/p q}\n\n"},
      {"the path in double quotes", "Add>{書 N}~{\"/books/p q\"}\n", "",
       "[info]刪除: Add>{書 N}~{\"/books/p q\"}\n\n"},
      {"without braces", "Add>書 N~/books/p q\n", "", "[info]刪除: Add>書 N~/books/p q\n\n"},
      {"another path stays", "Add>{書 N}~{/books/other}\n", "Add>{書 N}~{/books/other}\r\n", ""},
      {"another name stays", "Add>{書 M}~{/books/p q}\n", "Add>{書 M}~{/books/p q}\r\n", ""},
      {"a comment stays", "#Add>{書 N}~{/books/p q}\n", "#Add>{書 N}~{/books/p q}\r\n", ""},
      {"values with no or two \"~\" stay, the scan goes on",
       "Add>{書 N}{/books/p q}\nAdd>{書 N}~{/books/p q}~\nAdd>{書 N}~{/books/p q}\n",
       "Add>{書 N}{/books/p q}\r\nAdd>{書 N}~{/books/p q}~\r\n", "[info]刪除: Add>{書 N}~{/books/p q}\n\n"},
      {"Address counts as a book line", "Address>{書 N}~{/books/p q}\n", "",
       "[info]刪除: Address>{書 N}~{/books/p q}\n\n"},
      {"trailing blanks: the path read back keeps them, the stripped line does not",
       "Add>{書 N}~{/books/p q}  \n", "Add>{書 N}~{/books/p q}  \r\n", "", "/books/p q  "},
      {"the other lines keep their order, line ends become CR LF", "SetBackground>{\"/x\"}\rAdd>{A}~{/a}\n",
       "SetBackground>{\"/x\"}\r\nAdd>{A}~{/a}\r\n", ""},
  };
  corvane& p = make_program();
  for (const match_case& c : cases) {
    SCOPED_TRACE(c.label);
    // Comment lines around each case show that the rest of the file keeps its order with CR LF
    // line ends, while "# last", which has no line end, gets none.
    write_config("# first\n" + c.lines + "# last");
    const std::string printed = console_of([&] { p.delete_book(N, c.path); });
    EXPECT_EQ(read_config(), "# first\r\n" + c.kept + "# last");
    EXPECT_EQ(printed, c.printed);
  }
  // delete_book rewrites the file but shows no box.
  EXPECT_TRUE(boxes->boxes().empty());
  EXPECT_TRUE(p.books()->book_name_list.empty()) << "memory is the caller's business";
}

TEST_F(book_entry_ops, delete_book_fails_before_writing_on_a_broken_book_line_or_no_file) {
  corvane& p = make_program();
  const std::string broken = "Add>{A}~{/a}\r\nAdd>{B}>~{/b}\r\n";
  write_config(broken);
  ::testing::internal::CaptureStdout();
  // The second line is a malformed book line, so the whole delete throws config_error before
  // writing, even though the first line matches.
  EXPECT_THROW(p.delete_book("A", "/a"), books::config_error);
  // Nothing is printed, not even for the matching first line.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "the operation fails and prints nothing";
  EXPECT_EQ(read_config(), broken);
  // An indented line starting with Add but lacking > is rejected as well, and the file keeps its
  // bytes.
  const std::string no_marker = "Add>{A}~{/a}\r\n  Add{B}~{/b}\r\n";
  write_config(no_marker);
  EXPECT_THROW(p.delete_book("A", "/a"), books::config_error);
  EXPECT_EQ(read_config(), no_marker);

  std::filesystem::remove(config);
  // With no file the delete throws and creates none.
  EXPECT_THROW(p.delete_book("A", "/a"), std::exception);
  EXPECT_FALSE(std::filesystem::exists(config));
  // 0xC0 never occurs in UTF-8, so reading fails with config_error and the bytes stay.
  write_config("Add>{A}~{\xC0}\r\n");
  EXPECT_THROW(p.delete_book("A", "/a"), books::config_error);
  EXPECT_EQ(read_config(), "Add>{A}~{\xC0}\r\n");
}

}  // namespace
