/*
 * Tests the folder-search helpers: splitting a name into stem and extension, deciding whether a
 * file is a hit, naming a hit as "label>path", and the walk that ties them together. The walk
 * reports each file through a callback, asks a stop test once per folder, and collects hits in the
 * order found. The walk tests compare against reference_walk, a separate top-down walk built on
 * std::filesystem, or against hand-written lists. The recorder counts stop tests and keeps every
 * reported path. Each test builds its own temporary tree, and one test reshapes that tree while
 * the walk is running.
 */
#include "dialogs/folder_search_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogs/temp_tree.h"

namespace {

using dialogs::is_search_hit;
using dialogs::make_search_hit;
using dialogs::search_walk_callbacks;
using dialogs::split_stem_extension;
using dialogs::walk_for_hits;
using test_tree::temp_tree;

// Files of the tree in the order a top-down walk in listing order must report
// them, worked out independently with std::filesystem (which lists in the same
// readdir order).
void reference_walk(const std::string& folder, std::vector<std::string>& out) {
  // Subfolders are held back and only walked after every entry of this folder, so a folder's files
  // always come before anything found beneath it.
  std::vector<std::string> subfolders;
  // Avoids a double slash when the folder already ends in '/': "/srv/" gives "/srv/x" and "/srv"
  // gives "/srv/x" too.
  std::string prefix = folder.ends_with('/') ? folder : folder + "/";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string name = entry.path().filename().string();
    std::error_code ec;
    // is_directory follows links, and the error_code form returns false for a dangling link
    // instead of throwing.
    bool folder_behind = std::filesystem::is_directory(entry.path(), ec);
    // A link is never entered. A link to a folder is dropped entirely, while any other link,
    // dangling ones included, is reported as a file.
    if (entry.is_symlink()) {
      if (!folder_behind) out.push_back(prefix + name);
    } else if (folder_behind) {
      subfolders.push_back(prefix + name);
    } else {
      out.push_back(prefix + name);
    }
  }
  // Recursion after the loop makes the order depth-first: this folder's files first, then each
  // subfolder's whole subtree in listing order.
  for (const auto& sub : subfolders) reference_walk(sub, out);
}

// Never asks the walk to stop, and accepts every file, so the walk visits the whole tree.
struct recorder {
  std::vector<std::string> files;
  int stop_tests = 0;

  search_walk_callbacks callbacks() {
    // The stop test is counted so a test can check that it runs exactly once per folder entered.
    return {[this] {
              ++stop_tests;
              return false;
            },
            [this](const std::string& path) {
              files.push_back(path);
              // Returning true marks the file as shown, which lets the walk go on to test it as a
              // hit; AFileWhoseShowingFailedIsNotTested covers false.
              return true;
            }};
  }
};

TEST(SplitStemExtension, SplitsAtTheLastDotUnlessOnlyDotsComeBefore) {
  struct row {
    const char* name;
    const char* stem;
    const char* extension;
  };
  // The split is at the last dot unless only dots come before it. So "..a.exe" gives "..a" and
  // ".exe", "..exe" stays whole, and "a." keeps "." as its extension.
  const row rows[] = {
      {"reader.exe", "reader", ".exe"},
      {"reader.exe.lnk", "reader.exe", ".lnk"},
      {"noext", "noext", ""},
      {".exe", ".exe", ""},
      {"..exe", "..exe", ""},
      {"...", "...", ""},
      {"..a.exe", "..a", ".exe"},
      {"a.", "a", "."},
      {".a.b", ".a", ".b"},
      {"", "", ""},
  };
  for (const row& r : rows) {
    auto parts = split_stem_extension(r.name);
    EXPECT_EQ(parts.stem, r.stem) << r.name;
    EXPECT_EQ(parts.extension, r.extension) << r.name;
  }
}

TEST(IsSearchHit, NeedsExactStemAndExactExeExtension) {
  struct row {
    const char* file;
    std::vector<std::string> filters;
    bool hit;
  };
  // Matching is case-sensitive on both parts and needs the whole stem. A name with no stem, such
  // as ".exe", never hits, even with a filter of ".exe" or an empty one.
  const row rows[] = {
      {"reader.exe", {"reader"}, true},
      {"reader.exe", {"other", "reader"}, true},
      {"Reader.exe", {"reader"}, false},
      {"reader.EXE", {"reader"}, false},
      {"reader.exe.lnk", {"reader"}, false},
      {"reader.exe", {"reader.exe"}, false},
      {"reader", {"reader"}, false},
      {"reader.ex", {"reader"}, false},
      {"myreader.exe", {"reader"}, false},
      {"reader.exe", {}, false},
      {".exe", {".exe"}, false},
      {".exe", {""}, false},
      {"..exe", {"."}, false},
      {"a.b.exe", {"a.b"}, true},
  };
  // Streaming the file name labels whichever row fails.
  for (const row& r : rows) EXPECT_EQ(is_search_hit(r.file, r.filters), r.hit) << r.file;
}

