// The text rules of config.ini: default text, reading, appending, removing.
#include "books/config_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using books::config_error;
using books::config_values;
using strings = std::vector<std::string>;

// These starting look values are passed to every parse here. A parse returns them unchanged unless
// the text has a colour line.
const std::optional<std::string> start_background = std::string("#ffffff");
const std::string start_tool_bar = "#ffb60a";

// Wraps parse_config with the fixed starting colours, so each test row only has to state its text.
config_values parse(std::string_view text) {
  return books::parse_config(text, start_background, start_tool_bar);
}

// Copies the default text into a std::string so that it can be concatenated.
std::string default_text() { return std::string(books::default_config_text()); }

// ---------------------------------------------------------------- default text

TEST(DefaultConfigText, IsTwelveCrLfLinesOfUtf8WithoutBom) {
  // The default text is twelve lines, each ending in CR LF, the last one included, with no
  // byte-order mark before the first.
  const std::string text = default_text();
  const strings expected = {
      "###Corvane專用設定檔###",
      "# 此設定檔可用來新增電子書至App內的列表",
      "# '#' 是註釋(要應用設定檔的某一行請把'#' 刪除",
      "",
      "### 使用方法 ###",
      "# Add>{電子書名稱}~{可執行檔路徑}",
      "# 新增完記得把 '#' 刪掉",
      "# > 設定主介面背景 <",
      "# SetBackground>{背景路徑}",
      "# > 設定主介面顏色 <",
      "# SetBackgroundColor>{HTML顏色}",
      "# " + std::string(38, '='),
  };
  // Every expected line, the last one too, gets "\r\n", so the expected text ends in CR LF.
  std::string joined;
  for (const auto& line : expected) joined += line + "\r\n";
  EXPECT_EQ(text, joined);
}

// Every line of the default text is a comment or empty, so parsing it returns only the starting
// values.
TEST(DefaultConfigText, DefinesNothing) {
  const config_values v = parse(books::default_config_text());
  EXPECT_TRUE(v.book_name_list.empty());
  EXPECT_TRUE(v.book_executable_list.empty());
  EXPECT_EQ(v.background_path, std::nullopt);
  EXPECT_EQ(v.background_color, start_background);
  EXPECT_EQ(v.tool_bar_color, start_tool_bar);
  EXPECT_TRUE(v.schedule_lines.empty());
}

// ---------------------------------------------------------------- UTF-8

