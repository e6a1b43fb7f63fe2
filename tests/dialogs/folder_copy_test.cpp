/*
 * Tests `cache_destination` and `copy_tree` against real files in a scratch `temp_tree`.
 * `cache_destination` names the cache subfolder after the last component of the chosen folder.
 * `copy_tree` walks the source and hands each file path to the callback before copying that file.
 * It keeps the file's permission bits and collects per-path failures rather than stopping at the
 * first one. The `CopyTree` fixture lays out files, runs one copy with a recorder and checks what
 * was copied, announced and reported, including failure texts in the "[Errno N] message: 'path'"
 * form.
 */
#include "dialogs/folder_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/temp_tree.h"

namespace {

using dialogs::cache_destination;
using dialogs::copy_callbacks;
using dialogs::copy_failure;
using dialogs::copy_result;
using dialogs::copy_tree;
using test_tree::exists_at_all;
using test_tree::is_folder;
using test_tree::is_regular_file;
using test_tree::read_file;
using test_tree::temp_tree;

// Records each source file path the copy announces. sorted() exists because the tests do not fix
// the walk order.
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

// Masks with 07777 so setuid, setgid and sticky bits count. If stat fails it returns 0xFFFFFFFF,
// which no masked mode can equal, so the comparison fails.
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
  // A trailing slash on the cache is not doubled. A source ending in a slash, or an empty source,
  // has no last name, so the cache folder itself is used. A backslash does not split names, and a
  // bare name is its own last component.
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

// One copy in a scratch tree: the files are laid out, the copy runs, and the
// files it announced are recorded.
class CopyTree : public ::testing::Test {
 protected:
  // (path below the tree, content) for each file.
  void lay_out(std::initializer_list<std::pair<std::string, std::string>> files) const {
    for (const auto& [relative, content] : files) tree.file(relative, content);
  }

  // An empty keep_out excludes no folder from the walk.
  copy_result copy(const std::string& src, const std::string& dest, const std::string& keep_out = {}) {
    return copy_tree(src, dest, seen.callbacks(), keep_out);
  }

