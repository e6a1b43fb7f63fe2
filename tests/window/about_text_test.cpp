// The About text: 19 lines, the version on the third, every line but the
// first indented by 8 blanks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane.h"
#include "window/about_text.h"

namespace {

// Lines are split on '\n', and the piece after the last newline is kept even when it is empty:
// "a\nb" gives {"a","b"}, "a\n" gives {"a",""}, and "" gives {""}. So the line count is the number
// of newlines plus one.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

// Every line is compared in full. The third line carries the version from corvane.h, and that
// version itself is checked too.
TEST(AboutText, ReadsLineByLine) {
  const std::string b(8, ' ');
  const std::vector<std::string> expected{
      "",
      b + "Corvane",
      b + "版本v3.0beta1",
      b,
      b + "介面靈感來自Tk",
      b,
      b + "特別感謝:",
      b + "我自己",
      b + "超慢的網路硬蝶",
      b + "超慢的電腦",
      b + "Corvane 專案 (被迫吉祥物)",
      b + "Tcl/Tk (技術支持)",
      b + "ImageMagick (同上)",
      b + "Corvane 專案(Icon)",
      b + "GoogleTest(Debug)",
      b,
      b + "Corvane 開發者 ~",
      b,
      b,
  };
  const std::vector<std::string> lines = split_lines(ui::about_text(version));
  ASSERT_EQ(lines.size(), 19u);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
  EXPECT_EQ(version, "3.0beta1");
}

TEST(AboutText, KeepsTheWordsAroundTheCredits) {
  const std::vector<std::string> lines = split_lines(ui::about_text(version));
  ASSERT_EQ(lines.size(), 19u);
  const std::string b(8, ' ');
  EXPECT_TRUE(lines[4].starts_with(b + "介面靈感來自"));
  EXPECT_GT(lines[4].size(), (b + "介面靈感來自").size()) << "line 5 names the inspiration";
  EXPECT_TRUE(lines[10].starts_with(b) && lines[10].ends_with(" (被迫吉祥物)"));
  EXPECT_TRUE(lines[11].starts_with(b) && lines[11].ends_with(" (技術支持)"));
  EXPECT_TRUE(lines[12].starts_with(b) && lines[12].ends_with(" (同上)"));
  EXPECT_TRUE(lines[13].starts_with(b) && lines[13].ends_with("(Icon)") && !lines[13].ends_with(" (Icon)"));
  EXPECT_TRUE(lines[14].starts_with(b) && lines[14].ends_with("(Debug)") && !lines[14].ends_with(" (Debug)"));
  EXPECT_TRUE(lines[16].starts_with(b) && lines[16].ends_with(" ~"));
}

TEST(AboutText, FillsInTheVersionGiven) {
  const std::string text = ui::about_text("9.9");
  // With "9.9", the third line is eight blanks and 版本v9.9, with a newline on each side. No "{}"
  // placeholder is left, and the default version does not appear.
  EXPECT_NE(text.find("\n        版本v9.9\n"), std::string::npos);
  EXPECT_EQ(text.find("{}"), std::string::npos);
  EXPECT_EQ(text.find("3.0beta1"), std::string::npos);
  EXPECT_FALSE(text.ends_with("\n")) << "lines are joined, not ended";
}

}  // namespace