TEST(Utf8, StrictValidity) {
  // One byte string, whether is_valid_utf8 must accept it, and a label that is printed on failure.
  struct row {
    std::string bytes;
    bool valid;
    const char* what;
  };
  // Accepted: every well-formed sequence up to U+10FFFF, including NUL, non-characters and the
  // byte-order mark. Rejected: overlong forms, surrogates, values above U+10FFFF, the lead bytes
  // F5 and FF, stray continuation bytes and sequences cut short at the end or by another byte.
  const std::vector<row> rows = {
      {"", true, "empty"},
      {std::string("a\0b", 3), true, "NUL is a character"},
      {"\xC2\x80", true, "U+0080"},
      {"\xE4\xB8\xAD", true, "CJK"},
      {"\xEF\xBF\xBF", true, "U+FFFF non-character"},
      {"\xF0\x90\x80\x80", true, "U+10000"},
      {"\xF4\x8F\xBF\xBF", true, "U+10FFFF"},
      {"\xEF\xBB\xBF", true, "byte-order mark"},
      {"\xC0\x80", false, "overlong NUL"},
      {"\xC1\xBF", false, "overlong 2-byte"},
      {"\xE0\x80\x80", false, "overlong 3-byte"},
      {"\xE0\x9F\xBF", false, "overlong 3-byte, top"},
      {"\xF0\x80\x80\x80", false, "overlong 4-byte"},
      {"\xF0\x8F\xBF\xBF", false, "overlong 4-byte, top"},
      {"\xED\xA0\x80", false, "high surrogate"},
      {"\xED\xBF\xBF", false, "low surrogate"},
      {"\xF4\x90\x80\x80", false, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", false, "lead F5"},
      {"\xFF", false, "FF"},
      {"\x80", false, "lone continuation"},
      {"\xE4\xB8", false, "truncated at end"},
      {"\xE4\xB8" "a", false, "truncated before ASCII"},
      {"\xC2\xC2\x80", false, "lead where continuation expected"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(books::is_valid_utf8(r.bytes), r.valid) << r.what;
  }
}

// ---------------------------------------------------------------- line splitting

TEST(ReadLines, UniversalNewlines) {
  // The input text and the lines read_lines must return for it.
  struct row {
    std::string text;
    strings lines;
  };
  // Each returned line keeps its end, turned into a single "\n". CR LF, a lone CR and a lone LF
  // each end one line, and a last line without an end comes back without one. For example,
  // "a\r\r\nb" gives "a\n", "\n", "b": the first CR ends line a and the following CR LF ends an
  // empty line. A leading byte-order mark stays part of the first line.
  const std::vector<row> rows = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a\n"}},
      {"a\nb", {"a\n", "b"}},
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\rb\r", {"a\n", "b\n"}},
      {"a\r\r\nb", {"a\n", "\n", "b"}},
      {"\n\n", {"\n", "\n"}},
      {"a\n\rb", {"a\n", "\n", "b"}},
      {"\xEF\xBB\xBF" "a\r\n", {"\xEF\xBB\xBF" "a\n"}},
      // Only CR and LF end lines: vertical tab, form feed, U+0085 and U+2028 do not.
      {"a\vb\fc\xC2\x85" "d\xE2\x80\xA8" "e", {"a\vb\fc\xC2\x85" "d\xE2\x80\xA8" "e"}},
  };
  for (const row& r : rows) {
    EXPECT_EQ(books::read_lines(r.text), r.lines) << testing::PrintToString(r.text);
  }
}

TEST(ReadLines, InvalidUtf8NamesOffsetAndLine) {
  try {
    books::read_lines("ab\r\ncd\ref\xFFgh");
    FAIL() << "no error";
  } catch (const config_error& e) {
    EXPECT_EQ(e.line(), 3u);
    EXPECT_STREQ(e.what(), "config.ini: not valid UTF-8 at byte offset 9 (line 3)");
  }
}

// ---------------------------------------------------------------- reading

struct expected_values {
  // Mirrors config_values field for field, so each table row can state its whole expected result.
  strings names;
  strings paths;
  std::optional<std::string> background_path;
  std::optional<std::string> background_color;
  std::string tool_bar_color;
  strings schedule;
};

// A line is judged only when its first bytes are "Add", "SetBackground", "SetToolBarColor>" or
// "AutoOpen", matched case-sensitively. A "SetBackground" line that goes on with "Color" is a
// colour line; any other is an image line. Blanks or a byte-order mark in front turn the line into
// an ignored one. "#" lines are skipped unchecked.
TEST(ParseConfig, LineKinds) {
  struct row {
    const char* what;
    std::string text;
    expected_values want;
  };
  // Short names for the starting values, so the rows stay compact.
  const auto& bg = start_background;
  const auto& tb = start_tool_bar;
  // The mark is not stripped, so a first line that starts with it matches no prefix and is
  // ignored.
  const std::string bom = "\xEF\xBB\xBF";
  // The value is everything after the one ">", whatever text sits before it. Braces are removed
  // everywhere in it. A book value splits at "~", and double quotes are then removed from the path
  // but kept in the name. Look values lose their quotes too and keep blanks, and the last look
  // line of each kind wins. Schedule lines are kept whole, without their end, and are never
  // checked, as "AutoOpenAnything>>~~" shows.
  const std::vector<row> rows = {
      {"empty file", "", {{}, {}, {}, bg, tb, {}}},
      {"book line", "Add>{N}~{P}", {{"N"}, {"P"}, {}, bg, tb, {}}},
      {"Address counts as Add", "Address>{N}~{P}\n", {{"N"}, {"P"}, {}, bg, tb, {}}},
      {"text before > not looked at", "Add this book>{N}~{P}", {{"N"}, {"P"}, {}, bg, tb, {}}},
      {"without braces", "Add>N~P", {{"N"}, {"P"}, {}, bg, tb, {}}},
      {"tilde alone", "Add>~", {{""}, {""}, {}, bg, tb, {}}},
      {"quotes stay in name, go from path", "Add>{\"N\"}~{\"P\"}",
       {{"\"N\""}, {"P"}, {}, bg, tb, {}}},
      {"braces removed everywhere", "Add>{a{b}c}~{C:/x{y}/\"z\".exe}",
       {{"abc"}, {"C:/xy/z.exe"}, {}, bg, tb, {}}},
      {"blanks kept", "Add>{ N }~{P} \t", {{" N "}, {"P \t"}, {}, bg, tb, {}}},
      {"duplicates all loaded, file order", "Add>{A}~{1}\r\nAdd>{B}~{2}\r\nAdd>{A}~{3}\r\n",
       {{"A", "B", "A"}, {"1", "2", "3"}, {}, bg, tb, {}}},
      {"blank before Add ignored", " Add>{N}~{P}\r\n\tAdd>{N}~{P}", {{}, {}, {}, bg, tb, {}}},
      {"blank before # is no comment, and ignored", " #Add>a>b>c\r\n # SetBackground",
       {{}, {}, {}, bg, tb, {}}},
      {"comment never judged", "#Add>bad\r\n#SetBackground>x>y\r\n#AutoOpen>[a]~[b]",
       {{}, {}, {}, bg, tb, {}}},
      {"byte-order mark hides the first line", bom + "Add>{N}~{P}\r\nAdd>{M}~{Q}",
       {{"M"}, {"Q"}, {}, bg, tb, {}}},
      {"byte-order mark before a malformed line", bom + "Add>>", {{}, {}, {}, bg, tb, {}}},
      {"background image", "SetBackground>{\"C:/a b.png\"}", {{}, {}, "C:/a b.png", bg, tb, {}}},
      {"SetBackgroundImage is an image line", "SetBackgroundImage>{x.png}",
       {{}, {}, "x.png", bg, tb, {}}},
      {"background colour", "SetBackgroundColor>{\"#123456\"}", {{}, {}, {}, "#123456", tb, {}}},
      {"colour never counts as image", "SetBackgroundColor>{red}\nSetBackground>{i.png}",
       {{}, {}, "i.png", "red", tb, {}}},
      {"later look lines win",
       "SetBackgroundColor>{\"#111111\"}\r\nSetBackground>{a}\r\nSetToolBarColor>{\"#aaaaaa\"}\r\n"
       "SetBackgroundColor>{\"#222222\"}\r\nSetBackground>{b}\r\nSetToolBarColor>{\"#bbbbbb\"}\r\n",
       {{}, {}, "b", "#222222", "#bbbbbb", {}}},
      {"look value blanks kept, empty accepted", "SetBackgroundColor> #fff \nSetToolBarColor>",
       {{}, {}, {}, " #fff ", "", {}}},
      {"tool-bar colour", "SetToolBarColor>{\"#00ff00\"}", {{}, {}, {}, bg, "#00ff00", {}}},
      {"SetToolBarColor without > right after is ignored",
       "SetToolBarColor{#00ff00}\nSetToolBarColor >{#00ff00}\nSetToolBarColorX>a>b",
       {{}, {}, {}, bg, tb, {}}},
      {"schedule lines whole, in order",
       "AutoOpen>[N]~[12:00]\r\nAutoOpenAnything>>~~\r\n AutoOpen>[x]~[y]\r\nAutoOpen>[M]~[每天 08:00]",
       {{}, {}, {}, bg, tb, {"AutoOpen>[N]~[12:00]", "AutoOpenAnything>>~~", "AutoOpen>[M]~[每天 08:00]"}}},
      {"case-sensitive prefixes", "add>{N}~{P}\nsetbackground>x>y\nautoopen>[a]~[b]",
       {{}, {}, {}, bg, tb, {}}},
      {"other lines ignored", "\r\n   \r\nHello>{a}>{b}\r\n中文\r\n", {{}, {}, {}, bg, tb, {}}},
      {"default text then a book", default_text() + "\r\nAdd>{書}~{C:/書.exe}",
       {{"書"}, {"C:/書.exe"}, {}, bg, tb, {}}},
  };
  for (const row& r : rows) {
    // Each failure is labelled with the row's description.
    SCOPED_TRACE(r.what);
    const config_values v = parse(r.text);
    EXPECT_EQ(v.book_name_list, r.want.names);
    EXPECT_EQ(v.book_executable_list, r.want.paths);
    EXPECT_EQ(v.background_path, r.want.background_path);
    EXPECT_EQ(v.background_color, r.want.background_color);
    EXPECT_EQ(v.tool_bar_color, r.want.tool_bar_color);
    EXPECT_EQ(v.schedule_lines, r.want.schedule);
  }
}

// Without a colour line, the caller's values come back unchanged, even an absent background
// colour; "#010203" passes straight through.
TEST(ParseConfig, MissingColourLinesKeepTheCurrentColours) {
  const config_values none = books::parse_config("Add>{N}~{P}", std::nullopt, "#010203");
  EXPECT_EQ(none.background_color, std::nullopt);
  EXPECT_EQ(none.tool_bar_color, "#010203");
  const config_values set = books::parse_config("SetBackgroundColor>{\"#abcdef\"}", std::nullopt, "x");
  EXPECT_EQ(set.background_color, "#abcdef");
}

// The same seven lines, joined with each of the three line ends, parse alike, since read_lines
// turns every end into "\n" before any line is judged.
TEST(ParseConfig, LineEndsLFCrLfAndCrLoadAlike) {
  const strings lines = {"# comment", "Add>{A}~{C:/a.exe}", "SetBackground>{\"bg.png\"}",
                         "", "AutoOpen>[A]~[10:00]", "SetToolBarColor>{\"#123123\"}",
                         "Add>{B}~{\"C:/b c.exe\"}"};
  // `end` is a std::string made from each literal, so `l + end` concatenates.
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    std::string text;
    for (const auto& l : lines) text += l + end;
    const config_values v = parse(text);
    SCOPED_TRACE(testing::PrintToString(end));
    EXPECT_EQ(v.book_name_list, (strings{"A", "B"}));
    EXPECT_EQ(v.book_executable_list, (strings{"C:/a.exe", "C:/b c.exe"}));
    EXPECT_EQ(v.background_path, "bg.png");
    EXPECT_EQ(v.tool_bar_color, "#123123");
    EXPECT_EQ(v.schedule_lines, (strings{"AutoOpen>[A]~[10:00]"}));
  }
}

