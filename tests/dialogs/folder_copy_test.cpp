#include "dialogs/folder_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "dialogs/temp_tree.h"

namespace {

using dialogs::cache_destination;
using dialogs::copy_callbacks;
using dialogs::copy_failure;
using dialogs::copy_tree;
using test_tree::exists_at_all;
using test_tree::is_folder;
using test_tree::is_regular_file;
using test_tree::read_file;
using test_tree::temp_tree;

struct recorder {
  std::vector<std::string> files;
  copy_callbacks callbacks() {
    return {[this](const std::string& src_file) { files.push_back(src_file); }};
  }
  std::vector<std::string> sorted() const {
    std::vector<std::string> copy = files;
    std::sort(copy.begin(), copy.end());
    return copy;
  }
};

std::vector<std::string> failed_paths(const std::vector<copy_failure>& failed) {
  std::vector<std::string> paths;
  for (const auto& f : failed) paths.push_back(f.path);
  return paths;
}

std::string octal(unsigned mode) {
  char text[16];
  std::snprintf(text, sizeof text, "%o", mode);
  return text;
}

unsigned mode_of(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return 0xFFFFFFFF;
  return st.st_mode & 07777;
}

TEST(CacheDestination, JoinsTheLastComponentOfTheChosenFolder) {
  struct row {
    const char* cache;
    const char* source;
    const char* dest;
  };
  const row rows[] = {
      {"/r/cache", "D:/books/MyBook", "/r/cache/MyBook"},
      {"/r/cache", "/srv/back\\slash", "/r/cache/back\\slash"},  // a backslash is part of the name
      {"/r/cache", "/home/u/My Book", "/r/cache/My Book"},
      {"/r/cache/", "/x/B", "/r/cache/B"},
      {"/r/cache", "D:/", "/r/cache"},
      {"/r/cache", "/srv/books/", "/r/cache"},
      {"/r/cache", "", "/r/cache"},
      {"/r/cache", "Loose", "/r/cache/Loose"},
  };
  for (const row& r : rows) EXPECT_EQ(cache_destination(r.cache, r.source), r.dest) << r.source;
}

TEST(CopyTree, CopiesEveryFileWithItsSubfoldersAndEmptyFolders) {
  temp_tree tree;
  tree.file("books/MyBook/reader.exe", "binary\0stuff");
  tree.file("books/MyBook/data/page1.txt", "one");
  tree.file("books/MyBook/data/deep/page2.txt", std::string(3 * 1024 * 1024 + 17, 'q'));
  tree.file("books/MyBook/empty.txt", "");
  tree.folder("books/MyBook/nothing/inside");
  std::string src = tree.path("books/MyBook");
  std::string dest = cache_destination(tree.path("cache"), src);
  ASSERT_EQ(dest, tree.path("cache/MyBook"));

  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  EXPECT_TRUE(result.failed.empty()) << result.failed.front().text;
  EXPECT_EQ(seen.sorted(), (std::vector<std::string>{src + "/data/deep/page2.txt", src + "/data/page1.txt",
                                                      src + "/empty.txt", src + "/reader.exe"}));
  for (const char* rel : {"reader.exe", "data/page1.txt", "data/deep/page2.txt", "empty.txt"}) {
    EXPECT_TRUE(is_regular_file(dest + "/" + rel)) << rel;
    EXPECT_EQ(read_file(dest + "/" + rel), read_file(src + "/" + rel)) << rel;
  }
  EXPECT_TRUE(is_folder(dest + "/nothing/inside"));
}

TEST(CopyTree, AnEmptyChosenFolderGivesAnEmptyCopy) {
  temp_tree tree;
  tree.folder("MyBook");
  recorder seen;
  auto result = copy_tree(tree.path("MyBook"), tree.path("cache/MyBook"), seen.callbacks());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(seen.files.empty());
  EXPECT_TRUE(is_folder(tree.path("cache/MyBook")));
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("cache/MyBook")));
}

TEST(CopyTree, AnEmptyPathCopiesNothing) {
  temp_tree tree;
  tree.folder("cache");
  tree.file("stray.txt");
  recorder seen;
  auto result = copy_tree("", cache_destination(tree.path("cache"), ""), seen.callbacks());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(seen.files.empty());
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("cache")));
}

TEST(CopyTree, AFolderWithoutANameIsCopiedIntoTheCacheFolderItself) {
  temp_tree tree;
  tree.file("drive/top.txt", "t");
  tree.file("drive/sub/inner.txt", "i");
  tree.folder("cache");
  std::string src = tree.path("drive") + "/";
  std::string dest = cache_destination(tree.path("cache"), src);
  ASSERT_EQ(dest, tree.path("cache"));
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(seen.sorted(), (std::vector<std::string>{src + "sub/inner.txt", src + "top.txt"}));
  EXPECT_EQ(read_file(tree.path("cache/top.txt")), "t");
  EXPECT_EQ(read_file(tree.path("cache/sub/inner.txt")), "i");
}