  temp_tree tree;
  recorder seen;
  // Most cases copy one book's folder to its place in the cache.
  const std::string book = tree.path("MyBook");
  const std::string book_copy = tree.path("cache/MyBook");
};

TEST_F(CopyTree, CopiesEveryFileWithItsSubfoldersAndEmptyFolders) {
  // The contents cover an embedded NUL (an explicit length of 12 keeps it), a large size that is
  // not a round number, and zero bytes.
  lay_out({{"books/MyBook/reader.exe", std::string("binary\0stuff", 12)},
           {"books/MyBook/data/page1.txt", "one"},
           {"books/MyBook/data/deep/page2.txt", std::string(3 * 1024 * 1024 + 17, 'q')},
           {"books/MyBook/empty.txt", ""}});
  // A folder holding only empty folders is still recreated at the destination.
  tree.folder("books/MyBook/nothing/inside");
  std::string src = tree.path("books/MyBook");
  std::string dest = cache_destination(tree.path("cache"), src);
  ASSERT_EQ(dest, book_copy);

  auto result = copy(src, dest);
  EXPECT_TRUE(result.failed.empty()) << result.failed.front().text;
  EXPECT_EQ(seen.sorted(), (std::vector<std::string>{src + "/data/deep/page2.txt", src + "/data/page1.txt",
                                                      src + "/empty.txt", src + "/reader.exe"}));
  for (const char* rel : {"reader.exe", "data/page1.txt", "data/deep/page2.txt", "empty.txt"}) {
    EXPECT_TRUE(is_regular_file(dest + "/" + rel)) << rel;
    EXPECT_EQ(read_file(dest + "/" + rel), read_file(src + "/" + rel)) << rel;
  }
  EXPECT_TRUE(is_folder(dest + "/nothing/inside"));
}

TEST_F(CopyTree, AnEmptyChosenFolderGivesAnEmptyCopy) {
  tree.folder("MyBook");
  auto result = copy(book, book_copy);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(seen.files.empty());
  EXPECT_TRUE(is_folder(book_copy));
  EXPECT_TRUE(std::filesystem::is_empty(book_copy));
}

TEST_F(CopyTree, AnEmptyPathCopiesNothing) {
  tree.folder("cache");
  tree.file("stray.txt");
  // An empty source gives the cache folder as destination. Nothing is announced or written, even
  // with a stray file elsewhere in the tree.
  auto result = copy("", cache_destination(tree.path("cache"), ""));
  EXPECT_TRUE(result.failed.empty());
  EXPECT_TRUE(seen.files.empty());
  EXPECT_TRUE(std::filesystem::is_empty(tree.path("cache")));
}

TEST_F(CopyTree, AFolderWithoutANameIsCopiedIntoTheCacheFolderItself) {
  lay_out({{"drive/top.txt", "t"}, {"drive/sub/inner.txt", "i"}});
  tree.folder("cache");
  // The trailing slash makes the destination the cache folder itself. Announced paths join onto
  // src as written, with no doubled slash.
  std::string src = tree.path("drive") + "/";
  std::string dest = cache_destination(tree.path("cache"), src);
  ASSERT_EQ(dest, tree.path("cache"));
  auto result = copy(src, dest);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(seen.sorted(), (std::vector<std::string>{src + "sub/inner.txt", src + "top.txt"}));
  EXPECT_EQ(read_file(tree.path("cache/top.txt")), "t");
  EXPECT_EQ(read_file(tree.path("cache/sub/inner.txt")), "i");
}

TEST_F(CopyTree, CopyingAgainReplacesFilesAndKeepsOnesRemovedSince) {
  lay_out({{"MyBook/a.txt", "a long first version"}, {"MyBook/b.txt", "b"}});
  ASSERT_TRUE(copy(book, book_copy).failed.empty());

  // The shorter rewrite must replace the whole file with no old tail left behind. b.txt survives
  // in the copy because the copy never deletes anything.
  tree.file("MyBook/a.txt", "short");
  std::filesystem::remove(tree.path("MyBook/b.txt"));
  tree.file("MyBook/c.txt", "c");
  auto result = copy(book, book_copy);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(read_file(book_copy + "/a.txt"), "short");
  EXPECT_EQ(read_file(book_copy + "/b.txt"), "b");
  EXPECT_EQ(read_file(book_copy + "/c.txt"), "c");
}

TEST_F(CopyTree, ADestinationThatCannotBeReplacedFailsAndTheCopyGoesOn) {
  lay_out({{"MyBook/blocked.txt", "new"},
           {"MyBook/fine.txt", "fine"},
           {"MyBook/sub/also.txt", "also"},
           {"cache/MyBook/blocked.txt/keep.txt", "old"}});  // a non-empty folder in the file's place
  auto result = copy(book, book_copy);
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].path, book + "/blocked.txt");
  EXPECT_EQ(result.failed[0].text, "[Errno 21] Is a directory: '" + book_copy + "/blocked.txt'");
  EXPECT_EQ(read_file(book_copy + "/blocked.txt/keep.txt"), "old");
  EXPECT_EQ(read_file(book_copy + "/fine.txt"), "fine");
  EXPECT_EQ(read_file(book_copy + "/sub/also.txt"), "also");
  // All three files are announced, the blocked one included, because the announcement comes before
  // the write.
  EXPECT_EQ(seen.files.size(), 3u);
}

TEST_F(CopyTree, AFolderCopiedOntoItselfFailsForEveryFileAndStaysUnchanged) {
  lay_out({{"cache/MyBook/a.txt", "alpha"}, {"cache/MyBook/sub/b.txt", "beta"}});
  // The source is already the cache folder for its own name, so every file is copied onto itself.
  // Each fails with "are the same file" and keeps its content, though all are announced.
  std::string dest = cache_destination(tree.path("cache"), book_copy);
  ASSERT_EQ(dest, book_copy);
  auto result = copy(book_copy, dest);
  std::vector<std::string> paths = failed_paths(result.failed);
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{book_copy + "/a.txt", book_copy + "/sub/b.txt"}));
  for (const auto& f : result.failed) EXPECT_NE(f.text.find("are the same file"), std::string::npos) << f.text;
  EXPECT_EQ(read_file(book_copy + "/a.txt"), "alpha");
  EXPECT_EQ(read_file(book_copy + "/sub/b.txt"), "beta");
  EXPECT_EQ(seen.files.size(), 2u);
}

