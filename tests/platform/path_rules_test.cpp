// The file-name rules of the Linux build: "/" is the only separator, a
// backslash is an ordinary character, found paths are kept byte for byte,
// and the stored pictures are listed in the order NTFS gives them.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(LinuxPathRules, OnlySlashSeparatesAndBackslashesAreKept) {
  EXPECT_TRUE(platform::is_path_separator('/'));
  EXPECT_FALSE(platform::is_path_separator('\\'));
  struct row {
    std::string path, last;
  };
  const std::vector<row> rows{
      {"/srv/books/back\\slash", "back\\slash"},
      {"/srv/books/", ""},
      {"/", ""},
      {"D:\\books\\MyBook", "D:\\books\\MyBook"},
      {"Loose", "Loose"},
      {"", ""},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(platform::last_path_component(r.path), r.last);
  }
  EXPECT_EQ(platform::written_found_path("/srv/back\\slash/reader.exe"), "/srv/back\\slash/reader.exe");
}

TEST(LinuxPathRules, ListingOrderComparesUpperCaseNames) {
  std::vector<std::string> names{"_x.png", "Z.png", "a_b.png", "ab.png", "a.png", "A.png", "download2.png",
                                 "download.png", "IMG_0228.JPG", "half_life.ico", "Corvane.ico", "clock.png"};
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return platform::listing_order_less(a, b);
  });
  EXPECT_EQ(names, (std::vector<std::string>{"A.png", "a.png", "ab.png", "a_b.png", "clock.png", "Corvane.ico",
                                             "download.png", "download2.png", "half_life.ico", "IMG_0228.JPG",
                                             "Z.png", "_x.png"}));
}

}  // namespace
