// Files on Windows: whole-file reads and writes, the atomic replace, the
// copy of one file with its read-only attribute, folders made with their
// parents, and the top-down walk joined by backslashes.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/file_copy.h"
#include "platform/file_io.h"
#include "platform/folder_walk.h"
#include "platform/os_error.h"
#include "scratch.h"

namespace {

using windows_test::attributes_of;
using windows_test::read_file;
using windows_test::scratch;
using windows_test::write_file;

// Lists only the top folder's own entries, sorted, with a trailing backslash on subfolders; the
// subfolder list is emptied in the callback so that none of them is walked. A folder that holds
// just config.ini gives {"config.ini"}, which is how the atomic-write tests see that no temporary
// file was left behind.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  platform::walk_folder_tree(folder, [&](platform::walked_folder& f) {
    for (auto name : f.files) names.emplace_back(name);
    for (auto name : f.subfolders) names.emplace_back(std::string(name) + "\\");
    f.subfolders.clear();
    return true;
  });
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileIo, ReadsWritesAndTellsWhatExists) {
  scratch folder;
  const std::string file = folder / "資料.txt";
  // The length is given because the literal holds a NUL: 6 bytes "line\r\n", the NUL, 6 bytes
  // "binary" and 0xff make 14. Without it the string would end at "line\r\n".
  const std::string bytes("line\r\n\0binary\xff", 14);
  platform::write_file_bytes(file, bytes);
  EXPECT_EQ(platform::read_file_bytes(file), bytes);
  // The shorter write must replace the whole 14-byte file, leaving no tail of the old bytes.
  platform::write_file_bytes(file, "short");
  EXPECT_EQ(read_file(file), "short");
  EXPECT_TRUE(platform::path_exists(file));
  EXPECT_TRUE(platform::path_exists(folder.path()));
  EXPECT_FALSE(platform::path_exists(folder / "none"));

  platform::make_folder(folder / "build");
  platform::make_folder(folder / "build");  // an existing folder is fine
  // An existing folder is accepted, but an existing file under the same name is not.
  EXPECT_THROW(platform::make_folder(file), platform::os_error);
  EXPECT_THROW(platform::read_file_bytes(folder / "none"), platform::os_error);
  try {
    // The parent folder is missing, so the write must throw ERROR_PATH_NOT_FOUND and quote the
    // full path in its message.
    platform::write_file_bytes(folder / "none\\x.txt", "x");
    FAIL() << "written";
  } catch (const platform::os_error& e) {
    EXPECT_EQ(e.number(), ERROR_PATH_NOT_FOUND);
    EXPECT_NE(std::string(e.what()).find(": '" + folder / "none\\x.txt" + "'"), std::string::npos) << e.what();
  }

  // remove_file refuses a folder and leaves it in place.
  EXPECT_THROW(platform::remove_file(folder / "build"), platform::os_error);
  EXPECT_TRUE(platform::path_exists(folder / "build"));
  platform::remove_file(file);
  EXPECT_FALSE(platform::path_exists(file));
  // A second removal of the same file is a failure, not a no-op.
  EXPECT_THROW(platform::remove_file(file), platform::os_error);
}

TEST(FileIo, RootedPathsAreDrivesSharesAndLeadingSeparators) {
  // A drive letter counts even without a separator ("C:a.png"), as do shares and a leading slash
  // of either kind.
  for (const char* rooted : {"C:\\books\\a.png", "d:/a.png", "C:a.png", "\\\\server\\share\\a.png", "\\a.png", "/a.png"})
    EXPECT_TRUE(platform::is_rooted_path(rooted)) << rooted;
  // A colon alone is not enough: "xc:red" and "https:x" have more than one character before it,
  // "1:a" has a digit, and the empty string has nothing.
  for (const char* relative : {"a.png", "assets\\a.png", "xc:red", "https:x", "1:a", ""})
    EXPECT_FALSE(platform::is_rooted_path(relative)) << relative;
}