// A fault throws config_error with a 1-based line number, counted with the same line-end rules,
// and a message naming the kind of line and the marker it lacks.
TEST(ParseConfig, FaultsNameTheirLine) {
  struct row {
    std::string text;
    std::size_t line;
    std::string message;
  };
  const std::vector<row> rows = {
      {"# a\r\n\r\nx\r\nSetBackground>a\r\n\r\n\r\nAdd{N}~{P}\r\n", 7,
       "config.ini line 7: a book line needs exactly one \">\""},
      {"Add>>{N}~{P}", 1, "config.ini line 1: a book line needs exactly one \">\""},
      {"x\rSetBackgroundColor{#fff}", 2,
       "config.ini line 2: a background-colour line needs exactly one \">\""},
      {"x\nSetBackgroundColor>#f>ff", 2,
       "config.ini line 2: a background-colour line needs exactly one \">\""},
      {"\n\nSetBackground{a.png}", 3,
       "config.ini line 3: a background-image line needs exactly one \">\""},
      {"SetBackgroundImage>>a", 1,
       "config.ini line 1: a background-image line needs exactly one \">\""},
      {"SetToolBarColor>{#a}>", 1,
       "config.ini line 1: a tool-bar-colour line needs exactly one \">\""},
      {"\r\nAdd>{N}{P}", 2, "config.ini line 2: a book value needs exactly one \"~\""},
      {"Add>{N}~{P}~{Q}", 1, "config.ini line 1: a book value needs exactly one \"~\""},
      // Book values are split after the scan: the later ">" fault comes first.
      {"Add>{N}{P}\nSetBackground>a>b", 2,
       "config.ini line 2: a background-image line needs exactly one \">\""},
      // Of two bad values the first in file order is reported.
      {"Add>{A}~{1}\nAdd>x\nAdd>{B}~{2}\nAdd>y~~", 2,
       "config.ini line 2: a book value needs exactly one \"~\""},
      {"Add>{N}~{P}\r\nSetBackground>{\xFF}", 2,
       "config.ini: not valid UTF-8 at byte offset 28 (line 2)"},
      {"\xED\xA0\x80", 1, "config.ini: not valid UTF-8 at byte offset 0 (line 1)"},
  };
  // ADD_FAILURE, unlike FAIL, does not return, so the loop goes on to the remaining rows.
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.text));
    try {
      parse(r.text);
      ADD_FAILURE() << "no error";
    } catch (const config_error& e) {
      EXPECT_EQ(e.line(), r.line);
      EXPECT_EQ(std::string(e.what()), r.message);
    }
  }
}