TEST(MakeSearchHit, NamesTheHitAfterItsFolderOrAtTheRootAfterItsStem) {
  struct row {
    const char* folder;
    const char* file;
    const char* hit;
  };
  // The label is the folder's last name. When the folder is "/" or ends in a slash, the file's
  // stem is used instead, as in "/srv/" with a.b.exe giving "a.b".
  const row rows[] = {
      // On Linux a backslash is part of a name: the folder back\slash names
      // the hit, and the path is kept byte for byte.
      {"/srv/back\\slash", "/srv/back\\slash/reader.exe", "back\\slash>/srv/back\\slash/reader.exe"},
      {"/srv/a\\", "/srv/a\\/reader.exe", "a\\>/srv/a\\/reader.exe"},
      {"/", "/reader.exe", "reader>/reader.exe"},
      {"/home/u/My Book", "/home/u/My Book/reader.exe", "My Book>/home/u/My Book/reader.exe"},
      {"books", "books/a.b.exe", "books>books/a.b.exe"},
      {"/srv/", "/srv/a.b.exe", "a.b>/srv/a.b.exe"},
  };
  for (const row& r : rows) EXPECT_EQ(make_search_hit(r.folder, r.file), r.hit) << r.file;
}

TEST(WalkForHits, ReportsEveryFileTopDownInListingOrder) {
  temp_tree tree;
  tree.file("top/a.txt");
  tree.file("top/b.exe");
  tree.file("top/c");
  tree.file("top/s1/f1");
  tree.file("top/s1/deep/f2");
  tree.file("top/s1/deep/f3");
  tree.file("top/s2/f4");
  tree.folder("top/empty");
  tree.file("top/s3/x/y/z/f5");
  tree.file("top/s3/g");

  std::vector<std::string> expected;
  reference_walk(tree.path("top"), expected);
  // Nine files: a.txt, b.exe, c, f1, f2, f3, f4, f5 and g. The empty folder adds a stop test but
  // no file.
  ASSERT_EQ(expected.size(), 9u);

  recorder seen;
  // No filters means no hits, yet every file is still reported.
  auto result = walk_for_hits(tree.path("top"), {}, seen.callbacks());
  EXPECT_FALSE(result.stopped);
  EXPECT_TRUE(result.hits.empty());
  EXPECT_EQ(seen.files, expected);
  // One stop test per folder: top, s1, deep, s2, empty, s3, x, y, z.
  EXPECT_EQ(seen.stop_tests, 9);
}

TEST(WalkForHits, VisitsAFolderBeforeItsSubfoldersAlongAChain) {
  temp_tree tree;
  tree.file("top/d1/d2/d3/f3");
  tree.file("top/d1/d2/f2");
  tree.file("top/d1/f1");
  tree.file("top/f0");
  recorder seen;
  walk_for_hits(tree.path("top"), {}, seen.callbacks());
  std::string top = tree.path("top");
  // Files before subfolders at every level, so f0 precedes all of d1, and f1 precedes all of d2.
  EXPECT_EQ(seen.files, (std::vector<std::string>{top + "/f0", top + "/d1/f1", top + "/d1/d2/f2",
                                                    top + "/d1/d2/d3/f3"}));
}

TEST(WalkForHits, CollectsHitsInOrderFoundNamedAfterTheirFolder) {
  temp_tree tree;
  tree.file("top/reader.exe");
  tree.file("top/MyBook/reader.exe");
  tree.file("top/MyBook/Reader.exe");
  tree.file("top/MyBook/reader.EXE");
  tree.file("top/MyBook/reader.exe.lnk");
  tree.file("top/Other/.exe");
  tree.file("top/Other/viewer.exe");
  tree.file("top/Other/notes.txt");

  recorder seen;
  // The ".exe" filter must not match the file named ".exe", and the reader variants with another
  // case or a further extension must not hit.
  auto result = walk_for_hits(tree.path("top"), {"reader", ".exe", "viewer"}, seen.callbacks());
  std::string top = tree.path("top");
  EXPECT_FALSE(result.stopped);
  // The top folder comes first; the order of MyBook and Other is the listing's.
  ASSERT_EQ(result.hits.size(), 3u);
  EXPECT_EQ(result.hits[0], "top>" + top + "/reader.exe");
  // Only the top hit has a fixed place, so the two subfolder hits are sorted before comparing.
  std::vector<std::string> rest(result.hits.begin() + 1, result.hits.end());
  std::sort(rest.begin(), rest.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"MyBook>" + top + "/MyBook/reader.exe",
                                            "Other>" + top + "/Other/viewer.exe"}));
  // All eight files are reported, hits or not.
  EXPECT_EQ(seen.files.size(), 8u);
}

