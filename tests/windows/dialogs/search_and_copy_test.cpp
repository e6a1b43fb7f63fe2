// The folder search and the cache's folder copy on Windows paths: folders
// joined by backslashes, hits written with forward slashes, a copy that never
// walks into the folder it fills.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialogs/folder_copy.h"
#include "dialogs/folder_search_walk.h"
#include "scratch.h"

namespace {

using windows_test::read_file;
using windows_test::scratch;
using windows_test::write_file;

std::string forward(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

TEST(FolderSearch, HitsNameTheirFolderAndUseForwardSlashes) {
  scratch folder;
  windows_test::make_folder(folder / "books\\My Book\\bin");
  write_file(folder / "books\\My Book\\reader.exe", "");
  write_file(folder / "books\\My Book\\bin\\reader.exe", "");
  write_file(folder / "books\\My Book\\Reader.EXE", "");  // the extension is matched exactly
  write_file(folder / "books\\viewer.exe", "");
  // The chooser gives forward slashes; the walk adds backslashes below it.
  const std::string top = forward(folder / "books");
  std::vector<std::string> seen;
  dialogs::search_walk_callbacks callbacks;
  callbacks.on_file = [&](const std::string& path) {
    seen.push_back(path);
    return true;
  };
  dialogs::search_walk_result result = dialogs::walk_for_hits(top, {"reader", "viewer"}, callbacks);
  std::sort(result.hits.begin(), result.hits.end());
  EXPECT_EQ(result.hits, (std::vector<std::string>{"My Book>" + top + "/My Book/reader.exe",
                                                    "bin>" + top + "/My Book/bin/reader.exe",
                                                    "books>" + top + "/viewer.exe"}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), top + "\\My Book\\bin\\reader.exe"), seen.end());
}

TEST(FolderCopy, CopiesTheTreeAndNeverIntoTheCacheItFills) {
  scratch folder;
  windows_test::make_folder(folder / "root\\books\\one");
  write_file(folder / "root\\books\\one\\a.exe", "a");
  write_file(folder / "root\\top.txt", "t");
  const std::string cache = folder / "root\\cache";
  windows_test::make_folder(cache);

  // The chosen folder holds the cache folder itself.
  const std::string source = forward(folder / "root");
  const std::string dest = dialogs::cache_destination(cache, source);
  EXPECT_EQ(dest, cache + "\\root");
  std::vector<std::string> reported;
  dialogs::copy_callbacks callbacks;
  callbacks.on_file = [&](const std::string& file) { reported.push_back(file); };
  dialogs::copy_result result = dialogs::copy_tree(source, dest, callbacks, cache);

  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(read_file(dest + "\\top.txt"), "t");
  EXPECT_EQ(read_file(dest + "\\books\\one\\a.exe"), "a");
  std::sort(reported.begin(), reported.end());
  EXPECT_EQ(reported, (std::vector<std::string>{source + "\\books\\one\\a.exe", source + "\\top.txt"}));
  EXPECT_EQ(windows_test::attributes_of(dest + "\\cache"), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
