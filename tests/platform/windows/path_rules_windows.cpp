// The file-name rules of the Windows build, checked on any machine: they are
// pure text functions. "\" and "/" both separate, found paths are written
// with forward slashes, and a drive root has no last component.
#include "platform/path_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WindowsPathRules, BothSlashesSeparateAndFoundPathsUseForwardSlashes) {
  EXPECT_TRUE(platform::is_path_separator('/'));
  EXPECT_TRUE(platform::is_path_separator('\\'));
  struct row {
    std::string path, last, written;
  };
  const std::vector<row> rows{
      {"D:/books\\MyBook", "MyBook", "D:/books/MyBook"},
      {"D:/", "", "D:/"},
      {"D:\\", "", "D:/"},
      {"D:/books\\MyBook\\reader.exe", "reader.exe", "D:/books/MyBook/reader.exe"},
      {"Loose", "Loose", "Loose"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.path);
    EXPECT_EQ(platform::last_path_component(r.path), r.last);
    EXPECT_EQ(platform::written_found_path(r.path), r.written);
  }
  EXPECT_TRUE(platform::listing_order_less("Z.png", "_x.png"));
  EXPECT_TRUE(platform::listing_order_less("ab.png", "a_b.png"));
  EXPECT_FALSE(platform::listing_order_less("_x.png", "Z.png"));
}

}  // namespace
