// Text for the "system code page": the locale's character set; every line is
// written whatever it holds, odd bytes escaped and missing characters marked.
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
    EXPECT_EQ(platform::to_locale_text(r.text), r.expected);
    // Handing the buffer over gives the same text.
    EXPECT_EQ(platform::to_locale_text_reusing(std::string(r.text)), r.expected);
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

TEST(ToLocaleText, Utf8AndTheCLocaleBothWriteUtf8) {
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

TEST(ToLocaleText, ALegacyCharacterSetMarksWhatItLacks) {
  std::optional<scoped_ctype> big5 = scoped_ctype::compiled("BIG5");
  ASSERT_TRUE(big5 && big5->ok()) << "localedef could not make a BIG5 locale";
  ASSERT_STREQ(nl_langinfo(CODESET), "BIG5");
  expect_rows({
      {"Chinese in BIG5", "排程abc\r\n", "\xb1\xc6\xb5\x7b" "abc\r\n"},
      {"missing characters", "a😀b€é", "a?b\xa3\xe1?"},
      {"odd bytes and Chinese", "\xff排", "\\xff\xb1\xc6"},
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
