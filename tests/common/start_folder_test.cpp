// The start folder named on the command line: the first argument that begins
// with the option gives it, exactly as written.
#include "common/start_folder.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Each row gives arguments and the folder expected, with nullopt meaning no folder. The rows
// require the first "--start-folder=" argument to give its text verbatim, even when empty or
// containing "="; the option's case must match, and a bare option does not take the next argument.
TEST(StartFolderArgument, TakesTheFirstOptionsTextExactly) {
  struct row {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> folder;
  };
  const std::vector<row> rows = {
      {"none", {}, std::nullopt},
      {"only the hidden start", {"--background"}, std::nullopt},
      {"after the hidden start", {"--background", "--start-folder=C:\\My Dir 書"}, "C:\\My Dir 書"},
      {"before it", {"--start-folder=/home/u/書 庫", "--background"}, "/home/u/書 庫"},
      {"a drive root", {"--start-folder=E:\\"}, "E:\\"},
      {"an = in the name", {"--start-folder=D:\\a=b"}, "D:\\a=b"},
      {"empty", {"--start-folder="}, ""},
      {"the first of two", {"--start-folder=C:\\one", "--start-folder=C:\\two"}, "C:\\one"},
      {"the option alone is no folder", {"--start-folder", "C:\\x"}, std::nullopt},
      {"another case is no option", {"--Start-Folder=C:\\x"}, std::nullopt},
  };
  for (const row& r : rows) {
    // The row's name labels any failure, since every row runs in one test.
    SCOPED_TRACE(r.name);
    EXPECT_EQ(start_folder_argument(r.args), r.folder);
  }
}

}  // namespace
