// The one rule for values written to config.ini: a value passes exactly when
// the reader gives it back unchanged. Each row is checked against the rule's
// answer and against the reader itself.
#include "books/read_back_rule.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "books/config_text.h"

namespace {

using books::written_value;
using strings = std::vector<std::string>;

// What the reader gives back for a value written in a line of this kind, or
// nullopt when the line breaks the whole read.
std::optional<std::string> read_back(written_value kind, const std::string& value) {
  std::string line;
  switch (kind) {
    case written_value::book_name: line = books::book_line(value, "/p"); break;
    case written_value::book_path: line = books::book_line("N", value); break;
    case written_value::look_value: line = books::look_line("SetBackground>", value); break;
    case written_value::schedule_line: line = value; break;
  }
  try {
    const books::config_values v = books::parse_config(books::append_line("# c\r\n", line), std::nullopt, "#000000");
    switch (kind) {
      case written_value::book_name:
        return v.book_name_list.size() == 1 && v.book_executable_list[0] == "/p" ? std::optional(v.book_name_list[0])
                                                                               : std::nullopt;
      case written_value::book_path:
        return v.book_name_list.size() == 1 && v.book_name_list[0] == "N" ? std::optional(v.book_executable_list[0])
                                                                         : std::nullopt;
      case written_value::look_value: return v.background_path;
      case written_value::schedule_line:
        return v.schedule_lines.size() == 1 ? std::optional(v.schedule_lines[0]) : std::nullopt;
    }
  } catch (const books::config_error&) {
  }
  return std::nullopt;
}

const char* kind_name(written_value kind) {
  switch (kind) {
    case written_value::book_name: return "book name";
    case written_value::book_path: return "book path";
    case written_value::look_value: return "look value";
    case written_value::schedule_line: return "schedule line";
  }
  return "?";
}

TEST(ReadBackRule, RefusesExactlyTheCharactersTheReaderWouldNotGiveBack) {
  using enum written_value;
  struct row {
    written_value kind;
    std::string value;
    strings refused;  // empty: accepted
  };
  const std::vector<row> rows{
      // Ordinary text of every kind passes: blanks, CJK, a backslash, Tcl and shell characters.
      {book_name, " 書 名 ", {}},
      {book_name, "a\\b [x] $y;`z` 'q' \"quoted\" #1", {}},  // double quotes stay in a name
      {book_path, "/home/u/Books (2023)/a b/讀者.sh", {}},
      {book_path, "/back\\slash/reader.exe", {}},
      {look_value, "/home/u/Pictures/牆紙 ~1.png", {}},  // "~" does not split a look line
      {look_value, "#ff00aa", {}},
      {schedule_line, "AutoOpen>[書{1}]~[FORMAT-A=Week:1Hour:2Min:3]", {}},  // kept whole
      {book_name, "😀\t", {}},
      // Line ends split the line, in every kind.
      {book_name, "a\nAdd>{evil}~{evil.sh}", {"\\n", ">", "{", "}", "~"}},
      {book_path, "/p\r", {"\\r"}},
      {look_value, "a\r\nb.png", {"\\r", "\\n"}},
      {schedule_line, "AutoOpen>[a]~[b]\nAdd>{x}~{y}", {"\\n"}},
      // The characters a line is split on.
      {book_name, "a>b", {">"}},
      {book_name, "a~b", {"~"}},
      {book_path, "C:/PROGRA~1/x.exe", {"~"}},
      {book_path, "/a>b/x.sh", {">"}},
      {look_value, "/pics/a>b/wall.png", {">"}},
      // The characters the reader removes.
      {book_name, "Books {2023}", {"{", "}"}},
      {book_path, "/Books {2023}/a.sh", {"{", "}"}},
      {book_path, "/say \"hi\"/a.sh", {"\""}},
      {look_value, "/pics/{brace}/a.png", {"{", "}"}},
      {look_value, "/pics/\"q\".png", {"\""}},
      // Bytes that are not UTF-8 make the whole file unreadable; each is named once.
      {book_path, "/x/\xff\xfe/\xff.exe", {"\\xff", "\\xfe"}},
      {book_name, "caf\xc3", {"\\xc3"}},
      {look_value, "\xed\xa0\x80.png", {"\\xed", "\\xa0", "\\x80"}},  // a surrogate half
      {schedule_line, "AutoOpen>[\xc0\x80]~[x]", {"\\xc0", "\\x80"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(std::string(kind_name(r.kind)) + ": " + testing::PrintToString(r.value));
    EXPECT_EQ(books::unreadable_characters(r.kind, r.value), r.refused);
    // The rule agrees with the reader: accepted values come back exactly,
    // refused ones do not.
    const std::optional<std::string> back = read_back(r.kind, r.value);
    if (r.refused.empty())
      EXPECT_EQ(back, r.value);
    else
      EXPECT_NE(back, r.value);
  }
}

TEST(ReadBackRule, TheWarningNamesTheValueAndItsCharactersReadably) {
  EXPECT_EQ(books::refusal_text("/pics/a>b/wall.png", {">"}),
            "無法寫入設定檔: /pics/a>b/wall.png\n含有設定檔無法原樣保存的字元: \">\"");
  EXPECT_EQ(books::refusal_text("a\nb\xff{", {"\\n", "\\xff", "{"}),
            "無法寫入設定檔: a\\nb\\xff{\n含有設定檔無法原樣保存的字元: \"\\n\" \"\\xff\" \"{\"");
  EXPECT_EQ(books::printable_value("書\r\n\xc3(ok)"), "書\\r\\n\\xc3(ok)");
}

}  // namespace
