// Text files in the ANSI code page while it holds the whole text; else all of
// it UTF-8 after a byte-order mark. Bytes that are not UTF-8 are written as
// \xNN either way, so no line is ever lost.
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

TEST(AnsiCodePage, ConvertsWhatTheCodePageHoldsAndOtherwiseWritesUtf8) {
  const std::string bom = "\xef\xbb\xbf";
  const code_page_case cases[] = {
      {1252, "ascii only\r\n", "ascii only\r\n"},
      {1252, "caf\xc3\xa9", "caf\xe9"},
      {1252, "odd\xff", "odd\\xff"},
      // One Chinese character on the second line: both lines in UTF-8.
      {1252, "caf\xc3\xa9\r\na\xe4\xb8\xad\r\n", bom + "caf\xc3\xa9\r\na\xe4\xb8\xad\r\n"},
      // A letter with a look-alike in the code page (a with macron) is no fit.
      {1252, "\xc4\x81", bom + "\xc4\x81"},
      {1252, "odd\xff \xe7\x94\xb2", bom + "odd\\xff \xe7\x94\xb2"},
      {950, "ascii only\r\n", "ascii only\r\n"},
      {950, "\xe9\x8c\xaf\xe8\xaa\xa4 x", "\xbf\xf9\xbb\x7e x"},  // 錯誤
      {950, "\xe9\x8c\xaf\xfe", "\xbf\xf9\\xfe"},
      {950, "\xe9\x8c\xaf \xf0\x9f\x98\x80", bom + "\xe9\x8c\xaf \xf0\x9f\x98\x80"},  // 錯 and an emoji
      {950, "caf\xc3\xa9", bom + "caf\xc3\xa9"},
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
    EXPECT_EQ(platform::text_file_bytes(c.utf8), c.bytes);
  }
  if (checked == 0) GTEST_SKIP() << "no cases for code page " << code_page;
  EXPECT_FALSE(platform::locale_charset_is_ascii());
}

TEST(AnsiCodePage, EmptyTextStaysEmpty) { EXPECT_EQ(platform::text_file_bytes(""), ""); }

}  // namespace
