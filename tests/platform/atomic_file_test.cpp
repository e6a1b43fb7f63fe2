// Replacing a file whole: new content on success; on failure the old content
// stays and no temporary file is left.
#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "platform/scratch_folder.h"

namespace {

using platform_test::names_in;
using platform_test::read_file;
using platform_test::scratch_folder;
using platform_test::write_file;

// Writes three times to the same path: binary content, then shorter content, then nothing, each
// time reading back exact bytes.
TEST(WriteFileAtomically, CreatesAndReplacesWithExactlyTheBytes) {
  scratch_folder scratch;
  const std::string target = scratch / "config.ini";
  // The explicit length 20 keeps the NUL and the "binary" after it: 4 letters, ">", the 3-byte
  // UTF-8 character, ">/a", CR, LF and NUL make 14 bytes, plus 6; without the length the string
  // would stop at the NUL.
  const std::string first("Book>一>/a\r\n\0binary", 20);

  platform::write_file_atomically(target, first);
  EXPECT_EQ(read_file(target), first);

  // A shorter text must not leave the tail of the longer one behind.
  platform::write_file_atomically(target, "short\n");
  EXPECT_EQ(read_file(target), "short\n");

  platform::write_file_atomically(target, "");
  EXPECT_EQ(read_file(target), "");
  // Only the target remains in the folder, so none of the three writes left a temporary file.
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"config.ini"});
}

TEST(WriteFileAtomically, AReplacedFileKeepsItsPermissions) {
  scratch_folder scratch;
  const std::string target = scratch / "data.txt";
  write_file(target, "old");
  // The mode is set to something other than the usual default, so a replacement that did not copy
  // the mode would fail the check below.
  chmod(target.c_str(), 0640);

  platform::write_file_atomically(target, "new");

  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(WriteFileAtomically, ALongFileNameCanBeWritten) {
  scratch_folder scratch;
  // A 250-byte name lies within the 255-byte name limit of common Linux file systems, with little
  // room to spare.
  const std::string target = scratch / std::string(250, 'n');
  write_file(target, "old");

  platform::write_file_atomically(target, "new");

  EXPECT_EQ(read_file(target), "new");
}

// The parent path is a regular file, so the write must fail with ENOTDIR and leave that file
// alone.
TEST(WriteFileAtomically, AParentThatIsAFileIsAnOsError) {
  scratch_folder scratch;
  write_file(scratch / "build", "a file, not a folder");

  try {
    platform::write_file_atomically(scratch / "build/data.txt", "text");
    FAIL() << "written";
  } catch (const platform::os_error& error) {
    EXPECT_EQ(error.number(), ENOTDIR);
    // what() has the form "[Errno N] " followed by the system's text for the error.
    EXPECT_STREQ(error.what(), "[Errno 20] Not a directory");
  }
  EXPECT_EQ(read_file(scratch / "build"), "a file, not a folder");
  // Nothing was added next to the blocking file.
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"build"});
}

// A missing parent folder is not created: the write fails with ENOENT and the scratch folder stays
// empty.
TEST(WriteFileAtomically, AMissingFolderIsAnOsError) {
  scratch_folder scratch;

  try {
    platform::write_file_atomically(scratch / "logs/error.txt", "text");
    FAIL() << "written";
  } catch (const platform::os_error& error) {
    EXPECT_EQ(error.number(), ENOENT);
  }
  EXPECT_TRUE(names_in(scratch.path()).empty());
}

// A folder at the target path cannot be replaced by a file; the write throws and neither the
// folder nor its contents change.
TEST(WriteFileAtomically, AFolderInPlaceOfTheTargetStaysAndNoTemporaryFileIsLeft) {
  scratch_folder scratch;
  const std::string target = scratch / "config.ini";
  std::filesystem::create_directory(target);
  write_file(target + "/inside", "old content");

  EXPECT_THROW(platform::write_file_atomically(target, "new"), platform::os_error);

  EXPECT_EQ(read_file(target + "/inside"), "old content");
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"config.ini"});
  EXPECT_EQ(names_in(target), std::vector<std::string>{"inside"});
}

// An empty folder could be removed or renamed over, so this checks that it still stays a folder.
TEST(WriteFileAtomically, AnEmptyFolderInPlaceOfTheTargetStaysToo) {
  scratch_folder scratch;
  const std::string target = scratch / "config.ini";
  std::filesystem::create_directory(target);

  EXPECT_THROW(platform::write_file_atomically(target, "new"), platform::os_error);

  EXPECT_TRUE(std::filesystem::is_directory(target));
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"config.ini"});
}

TEST(WriteFileAtomically, ALinkedFileIsReplacedThroughItsLinkWhichStays) {
  // A config.ini kept elsewhere and linked into the folder must get the new
  // text itself; the link must not turn into a detached copy.
  scratch_folder scratch;
  std::filesystem::create_directory(scratch / "elsewhere");
  const std::string real = scratch / "elsewhere/config.ini";
  const std::string link = scratch / "config.ini";
  write_file(real, "old");
  // The link target is relative, so it resolves from the scratch folder to elsewhere/config.ini.
  std::filesystem::create_symlink("elsewhere/config.ini", link);

  platform::write_file_atomically(link, "new");

  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read_file(real), "new");
  EXPECT_EQ(read_file(link), "new");
  // Only the link and the folder remain at the top, and only the real file inside, so no temporary
  // file was left in either place.
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"config.ini", "elsewhere"}));
  EXPECT_EQ(names_in(scratch / "elsewhere"), std::vector<std::string>{"config.ini"});
}

}  // namespace