TEST(WalkForHits, SearchPathEndingInSlashJoinsWithoutASecondSlashAndNamesTopHitsByStem) {
  temp_tree tree;
  tree.file("root/reader.exe");
  tree.file("root/MyBook/reader.exe");
  recorder seen;
  std::string top = tree.path("root") + "/";
  auto result = walk_for_hits(top, {"reader"}, seen.callbacks());
  ASSERT_EQ(result.hits.size(), 2u);
  // The top folder's hit is named by its stem because the search path ends in a slash, and the
  // file path keeps the single slash.
  EXPECT_EQ(result.hits[0], "reader>" + top + "reader.exe");
  EXPECT_EQ(result.hits[1], "MyBook>" + top + "MyBook/reader.exe");
  EXPECT_EQ(seen.files, (std::vector<std::string>{top + "reader.exe", top + "MyBook/reader.exe"}));
}

TEST(WalkForHits, SameFolderSearchedTwiceFindsTheSameHitsAgain) {
  temp_tree tree;
  tree.file("top/Book/reader.exe");
  recorder seen;
  auto first = walk_for_hits(tree.path("top"), {"reader"}, seen.callbacks());
  auto second = walk_for_hits(tree.path("top"), {"reader"}, seen.callbacks());
  ASSERT_EQ(first.hits.size(), 1u);
  // The walk keeps no state between calls, so a repeat search finds the same hit again.
  EXPECT_EQ(first.hits, second.hits);
}

TEST(WalkForHits, LinksToFoldersAreNeitherEnteredNorReportedWhileOtherLinksAreFiles) {
  temp_tree tree;
  tree.file("top/real/reader.exe");
  tree.file("elsewhere/reader.exe");
  tree.link(tree.path("elsewhere"), "top/outside");
  // Following this link would loop forever. The walk must drop it like any link to a folder.
  tree.link(tree.path("top"), "top/real/loop");          // a loop back to the top
  tree.link(tree.path("top/real/reader.exe"), "top/reader.exe");  // a link to a file
  tree.link(tree.path("nowhere"), "top/dangling");

  recorder seen;
  auto result = walk_for_hits(tree.path("top"), {"reader"}, seen.callbacks());
  std::string top = tree.path("top");
  std::vector<std::string> files = seen.files;
  std::sort(files.begin(), files.end());
  // Only the file link and the dangling link appear besides the real file. Both links to folders
  // are absent.
  EXPECT_EQ(files, (std::vector<std::string>{top + "/dangling", top + "/reader.exe", top + "/real/reader.exe"}));
  EXPECT_EQ(result.hits, (std::vector<std::string>{"top>" + top + "/reader.exe", "real>" + top + "/real/reader.exe"}));
  // Two stop tests prove that neither folder link was entered.
  EXPECT_EQ(seen.stop_tests, 2);  // top and real only
}

TEST(WalkForHits, AFolderThatCannotBeListedIsSkippedWithEverythingUnderIt) {
  // Each subfolder is swapped, after the top was listed, for something that
  // cannot be walked: it is gone, it is a file now, it is a link to a folder now.
  temp_tree tree;
  tree.file("top/trigger");
  tree.file("top/gone/reader.exe");
  tree.file("top/gone/deeper/reader.exe");
  tree.file("top/now_file/reader.exe");
  tree.file("top/now_link/reader.exe");
  tree.file("top/kept/reader.exe");
  tree.file("elsewhere/reader.exe");
  std::string top = tree.path("top");

  std::vector<std::string> files;
  // A null stop test is accepted, and the walk then runs without stopping.
  search_walk_callbacks callbacks{nullptr, [&](const std::string& path) {
                                    files.push_back(path);
                                    // The trigger is the only file directly under top, so it is
                                    // reported after top was listed but before any subfolder is
                                    // opened.
                                    if (path == top + "/trigger") {
                                      std::filesystem::remove_all(top + "/gone");
                                      std::filesystem::remove_all(top + "/now_file");
                                      // The second argument writes content, leaving a plain file
                                      // where the folder was.
                                      tree.file("top/now_file", "plain");
                                      std::filesystem::remove_all(top + "/now_link");
                                      tree.link(tree.path("elsewhere"), "top/now_link");
                                    }
                                    return true;
                                  }};
  auto result = walk_for_hits(top, {"reader"}, callbacks);
  EXPECT_FALSE(result.stopped);
  // Only kept survives. The vanished folder, the folder turned into a file and the folder turned
  // into a link are each skipped with their subtrees, deeper included.
  EXPECT_EQ(files, (std::vector<std::string>{top + "/trigger", top + "/kept/reader.exe"}));
  EXPECT_EQ(result.hits, (std::vector<std::string>{"kept>" + top + "/kept/reader.exe"}));
}