TEST(WriteFileAtomically, ReplacesWholeKeepsAttributesAndLeavesNoTemporaryFile) {
  scratch folder;
  const std::string target = folder / "config.ini";
  platform::write_file_atomically(target, "first\r\n");
  EXPECT_EQ(read_file(target), "first\r\n");
  SetFileAttributesW(platform::windows::to_wide(target).c_str(), FILE_ATTRIBUTE_HIDDEN);
  // Wine keeps the attribute only where the file system has extended
  // attributes; where it was kept, the replace must keep it too.
  const bool kept_before = attributes_of(target) & FILE_ATTRIBUTE_HIDDEN;
  platform::write_file_atomically(target, "second");
  EXPECT_EQ(read_file(target), "second");
  if (kept_before) {
    EXPECT_TRUE(attributes_of(target) & FILE_ATTRIBUTE_HIDDEN);
  }
  // The replace must leave config.ini as the folder's only entry, with no temporary file beside
  // it.
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"config.ini"});
}

TEST(WriteFileAtomically, AReadOnlyFileOrAMissingFolderIsRefusedAndNothingChanges) {
  scratch folder;
  const std::string target = folder / "config.ini";
  write_file(target, "old");
  SetFileAttributesW(platform::windows::to_wide(target).c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_THROW(platform::write_file_atomically(target, "new"), platform::os_error);
  EXPECT_EQ(read_file(target), "old");
  // With the folder missing, the write must fail and must not create the folder or leave a stray
  // file.
  EXPECT_THROW(platform::write_file_atomically(folder / "no folder\\config.ini", "new"), platform::os_error);
  EXPECT_EQ(names_in(folder.path()), std::vector<std::string>{"config.ini"});
}

TEST(FileCopy, CopiesContentAndTheReadOnlyAttributeReplacingALongerFile) {
  scratch folder;
  write_file(folder / "a.bin", std::string("abc\0def", 7));
  write_file(folder / "b.bin", std::string(1000, 'x'));
  // The 1000-byte target is cut down to the 7 source bytes, including the embedded NUL.
  platform::copy_file_with_mode(folder / "a.bin", folder / "b.bin");
  EXPECT_EQ(read_file(folder / "b.bin"), std::string("abc\0def", 7));
  // The source is not read-only yet, so the copy must not be read-only either.
  EXPECT_FALSE(attributes_of(folder / "b.bin") & FILE_ATTRIBUTE_READONLY);

  SetFileAttributesW(platform::windows::to_wide(folder / "a.bin").c_str(), FILE_ATTRIBUTE_READONLY);
  platform::copy_file_with_mode(folder / "a.bin", folder / "c.bin");
  EXPECT_TRUE(attributes_of(folder / "c.bin") & FILE_ATTRIBUTE_READONLY);
}

TEST(FileCopy, ACopyOntoItselfFailsAndLeavesTheFile) {
  scratch folder;
  write_file(folder / "same.txt", "content");
  // Windows takes "SAME.TXT" for the same file, so the copy must throw before it truncates its own
  // source.
  EXPECT_THROW(platform::copy_file_with_mode(folder / "same.txt", folder / "SAME.TXT"), std::runtime_error);
  EXPECT_EQ(read_file(folder / "same.txt"), "content");
  try {
    platform::copy_file_with_mode(folder / "gone.txt", folder / "x.txt");
    FAIL() << "copied";
  } catch (const platform::os_error& e) {
    // A missing source gives ERROR_FILE_NOT_FOUND, and the message must quote its name.
    EXPECT_EQ(e.number(), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(std::string(e.what()).find("gone.txt'"), std::string::npos) << e.what();
  }
}

TEST(MakeFolders, MakesEveryMissingParentAndNamesTheFailure) {
  scratch folder;
  // Mixed separators are accepted, and an empty string means success.
  EXPECT_EQ(platform::make_folders(folder / "a\\b/c 中"), "");
  EXPECT_TRUE(attributes_of(folder / "a\\b\\c 中") & FILE_ATTRIBUTE_DIRECTORY);
  // Folders that already exist also give an empty string.
  EXPECT_EQ(platform::make_folders(folder / "a\\b"), "");
  write_file(folder / "file", "x");
  // A file in the way yields a failure text that starts with "[WinError " and ends with the quoted
  // path.
  const std::string failure = platform::make_folders(folder / "file\\below");
  EXPECT_EQ(failure.rfind("[WinError ", 0), 0u) << failure;
  EXPECT_TRUE(failure.ends_with(": '" + folder / "file\\below" + "'")) << failure;
}

TEST(FolderWalk, VisitsTopDownJoiningByBackslash) {
  scratch folder;
  windows_test::make_folder(folder / "top\\書 one\\deep");
  windows_test::make_folder(folder / "top\\two");
  write_file(folder / "top\\a.exe", "");
  write_file(folder / "top\\書 one\\b.exe", "");
  write_file(folder / "top\\書 one\\deep\\c.txt", "");
  // The same top is given three ways: bare, with a trailing backslash, and with forward slashes
  // and a trailing slash.
  for (const std::string& top : {folder / "top", folder / "top\\", folder.path() + "/top/"}) {
    SCOPED_TRACE(top);
    std::vector<std::string> visited, relative, files;
    platform::walk_folder_tree(top, [&](platform::walked_folder& f) {
      visited.push_back(f.path);
      relative.emplace_back(f.relative);
      for (auto name : f.files) {
        std::string joined;
        platform::join_path_into(joined, f.path, name);
        files.push_back(joined);
      }
      // Sorting the subfolders fixes the visit order: "two" (0x74) comes before "書 one", whose
      // first UTF-8 byte is 0xE6.
      std::sort(f.subfolders.begin(), f.subfolders.end());
      return true;
    });
    // Children are joined onto top as given, adding a backslash only when top has no trailing
    // separator.
    const std::string base = top.ends_with("\\") || top.ends_with("/") ? top : top + "\\";
    // The top is visited first and keeps its own spelling; "書 one\\deep" is visited after its
    // parent.
    EXPECT_EQ(visited, (std::vector<std::string>{top, base + "two", base + "書 one", base + "書 one\\deep"}));
    EXPECT_EQ(relative, (std::vector<std::string>{"", "two", "書 one", "書 one\\deep"}));
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{base + "a.exe", base + "書 one\\b.exe", base + "書 one\\deep\\c.txt"}));
  }
  // A path that cannot be listed walks nothing and is no failure.
  int visits = 0;
  // A missing folder gives zero visits and still returns true.
  EXPECT_TRUE(platform::walk_folder_tree(folder / "missing", [&](platform::walked_folder&) { return ++visits, true; }));
  EXPECT_EQ(visits, 0);
}

TEST(FolderWalk, IdentitiesTellOneFolderUnderTwoSpellings) {
  scratch folder;
  windows_test::make_folder(folder / "cache");
  windows_test::make_folder(folder / "other");
  auto cache = platform::identity_of(folder / "cache");
  ASSERT_TRUE(cache.has_value());
  // Case and a ".." step are resolved, so both spellings name one folder.
  EXPECT_EQ(platform::identity_of(folder / "other\\..\\CACHE"), cache);
  EXPECT_NE(platform::identity_of(folder / "other"), cache);
  EXPECT_FALSE(platform::identity_of(folder / "missing").has_value());
  bool seen = false;
  // entry_identity lets the walk compare a listed entry with an identity taken earlier, without
  // building a second path spelling.
  platform::walk_folder_tree(folder.path(), [&](platform::walked_folder& f) {
    if (f.relative.empty()) {
      for (auto name : f.subfolders)
        if (name == "cache") seen = platform::entry_identity(f, name) == cache;
    }
    return false;
  });
  EXPECT_TRUE(seen);
}

}  // namespace