TEST_F(CopyTree, AChosenFolderHoldingTheCacheFolderSkipsIt) {
  lay_out({{"root/a.txt", "a"}, {"root/books/b.txt", "b"}, {"root/cache/Old/o.txt", "o"}});
  std::string src = tree.path("root");
  std::string cache = tree.path("root/cache");
  std::string dest = cache_destination(cache, src);
  // Passing the cache as keep_out skips that subtree of the source entirely: dest gets no "cache"
  // folder, and the old cached file is untouched.
  auto result = copy(src, dest, cache);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_EQ(seen.sorted(), (std::vector<std::string>{src + "/a.txt", src + "/books/b.txt"}));
  EXPECT_EQ(read_file(dest + "/a.txt"), "a");
  EXPECT_EQ(read_file(dest + "/books/b.txt"), "b");
  EXPECT_FALSE(exists_at_all(dest + "/cache"));
  EXPECT_EQ(read_file(cache + "/Old/o.txt"), "o");
}

TEST_F(CopyTree, TheCopyNeverDescendsIntoItselfEvenWithoutTheCacheFolderNamed) {
  lay_out({{"root/a.txt", "a"}, {"root/cache/Old/o.txt", "o"}});
  std::string src = tree.path("root");
  // Spelled another way than the walk spells it: still the same folder.
  std::string dest = tree.path("root/cache/../cache/root");
  auto result = copy(src, dest);
  EXPECT_TRUE(result.failed.empty());
  for (const auto& path : seen.files) EXPECT_EQ(path.find(src + "/cache/root"), std::string::npos) << path;
  EXPECT_EQ(seen.files.size(), 2u);
  EXPECT_EQ(read_file(tree.path("root/cache/root/a.txt")), "a");
  EXPECT_EQ(read_file(tree.path("root/cache/root/cache/Old/o.txt")), "o");
  EXPECT_FALSE(exists_at_all(tree.path("root/cache/root/cache/root")));
}

TEST_F(CopyTree, ADestinationFolderThatCannotBeMadeIsReportedWithItsFiles) {
  lay_out({{"MyBook/top.txt", "top"},
           {"MyBook/sub/one.txt", "1"},
           {"MyBook/sub/two.txt", "2"},
           {"MyBook/sub/deeper/three.txt", "3"},
           {"cache/MyBook/sub", "a file where the folder belongs"}});
  auto result = copy(book, book_copy);

  // A file named "sub" blocks making that folder (errno 17). Its own files fail with the same
  // text, and the deeper folder then fails with errno 20 because its parent is a file.
  std::string exists = "[Errno 17] File exists: '" + book_copy + "/sub'";
  std::string not_dir = "[Errno 20] Not a directory: '" + book_copy + "/sub/deeper'";
  // The order checked is the folder, then its two files (sorted, as their order is not fixed),
  // then the deeper folder and its file. Files under a folder that could not be made are never
  // announced.
  ASSERT_EQ(result.failed.size(), 5u);
  EXPECT_EQ(result.failed[0].path, book_copy + "/sub");
  EXPECT_EQ(result.failed[0].text, exists);
  std::vector<std::string> files{result.failed[1].path, result.failed[2].path};
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{book + "/sub/one.txt", book + "/sub/two.txt"}));
  EXPECT_EQ(result.failed[1].text, exists);
  EXPECT_EQ(result.failed[2].text, exists);
  EXPECT_EQ(result.failed[3].path, book_copy + "/sub/deeper");
  EXPECT_EQ(result.failed[3].text, not_dir);
  EXPECT_EQ(result.failed[4].path, book + "/sub/deeper/three.txt");
  // Only the file that could go somewhere was announced and copied.
  EXPECT_EQ(seen.files, (std::vector<std::string>{book + "/top.txt"}));
  EXPECT_EQ(read_file(book_copy + "/top.txt"), "top");
  EXPECT_EQ(read_file(book_copy + "/sub"), "a file where the folder belongs");
}

TEST_F(CopyTree, ADestinationPathThatCannotBeMadeFailsOnceAndEveryFileWithIt) {
  // The cache is a file, so making book_copy fails once with errno 20. Each of the two files then
  // fails with the same text, and none is announced.
  lay_out({{"MyBook/a.txt", "x"}, {"MyBook/b.txt", "x"}, {"cache", "a file where the cache folder belongs"}});
  auto result = copy(book, book_copy);
  std::string text = "[Errno 20] Not a directory: '" + book_copy + "'";
  ASSERT_EQ(result.failed.size(), 3u);
  EXPECT_EQ(result.failed[0].path, book_copy);
  for (const auto& f : result.failed) EXPECT_EQ(f.text, text) << f.path;
  EXPECT_TRUE(seen.files.empty());
}

