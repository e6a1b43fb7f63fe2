// Text files in the ANSI code page: what the code page holds is converted,
// a character it lacks becomes "?", and bytes that are not UTF-8 are written
// as \xNN, so no line is ever lost.
#include "platform/locale_text.h"

#include <windows.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace {

struct code_page_case {
  UINT code_page;
  std::string utf8;
  std::string bytes;
};

TEST(AnsiCodePage, ConvertsWhatTheCodePageHoldsAndMarksWhatItLacks) {
  const code_page_case cases[] = {
      {1252, "ascii only\r\n", "ascii only\r\n"},
      {1252, "caf\xc3\xa9", "caf\xe9"},
      {1252, "a\xe4\xb8\xad", "a?"},
      {1252, "odd\xff", "odd\\xff"},
      {950, "ascii only\r\n", "ascii only\r\n"},
      {950, "\xe9\x8c\xaf\xe8\xaa\xa4 x", "\xbf\xf9\xbb\x7e x"},  // 錯誤
      {950, "\xf0\x9f\x98\x80 x", "? x"},
      {950, "\xe9\x8c\xaf\xfe", "\xbf\xf9\\xfe"},
  };
  const UINT code_page = GetACP();
  // The test run starts this program once per locale and says which code
  // page each start must have.
  if (const char* expected = std::getenv("CORVANE_EXPECT_ACP")) {
    ASSERT_EQ(code_page, static_cast<UINT>(std::atoi(expected)));
  }
  int checked = 0;
  for (const code_page_case& c : cases) {
    if (c.code_page != code_page) continue;
    ++checked;
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(platform::to_locale_text(c.utf8), c.bytes);
  }
  if (checked == 0) GTEST_SKIP() << "no cases for code page " << code_page;
  EXPECT_FALSE(platform::locale_charset_is_ascii());
}

TEST(AnsiCodePage, EmptyTextStaysEmpty) { EXPECT_EQ(platform::to_locale_text(""), ""); }

}  // namespace