// ---------------------------------------------------------------- written lines

TEST(WrittenLines, Forms) {
  // book_line puts the name and the path in braces without quotes. look_line appends the value,
  // quoted and in braces, to the prefix it is given, which already ends in ">".
  EXPECT_EQ(books::book_line("書 名", "C:/a b.exe"), "Add>{書 名}~{C:/a b.exe}");
  EXPECT_EQ(books::book_line("", ""), "Add>{}~{}");
  EXPECT_EQ(books::look_line("SetBackground>", "C:/bg.png"), "SetBackground>{\"C:/bg.png\"}");
  EXPECT_EQ(books::look_line("SetBackgroundColor>", "#ffffff"),
            "SetBackgroundColor>{\"#ffffff\"}");
  EXPECT_EQ(books::look_line("SetToolBarColor>", "#ffb60a"), "SetToolBarColor>{\"#ffb60a\"}");
}

// What the writers produce reads back as the values passed in, except that braces are removed on
// reading: "{x}" becomes "x", and the path "\"q\"" loses its quotes. Blanks around the name
// survive.
TEST(WrittenLines, ReadBackAsWritten) {
  std::string text = default_text();
  // append_line returns a new text, so the result has to be assigned back.
  text = books::append_line(text, books::book_line("  名稱  ", "/opt/a b/書.sh"));
  text = books::append_line(text, books::book_line("{x}", "\"q\""));
  text = books::append_line(text, books::look_line("SetBackground>", "/tmp/背景.png"));
  text = books::append_line(text, books::look_line("SetBackgroundColor>", "#000000"));
  text = books::append_line(text, books::look_line("SetToolBarColor>", "#123456"));
  const config_values v = parse(text);
  EXPECT_EQ(v.book_name_list, (strings{"  名稱  ", "x"}));
  EXPECT_EQ(v.book_executable_list, (strings{"/opt/a b/書.sh", "q"}));
  EXPECT_EQ(v.background_path, "/tmp/背景.png");
  EXPECT_EQ(v.background_color, "#000000");
  EXPECT_EQ(v.tool_bar_color, "#123456");
}