TEST(CopyTree, CopyingAgainReplacesFilesAndKeepsOnesRemovedSince) {
  temp_tree tree;
  tree.file("MyBook/a.txt", "a long first version");
  tree.file("MyBook/b.txt", "b");
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  recorder seen;
  ASSERT_TRUE(copy_tree(src, dest, seen.callbacks()).failed.empty());

  tree.file("MyBook/a.txt", "short");
  std::filesystem::remove(tree.path("MyBook/b.txt"));
  tree.file("MyBook/c.txt", "c");
  auto result = copy_tree(src, dest, seen.callbacks());
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(read_file(dest + "/a.txt"), "short");
  EXPECT_EQ(read_file(dest + "/b.txt"), "b");
  EXPECT_EQ(read_file(dest + "/c.txt"), "c");
}

TEST(CopyTree, ADestinationThatCannotBeReplacedFailsAndTheCopyGoesOn) {
  temp_tree tree;
  tree.file("MyBook/blocked.txt", "new");
  tree.file("MyBook/fine.txt", "fine");
  tree.file("MyBook/sub/also.txt", "also");
  tree.file("cache/MyBook/blocked.txt/keep.txt", "old");  // a non-empty folder in the file's place
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].path, src + "/blocked.txt");
  EXPECT_EQ(result.failed[0].text, "[Errno 21] Is a directory: '" + dest + "/blocked.txt'");
  EXPECT_EQ(read_file(dest + "/blocked.txt/keep.txt"), "old");
  EXPECT_EQ(read_file(dest + "/fine.txt"), "fine");
  EXPECT_EQ(read_file(dest + "/sub/also.txt"), "also");
  EXPECT_EQ(seen.files.size(), 3u);
}

TEST(CopyTree, AFolderCopiedOntoItselfFailsForEveryFileAndStaysUnchanged) {
  temp_tree tree;
  tree.file("cache/MyBook/a.txt", "alpha");
  tree.file("cache/MyBook/sub/b.txt", "beta");
  std::string src = tree.path("cache/MyBook");
  std::string dest = cache_destination(tree.path("cache"), src);
  ASSERT_EQ(dest, src);
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  std::vector<std::string> paths = failed_paths(result.failed);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{src + "/a.txt", src + "/sub/b.txt"}));
  for (const auto& f : result.failed) EXPECT_NE(f.text.find("are the same file"), std::string::npos) << f.text;
  EXPECT_EQ(read_file(src + "/a.txt"), "alpha");
  EXPECT_EQ(read_file(src + "/sub/b.txt"), "beta");
  EXPECT_EQ(seen.files.size(), 2u);
}

TEST(CopyTree, AChosenFolderHoldingTheCacheFolderSkipsIt) {
  temp_tree tree;
  tree.file("root/a.txt", "a");
  tree.file("root/books/b.txt", "b");
  tree.file("root/cache/Old/o.txt", "o");
  std::string src = tree.path("root");
  std::string cache = tree.path("root/cache");
  std::string dest = cache_destination(cache, src);
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks(), cache);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(seen.sorted(), (std::vector<std::string>{src + "/a.txt", src + "/books/b.txt"}));
  EXPECT_EQ(read_file(dest + "/a.txt"), "a");
  EXPECT_EQ(read_file(dest + "/books/b.txt"), "b");
  EXPECT_FALSE(exists_at_all(dest + "/cache"));
  EXPECT_EQ(read_file(cache + "/Old/o.txt"), "o");
}

TEST(CopyTree, TheCopyNeverDescendsIntoItselfEvenWithoutTheCacheFolderNamed) {
  temp_tree tree;
  tree.file("root/a.txt", "a");
  tree.file("root/cache/Old/o.txt", "o");
  std::string src = tree.path("root");
  // Spelled another way than the walk spells it: still the same folder.
  std::string dest = tree.path("root/cache/../cache/root");
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  EXPECT_TRUE(result.failed.empty());
  for (const auto& path : seen.files) EXPECT_EQ(path.find(src + "/cache/root"), std::string::npos) << path;
  EXPECT_EQ(seen.files.size(), 2u);
  EXPECT_EQ(read_file(tree.path("root/cache/root/a.txt")), "a");
  EXPECT_EQ(read_file(tree.path("root/cache/root/cache/Old/o.txt")), "o");
  EXPECT_FALSE(exists_at_all(tree.path("root/cache/root/cache/root")));
}