TEST_F(CopyTree, PermissionBitsAreKeptAlsoOverAnEarlierCopy) {
  // The modes include setgid (02755) and read-only (0444). The older copy of f751 has 0644, and
  // the new copy must still end up 0751.
  const unsigned modes[] = {0751, 0600, 0444, 0755, 02755, 0700};
  for (unsigned mode : modes) {
    std::string name = "MyBook/f" + octal(mode);
    tree.file(name, "content");
    ASSERT_EQ(chmod(tree.path(name).c_str(), mode), 0);
  }
  tree.file("cache/MyBook/f751", "older copy");
  ASSERT_EQ(chmod(tree.path("cache/MyBook/f751").c_str(), 0644), 0);
  auto result = copy(book, book_copy);
  EXPECT_TRUE(result.failed.empty());
  for (unsigned mode : modes) {
    std::string rel = "/f" + octal(mode);
    EXPECT_EQ(mode_of(book_copy + rel), mode) << rel;
    EXPECT_EQ(read_file(book_copy + rel), "content") << rel;
  }
}

TEST_F(CopyTree, LinksToFilesAreFollowedLinksToFoldersSkippedDanglingLinksFail) {
  lay_out({{"outside/target.txt", "behind the link"}, {"outside/dir/x.txt", "x"}, {"MyBook/plain.txt", "plain"}});
  tree.link(tree.path("outside/target.txt"), "MyBook/link.txt");
  tree.link(tree.path("outside/dir"), "MyBook/dirlink");
  tree.link(tree.path("outside/missing.txt"), "MyBook/dangling.txt");
  // A link to a file is copied as a regular file holding the target's content. A link to a folder
  // is neither copied nor reported. A dangling link fails with errno 2 naming the source path.
  auto result = copy(book, book_copy);

  EXPECT_TRUE(is_regular_file(book_copy + "/link.txt"));
  EXPECT_EQ(read_file(book_copy + "/link.txt"), "behind the link");
  EXPECT_FALSE(exists_at_all(book_copy + "/dirlink"));
  EXPECT_FALSE(exists_at_all(book_copy + "/dangling.txt"));
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].path, book + "/dangling.txt");
  EXPECT_EQ(result.failed[0].text, "[Errno 2] No such file or directory: '" + book + "/dangling.txt'");
  // Three announcements: the plain file, the file link and the dangling link, but not the folder
  // link.
  EXPECT_EQ(seen.files.size(), 3u);
}

TEST_F(CopyTree, AFileWhoseStatusCannotBeShownFailsWithThatTextAndIsNotCopied) {
  lay_out({{"MyBook/a.txt", "a"}, {"MyBook/b.txt", "b"}});
  // An exception thrown by the callback becomes that file's failure text. The file is not copied,
  // and the walk continues with b.txt.
  copy_callbacks callbacks{[&](const std::string& src_file) {
    if (src_file == book + "/a.txt") throw std::runtime_error("label is gone");
  }};
  auto result = copy_tree(book, book_copy, callbacks);
  ASSERT_EQ(result.failed.size(), 1u);
  EXPECT_EQ(result.failed[0].path, book + "/a.txt");
  EXPECT_EQ(result.failed[0].text, "label is gone");
  EXPECT_FALSE(exists_at_all(book_copy + "/a.txt"));
  EXPECT_EQ(read_file(book_copy + "/b.txt"), "b");
}

TEST_F(CopyTree, AnUnlistableSubfolderIsSkippedWithoutAFailure) {
  lay_out({{"MyBook/trigger.txt", "t"}, {"MyBook/gone/lost.txt", "l"}, {"MyBook/kept/k.txt", "k"}});
  // The callback deletes "gone" while the walk is under way. The vanished folder is skipped with
  // no failure and no destination folder, and "kept" still copies.
  copy_callbacks callbacks{[&](const std::string& src_file) {
    if (src_file == book + "/trigger.txt") std::filesystem::remove_all(book + "/gone");
  }};
  auto result = copy_tree(book, book_copy, callbacks);
  EXPECT_TRUE(result.failed.empty());
  EXPECT_FALSE(exists_at_all(book_copy + "/gone"));
  EXPECT_EQ(read_file(book_copy + "/kept/k.txt"), "k");
}

}  // namespace