// ---------------------------------------------------------------- appending

TEST(AppendLine, AfterDefaultTextLeavesOneEmptyLine) {
  const std::string once = books::append_line(default_text(), "SetBackground>{\"a.png\"}");
  EXPECT_EQ(once, default_text() + "\r\nSetBackground>{\"a.png\"}");
  const strings lines = books::read_lines(once);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[12], "\n");
  EXPECT_EQ(lines[13], "SetBackground>{\"a.png\"}");

  // The appended line has no end, so the next append adds only one CR LF and no empty line.
  const std::string twice = books::append_line(once, "AutoOpen>[N]~[09:00]");
  EXPECT_EQ(twice, once + "\r\nAutoOpen>[N]~[09:00]");
}

TEST(AppendLine, AppendRemoveAppendAddsAnEmptyLineEachTime) {
  // Removing the last line keeps the CR LF that came before it. The next append then adds another
  // one, so each append-and-remove cycle leaves one more empty line.
  std::string text = books::append_line(default_text(), "SetToolBarColor>{\"#1\"}");
  text = books::remove_lines_with_prefix(text, "SetToolBarColor>").new_bytes;
  EXPECT_EQ(text, default_text() + "\r\n");
  text = books::append_line(text, "SetToolBarColor>{\"#2\"}");
  EXPECT_EQ(text, default_text() + "\r\n\r\nSetToolBarColor>{\"#2\"}");
}

// Following the append rule, an old text ending in an end gains an empty line, while one without
// an end does not. An empty old text gives "\r\nX", an empty new line just adds CR LF, and ends
// inside the new line become CR LF as well.
TEST(AppendLine, EveryLineEndBecomesCrLf) {
  struct row {
    std::string old_text, new_line, want;
  };
  const std::vector<row> rows = {
      {"a\nb\n", "X", "a\r\nb\r\n\r\nX"},
      {"a\rb", "X", "a\r\nb\r\nX"},
      {"a\r\nb\nc\rd", "X", "a\r\nb\r\nc\r\nd\r\nX"},
      {"", "X", "\r\nX"},
      {"a", "", "a\r\n"},
      {"\xEF\xBB\xBF" "a\n", "X", "\xEF\xBB\xBF" "a\r\n\r\nX"},
      {"a", "X\nY\rZ", "a\r\nX\r\nY\r\nZ"},
  };
  for (const row& r : rows) {
    EXPECT_EQ(books::append_line(r.old_text, r.new_line), r.want)
        << testing::PrintToString(r.old_text) << " + " << testing::PrintToString(r.new_line);
  }
}

