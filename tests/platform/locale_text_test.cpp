// Text for the "system code page": the locale's character set, and a clear
// refusal for a character that set cannot hold.
#include "platform/locale_text.h"

#include <langinfo.h>
#include <locale.h>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/scratch_folder.h"

namespace {

// Switches LC_CTYPE for one test and restores the one before.
class scoped_ctype {
 public:
  explicit scoped_ctype(const char* name) : old_(setlocale(LC_CTYPE, nullptr)) {
    ok_ = setlocale(LC_CTYPE, name) != nullptr;
  }
  ~scoped_ctype() { setlocale(LC_CTYPE, old_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string old_;
  bool ok_ = false;
};

const std::string chinese = "排程 書籍 abc\r\n";

TEST(ToLocaleCharset, KeepsTextInAUtf8Locale) {
  scoped_ctype utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());

  EXPECT_EQ(platform::to_locale_charset(chinese), chinese);
  EXPECT_EQ(platform::to_locale_charset(""), "");
}

TEST(ToLocaleCharset, AsciiPassesInTheCLocale) {
  scoped_ctype c("C");
  ASSERT_TRUE(c.ok());

  EXPECT_EQ(platform::to_locale_charset("build/data.txt line\r\n"), "build/data.txt line\r\n");
}

TEST(ToLocaleCharset, TheCLocaleRefusesChineseNamingTheCharacter) {
  scoped_ctype c("C");
  ASSERT_TRUE(c.ok());

  try {
    platform::to_locale_charset("ab排程");
    FAIL() << "converted";
  } catch (const std::runtime_error& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find("'排'"), std::string::npos) << text;
    EXPECT_NE(text.find("U+6392"), std::string::npos) << text;
    EXPECT_NE(text.find("position 2"), std::string::npos) << text;
    EXPECT_NE(text.find(nl_langinfo(CODESET)), std::string::npos) << text;
  }
}

TEST(ToLocaleCharset, TextThatIsNotUtf8IsRefused) {
  scoped_ctype utf8("C.UTF-8");
  ASSERT_TRUE(utf8.ok());

  const std::string broken[] = {"ab\xff", "\xe6\x8e", "\xc0\xaf", "a\xed\xa0\x80"};
  for (const std::string& text : broken) {
    try {
      platform::to_locale_charset(text);
      ADD_FAILURE() << "converted";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("not valid UTF-8"), std::string::npos) << error.what();
    }
  }
}

TEST(AdoptUserLocale, TakesTheCharacterSetFromTheEnvironment) {
  scoped_ctype start("C");
  ASSERT_TRUE(start.ok());
  platform_test::scoped_env all("LC_ALL", "C.UTF-8");

  platform::adopt_user_locale();

  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  EXPECT_EQ(platform::to_locale_charset(chinese), chinese);
}

}  // namespace