TEST(CopyTree, ADestinationFolderThatCannotBeMadeIsReportedWithItsFiles) {
  temp_tree tree;
  tree.file("MyBook/top.txt", "top");
  tree.file("MyBook/sub/one.txt", "1");
  tree.file("MyBook/sub/two.txt", "2");
  tree.file("MyBook/sub/deeper/three.txt", "3");
  tree.file("cache/MyBook/sub", "a file where the folder belongs");
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());

  std::string exists = "[Errno 17] File exists: '" + dest + "/sub'";
  std::string not_dir = "[Errno 20] Not a directory: '" + dest + "/sub/deeper'";
  ASSERT_EQ(result.failed.size(), 5u);
  EXPECT_EQ(result.failed[0].path, dest + "/sub");
  EXPECT_EQ(result.failed[0].text, exists);
  std::vector<std::string> files{result.failed[1].path, result.failed[2].path};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{src + "/sub/one.txt", src + "/sub/two.txt"}));
  EXPECT_EQ(result.failed[1].text, exists);
  EXPECT_EQ(result.failed[2].text, exists);
  EXPECT_EQ(result.failed[3].path, dest + "/sub/deeper");
  EXPECT_EQ(result.failed[3].text, not_dir);
  EXPECT_EQ(result.failed[4].path, src + "/sub/deeper/three.txt");
  // Only the file that could go somewhere was announced and copied.
  EXPECT_EQ(seen.files, (std::vector<std::string>{src + "/top.txt"}));
  EXPECT_EQ(read_file(dest + "/top.txt"), "top");
  EXPECT_EQ(read_file(dest + "/sub"), "a file where the folder belongs");
}

TEST(CopyTree, ADestinationPathThatCannotBeMadeFailsOnceAndEveryFileWithIt) {
  temp_tree tree;
  tree.file("MyBook/a.txt");
  tree.file("MyBook/b.txt");
  tree.file("cache", "a file where the cache folder belongs");
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  std::string text = "[Errno 20] Not a directory: '" + dest + "'";
  ASSERT_EQ(result.failed.size(), 3u);
  EXPECT_EQ(result.failed[0].path, dest);
  for (const auto& f : result.failed) EXPECT_EQ(f.text, text) << f.path;
  EXPECT_TRUE(seen.files.empty());
}

TEST(CopyTree, PermissionBitsAreKeptAlsoOverAnEarlierCopy) {
  temp_tree tree;
  const unsigned modes[] = {0751, 0600, 0444, 0755, 02755, 0700};
  for (unsigned mode : modes) {
    std::string name = "MyBook/f" + octal(mode);
    tree.file(name, "content");
    ASSERT_EQ(chmod(tree.path(name).c_str(), mode), 0);
  }
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  tree.file("cache/MyBook/f751", "older copy");
  ASSERT_EQ(chmod(tree.path("cache/MyBook/f751").c_str(), 0644), 0);
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());
  EXPECT_TRUE(result.failed.empty());
  for (unsigned mode : modes) {
    std::string rel = "/f" + octal(mode);
    EXPECT_EQ(mode_of(dest + rel), mode) << rel;
    EXPECT_EQ(read_file(dest + rel), "content") << rel;
  }
}

TEST(CopyTree, LinksToFilesAreFollowedLinksToFoldersSkippedDanglingLinksFail) {
  temp_tree tree;
  tree.file("outside/target.txt", "behind the link");
  tree.file("outside/dir/x.txt", "x");
  tree.file("MyBook/plain.txt", "plain");
  tree.link(tree.path("outside/target.txt"), "MyBook/link.txt");
  tree.link(tree.path("outside/dir"), "MyBook/dirlink");
  tree.link(tree.path("outside/missing.txt"), "MyBook/dangling.txt");
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  recorder seen;
  auto result = copy_tree(src, dest, seen.callbacks());

  EXPECT_TRUE(is_regular_file(dest + "/link.txt"));
  EXPECT_EQ(read_file(dest + "/link.txt"), "behind the link");
  EXPECT_FALSE(exists_at_all(dest + "/dirlink"));
  EXPECT_FALSE(exists_at_all(dest + "/dangling.txt"));
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].path, src + "/dangling.txt");
  EXPECT_EQ(result.failed[0].text, "[Errno 2] No such file or directory: '" + src + "/dangling.txt'");
  EXPECT_EQ(seen.files.size(), 3u);
}

TEST(CopyTree, AFileWhoseStatusCannotBeShownFailsWithThatTextAndIsNotCopied) {
  temp_tree tree;
  tree.file("MyBook/a.txt", "a");
  tree.file("MyBook/b.txt", "b");
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  copy_callbacks callbacks{[&](const std::string& src_file) {
    if (src_file == src + "/a.txt") throw std::runtime_error("label is gone");
  }};
  auto result = copy_tree(src, dest, callbacks);
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].path, src + "/a.txt");
  EXPECT_EQ(result.failed[0].text, "label is gone");
  EXPECT_FALSE(exists_at_all(dest + "/a.txt"));
  EXPECT_EQ(read_file(dest + "/b.txt"), "b");
}

TEST(CopyTree, AnUnlistableSubfolderIsSkippedWithoutAFailure) {
  temp_tree tree;
  tree.file("MyBook/trigger.txt", "t");
  tree.file("MyBook/gone/lost.txt", "l");
  tree.file("MyBook/kept/k.txt", "k");
  std::string src = tree.path("MyBook");
  std::string dest = tree.path("cache/MyBook");
  copy_callbacks callbacks{[&](const std::string& src_file) {
    if (src_file == src + "/trigger.txt") std::filesystem::remove_all(src + "/gone");
  }};
  auto result = copy_tree(src, dest, callbacks);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_FALSE(exists_at_all(dest + "/gone"));
  EXPECT_EQ(read_file(dest + "/kept/k.txt"), "k");
}

}  // namespace