// append_lines must give exactly what repeated append_line calls give, from any starting text,
// including one ending in a lone CR or in an empty line.
TEST(AppendLines, SeveralLinesInOnePassEqualAppendingThemOneByOne) {
  const std::vector<std::string> starts{default_text(), "", "Add>{A}~{/a}", "x\ny\r", "# c\r\n\r\n"};
  const std::vector<std::string_view> lines{"Add>{B}~{/b}", "Add>{C}~{/c d}", "SetToolBarColor>{\"#000000\"}"};
  for (const std::string& start : starts) {
    SCOPED_TRACE(testing::PrintToString(start));
    std::string one_by_one = start;
    for (std::string_view line : lines) one_by_one = books::append_line(one_by_one, line);
    EXPECT_EQ(books::append_lines(start, lines), one_by_one);
  }
  // Nothing to add: only the line ends change.
  EXPECT_EQ(books::append_lines("a\nb\r", {}), "a\r\nb\r\n");
  // One invalid new line makes the whole call throw, even after a valid one.
  EXPECT_THROW(books::append_lines("", {"ok", "\xFF"}), config_error);
}

// Both the old text and the new line are checked. "\xC0\x80" is the overlong form rejected in the
// UTF-8 table.
TEST(AppendLine, RefusesInvalidUtf8) {
  EXPECT_THROW(books::append_line("ok\n\xC0\x80", "X"), config_error);
  EXPECT_THROW(books::append_line("ok\n", "\xFF"), config_error);
}

// ---------------------------------------------------------------- removing by prefix

TEST(RemoveLinesWithPrefix, BackgroundPrefixKeepsColourLinesAndComments) {
  // Mixed line ends and look lines: only lines whose stripped text begins with "SetBackground>"
  // may go.
  const std::string text = default_text() +
                           "\r\nSetBackground>{\"a.png\"}\r\n"
                           "SetBackgroundColor>{\"#fff\"}\r\n"
                           "  SetBackground>{\"b.png\"}\n"
                           "#SetBackground>{\"c.png\"}\r"
                           "SetBackgroundImage>{x}\r\n"
                           "SetBackground>{\"last.png\"}";
  // removed_lines holds each removed line as read_lines returns it, with its leading blanks and a
  // "\n" end, while the kept lines are written with CR LF. Colour and "SetBackgroundImage>" lines
  // stay because "SetBackground>" is not their start, and the "#" line stays because "#" comes
  // first. With the last line gone, the text ends in the CR LF of the line before it.
  const books::removal_result r = books::remove_lines_with_prefix(text, "SetBackground>");
  EXPECT_EQ(r.removed_lines, (strings{"SetBackground>{\"a.png\"}\n", "  SetBackground>{\"b.png\"}\n",
                                      "SetBackground>{\"last.png\"}"}));
  EXPECT_EQ(r.new_bytes, default_text() +
                             "\r\nSetBackgroundColor>{\"#fff\"}\r\n"
                             "#SetBackground>{\"c.png\"}\r\n"
                             "SetBackgroundImage>{x}\r\n");

  // The colour line that survived the first removal goes with its own prefix.
  const books::removal_result colour =
      books::remove_lines_with_prefix(r.new_bytes, "SetBackgroundColor>");
  EXPECT_EQ(colour.removed_lines, (strings{"SetBackgroundColor>{\"#fff\"}\n"}));
}

