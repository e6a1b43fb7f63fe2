// Text files in the "system code page": the locale's character set when it
// holds the whole text, else all of it UTF-8; odd bytes escaped either way.
#include "platform/locale_text.h"

#include <langinfo.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scratch_folder.h"
#include "support/compiled_locale.h"

namespace {

struct row {
  const char* name;
  std::string text;
  std::string expected;
};

void expect_rows(const std::vector<row>& rows) {
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(platform::text_file_bytes(r.text), r.expected);
    // Handing the buffer over gives the same text.
    EXPECT_EQ(platform::text_file_bytes_reusing(std::string(r.text)), r.expected);
  }
}

// Bytes that are not UTF-8 read the same in every locale.
const std::vector<row> odd_bytes = {
    {"a lone high byte", "book\xff.exe", "book\\xff.exe"},
    {"a Latin-1 name", "caf\xe9", "caf\\xe9"},
    {"a cut-off sequence", "\xe6\x8e", "\\xe6\\x8e"},
    {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"a surrogate", "a\xed\xa0\x80", "a\\xed\\xa0\\x80"},
    {"a backslash stays one", "C:\\x", "C:\\x"},
};

TEST(TextFileBytes, Utf8AndTheCLocaleBothWriteUtf8) {
  for (const char* locale : {"C.UTF-8", "C", "POSIX"}) {
    SCOPED_TRACE(locale);
    scoped_ctype ctype(locale);
    ASSERT_TRUE(ctype.ok());
    expect_rows({
        {"Chinese", "無法移動檔案 排程 abc\r\n", "無法移動檔案 排程 abc\r\n"},
        {"beyond the BMP", "😀", "😀"},
        {"empty", "", ""},
    });
    expect_rows(odd_bytes);
  }
}

TEST(TextFileBytes, ALegacyCharacterSetTakesWhatItHoldsAndUtf8TheRest) {
  std::optional<scoped_ctype> big5 = scoped_ctype::compiled("BIG5");
  ASSERT_TRUE(big5 && big5->ok()) << "localedef could not make a BIG5 locale";
  ASSERT_STREQ(nl_langinfo(CODESET), "BIG5");
  expect_rows({
      {"Chinese in BIG5", "排程abc\r\n", "\xb1\xc6\xb5\x7b" "abc\r\n"},
      {"odd bytes and Chinese", "\xff排", "\\xff\xb1\xc6"},
      // One character BIG5 lacks, even on a later line, makes the whole text
      // UTF-8, its lines in BIG5 included; no byte-order mark on Linux.
      {"beyond the BMP", "排程\r\na😀b\r\n", "排程\r\na😀b\r\n"},
      {"a Latin letter", "排程 café\r\n", "排程 café\r\n"},
      {"odd bytes stay escaped in UTF-8", "\xfe排é", "\\xfe排é"},
  });
  expect_rows(odd_bytes);
}

TEST(AdoptUserLocale, TakesTheCharacterSetFromTheEnvironment) {
  scoped_ctype start("C");
  ASSERT_TRUE(start.ok());
  platform_test::scoped_env all("LC_ALL", "C.UTF-8");

  platform::adopt_user_locale();

  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
}

}  // namespace