TEST(WalkForHits, NothingToListMeansNoFolderVisited) {
  temp_tree tree;
  tree.file("plain.txt");
  // An empty path, a missing path, a plain file and a path beneath a file: none can be listed, so
  // no folder counts as visited and the stop test is never asked.
  for (std::string path : {std::string(), tree.path("missing"), tree.path("plain.txt"), tree.path("plain.txt/sub")}) {
    recorder seen;
    auto result = walk_for_hits(path, {"reader"}, seen.callbacks());
    EXPECT_FALSE(result.stopped) << path;
    EXPECT_TRUE(result.hits.empty()) << path;
    EXPECT_TRUE(seen.files.empty()) << path;
    EXPECT_EQ(seen.stop_tests, 0) << path;
  }
}

TEST(WalkForHits, StopAtTheNextFolderDropsHitsFoundEarlier) {
  temp_tree tree;
  tree.file("top/reader.exe");
  tree.file("top/a.txt");
  tree.file("top/Book/reader.exe");
  std::string top = tree.path("top");

  bool stop = false;
  int stop_tests = 0;
  std::vector<std::string> files;
  search_walk_callbacks callbacks{[&] {
                                    ++stop_tests;
                                    return stop;
                                  },
                                  [&](const std::string& path) {
                                    files.push_back(path);
                                    // Set while top's files are being reported. Top is finished,
                                    // and the stop is only seen at the next folder.
                                    stop = true;  // the close box, while in the top folder
                                    return true;
                                  }};
  auto result = walk_for_hits(top, {"reader"}, callbacks);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.hits.empty());
  // One stop test for top, which says go, and one for Book, which says stop. Top's hit is then
  // discarded with everything else.
  EXPECT_EQ(stop_tests, 2);
  // The rest of the top folder is still reported; nothing of Book is.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{top + "/a.txt", top + "/reader.exe"}));
}

TEST(WalkForHits, StopBeforeTheFirstFolderReportsNothing) {
  temp_tree tree;
  tree.file("top/reader.exe");
  int calls = 0;
  search_walk_callbacks callbacks{[] { return true; }, [&](const std::string&) {
                                    ++calls;
                                    return true;
                                  }};
  auto result = walk_for_hits(tree.path("top"), {"reader"}, callbacks);
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.hits.empty());
  // Stopping at the very first stop test reports no file at all.
  EXPECT_EQ(calls, 0);
}

TEST(WalkForHits, StopDuringTheLastFolderGoesUnnoticed) {
  temp_tree tree;
  tree.file("top/Book/reader.exe");
  bool stop = false;
  search_walk_callbacks callbacks{[&] { return stop; }, [&](const std::string&) {
                                    stop = true;
                                    return true;
                                  }};
  auto result = walk_for_hits(tree.path("top"), {"reader"}, callbacks);
  // Book is the last folder, and no later stop test reads the flag, so the walk ends normally and
  // keeps Book's hit.
  EXPECT_FALSE(result.stopped);
  EXPECT_EQ(result.hits, (std::vector<std::string>{"Book>" + tree.path("top/Book/reader.exe")}));
}

TEST(WalkForHits, AFileWhoseShowingFailedIsNotTested) {
  temp_tree tree;
  tree.file("top/A/reader.exe");
  tree.file("top/B/reader.exe");
  std::string top = tree.path("top");
  std::vector<std::string> files;
  search_walk_callbacks callbacks{nullptr, [&](const std::string& path) {
                                    files.push_back(path);
                                    // Returning false for A's file keeps it out of the hits, while
                                    // the walk still carries on to B.
                                    return path != top + "/A/reader.exe";
                                  }};
  auto result = walk_for_hits(top, {"reader"}, callbacks);
  EXPECT_EQ(files.size(), 2u);
  EXPECT_EQ(result.hits, (std::vector<std::string>{"B>" + top + "/B/reader.exe"}));
}

}  // namespace