// Before comparing, each line is stripped of Unicode white space: ASCII blanks and the controls
// 0x1C to 0x1F, as well as no-break, ideographic and other space characters. Zero-width space, the
// byte-order mark and ESC are not stripped, so lines starting with them stay.
TEST(RemoveLinesWithPrefix, StripsUnicodeWhiteSpace) {
  struct row {
    std::string line;
    bool removed;
  };
  const std::vector<row> rows = {
      {"SetToolBarColor>{x}", true},
      {"   SetToolBarColor>{x}", true},
      {"\t\v\f\x1c\x1d\x1e\x1fSetToolBarColor>{x}", true},
      {"\xE3\x80\x80SetToolBarColor>{x}", true},          // U+3000
      {"\xC2\xA0\xC2\x85SetToolBarColor>{x}", true},      // U+00A0, U+0085
      {"\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8ASetToolBarColor>{x}", true},  // U+1680, U+2000, U+200A
      {"\xE2\x80\xA8\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9FSetToolBarColor>{x}", true},
      {"\xE2\x80\x8BSetToolBarColor>{x}", false},         // U+200B is no white space
      {"\xEF\xBB\xBFSetToolBarColor>{x}", false},         // nor is a byte-order mark
      {"\x1bSetToolBarColor>{x}", false},
      {"setToolBarColor>{x}", false},
      {"SetToolBarColor{x}", false},
      {"# SetToolBarColor>{x}", false},
  };
  for (const row& r : rows) {
    // The tested line sits between two kept lines, so a removal must leave them joined by a single
    // CR LF.
    const std::string text = "keep\r\n" + r.line + "\r\nkeep too";
    const auto result = books::remove_lines_with_prefix(text, "SetToolBarColor>");
    SCOPED_TRACE(testing::PrintToString(r.line));
    if (r.removed) {
      EXPECT_EQ(result.removed_lines, (strings{r.line + "\n"}));
      EXPECT_EQ(result.new_bytes, "keep\r\nkeep too");
    } else {
      EXPECT_TRUE(result.removed_lines.empty());
      EXPECT_EQ(result.new_bytes, text);
    }
  }
}

TEST(RemoveLinesWithPrefix, StripsBothEnds) {
  // The prefix is tested on the stripped text, so trailing white space it
  // ends with cannot match.
  const auto r = books::remove_lines_with_prefix("X \nX  y\n", "X ");
  // "X \n" strips to "X", which lacks the blank, so it stays and is written back as "X \r\n" with
  // its own blank intact.
  EXPECT_EQ(r.removed_lines, (strings{"X  y\n"}));
  EXPECT_EQ(r.new_bytes, "X \r\n");
}

// Even with no match, the text is rewritten with CR LF ends. Invalid UTF-8 anywhere throws,
// whether a line matches or not.
TEST(RemoveLinesWithPrefix, NoMatchOnlyChangesLineEnds) {
  const auto r = books::remove_lines_with_prefix("a\nb\rc\r\nd", "SetBackground>");
  EXPECT_TRUE(r.removed_lines.empty());
  EXPECT_EQ(r.new_bytes, "a\r\nb\r\nc\r\nd");
  EXPECT_THROW(books::remove_lines_with_prefix("a\n\xE0\x80\x80", "x"), config_error);
}

// ---------------------------------------------------------------- removing a book

TEST(RemoveBookLines, MatchingTable) {
  // The name and path of the book to remove.
  const std::string N = "電子書";
  const std::string P = "C:/books/a.exe";
  struct row {
    const char* what;
    std::string line;
    bool removed;
  };
  // A line matches when its stripped text is a book line whose name, with braces removed, equals N
  // exactly, and whose path, with braces and quotes removed, equals P exactly. This is the
  // reader's own treatment of values, so a quoted name never matches, and case is compared
  // exactly.
  const std::vector<row> rows = {
      {"exact line", "Add>{" + N + "}~{" + P + "}", true},
      {"blanks and tabs before it", " \t Add>{" + N + "}~{" + P + "}", true},
      {"ideographic space around it", "\xE3\x80\x80" "Add>{" + N + "}~{" + P + "}\xE3\x80\x80", true},
      {"path quoted inside braces", "Add>{" + N + "}~{\"" + P + "\"}", true},
      {"without braces", "Add>" + N + "~" + P, true},
      {"Address counts as Add", "Address>{" + N + "}~{" + P + "}", true},
      {"text before > not looked at", "Add whatever>{" + N + "}~{" + P + "}", true},
      {"trailing blanks stripped before compare", "Add>{" + N + "}~{" + P + "} \t", true},
      {"other path", "Add>{" + N + "}~{C:/other.exe}", false},
      {"other name", "Add>{other}~{" + P + "}", false},
      {"quoted name", "Add>{\"" + N + "\"}~{" + P + "}", false},
      {"case differs", "Add>{" + N + "}~{c:/books/a.exe}", false},
      {"comment", "#Add>{" + N + "}~{" + P + "}", false},
      {"no tilde", "Add>{" + N + "}{" + P + "}", false},
      {"two tildes", "Add>{" + N + "}~{" + P + "}~", false},
      {"lower-case add", "add>{" + N + "}~{" + P + "}", false},
      {"byte-order mark before it", "\xEF\xBB\xBF" "Add>{" + N + "}~{" + P + "}", false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The tested line is framed by a kept book line and a comment, so neighbouring lines must come
    // through untouched.
    const std::string text = "Add>{keep}~{k.exe}\r\n" + r.line + "\r\n#end";
    const auto result = books::remove_book_lines(text, N, P);
    if (r.removed) {
      EXPECT_EQ(result.removed_lines, (strings{r.line + "\n"}));
      EXPECT_EQ(result.new_bytes, "Add>{keep}~{k.exe}\r\n#end");
    } else {
      EXPECT_TRUE(result.removed_lines.empty());
      EXPECT_EQ(result.new_bytes, text);
    }
  }
}

// Every matching line goes. A value without "~" stays instead of failing, whereas parse_config
// reports it. The indented line ending in a tab and a CR is removed with its tab kept and its end
// turned into "\n".
TEST(RemoveBookLines, EveryMatchingLineGoesAndMalformedValuesStay) {
  const std::string text =
      "Add>{N}~{P}\n"
      "Add>{N}{P}\n"
      "  Add>{N}~{P}\t\r"
      "Add>{M}~{P}\r\n"
      "Add>{N}~{P}";
  const auto r = books::remove_book_lines(text, "N", "P");
  EXPECT_EQ(r.removed_lines, (strings{"Add>{N}~{P}\n", "  Add>{N}~{P}\t\n", "Add>{N}~{P}"}));
  EXPECT_EQ(r.new_bytes, "Add>{N}{P}\r\nAdd>{M}~{P}\r\n");
}

// A value with two "~" is not split at all, so it never equals any path.
TEST(RemoveBookLines, ValueWithTwoTildesNeverMatches) {
  // Even when the given path holds the second "~" itself.
  const std::string text = "Add>{N}~{C:/PROGRA~1/a.exe}\r\n";
  const auto r = books::remove_book_lines(text, "N", "C:/PROGRA~1/a.exe");
  EXPECT_TRUE(r.removed_lines.empty());
  EXPECT_EQ(r.new_bytes, text);
}

TEST(RemoveBookLines, TrailingBlanksInTheGivenPathDoNotMatch) {
  // The reader keeps trailing blanks in a path; the match compares the stripped line.
  const std::string text = "Add>{N}~{P}  \r\n";
  // The stripped line ends in "{P}", so its path is "P", which differs from "P  ".
  const auto r = books::remove_book_lines(text, "N", "P  ");
  EXPECT_TRUE(r.removed_lines.empty());
  EXPECT_EQ(r.new_bytes, text);
}

// A book-prefixed line without exactly one ">" throws before anything is removed. Unlike
// parse_config, indented lines are checked here too, as "\tAddress{x}" shows.
TEST(RemoveBookLines, BookLineWithoutOneMarkerFailsBeforeAnything) {
  struct row {
    std::string text;
    std::size_t line;
  };
  const std::vector<row> rows = {
      {"Add>{N}~{P}\r\nAdd{N}~{P}\r\n", 2},
      {"#Add>>\r\nx\r\n  Add>>{N}~{P}", 3},  // indented lines are judged here
      {"\tAddress{x}", 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.text));
    try {
      books::remove_book_lines(r.text, "N", "P");
      ADD_FAILURE() << "no error";
    } catch (const config_error& e) {
      EXPECT_EQ(e.line(), r.line);
      EXPECT_EQ(std::string(e.what()),
                "config.ini line " + std::to_string(r.line) + ": a book line needs exactly one \">\"");
    }
  }
  // 0xF8 can never start a UTF-8 sequence, so the call throws.
  EXPECT_THROW(books::remove_book_lines("Add>{N}~{P}\n\xF8", "N", "P"), config_error);
}

TEST(RemoveBookLines, NoMatchOnlyChangesLineEnds) {
  // The default text with a book line that has "\n" ends: nothing matches, and only those ends
  // become CR LF.
  const std::string text = default_text() + "\nAdd>{A}~{B}\n";
  const auto r = books::remove_book_lines(text, "N", "P");
  EXPECT_TRUE(r.removed_lines.empty());
  EXPECT_EQ(r.new_bytes, default_text() + "\r\nAdd>{A}~{B}\r\n");
}

}  // namespace
