// Writes keep the file: its mode, owner, group and hard links stay, a file
// the user may not write is refused, and where a rename could not keep the
// file it is written in place. Run as the unprivileged user `nobody` in a
// forked child, since CI runs as root and root may write anything.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/scratch_folder.h"
#include "support/unprivileged.h"

namespace {

using platform_test::names_in;
using platform_test::read_file;
using platform_test::scratch_folder;
using platform_test::write_file;

// Returns the stat of `path`; if stat fails it records a nonfatal failure naming the path and
// still returns the zeroed struct, so the checks that follow fail instead of reading garbage.
struct stat stat_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// Every case builds its files as root, runs one write as nobody through run_as, and then checks,
// back as root, the content, mode, owner, group, inode and folder listing.
TEST(AtomicFileRights, AsAnUnprivilegedUser) {
  const auto nobody = test_support::nobody_user();
  if (!nobody) GTEST_SKIP() << "no unprivileged user named nobody on this system";
  // Root is needed for the chown calls that give files and folders to nobody or to root.
  if (getuid() != 0) GTEST_SKIP() << "dropping to another user needs root; run as root (as CI does)";
  const uid_t root = 0;

  struct rights_case {
    const char* label;
    // A root-owned folder with mode 0755 lets nobody read and enter it but not create the
    // temporary file that a rename would need.
    bool folder_is_users;  // else root's, mode 0755: the user may not add files
    bool file_is_users;    // else root's
    mode_t file_mode;
    bool hard_link;
    std::string answer;    // what the child reports
    bool in_place;         // the same inode afterwards
  };
  // The answer for a refused write is the error text the child reports; in_place is true for
  // refusals because the untouched file keeps its inode.
  const std::vector<rights_case> cases{
      {"a file the user may not write is refused and stays", true, true, 0444, false,
       "threw: [Errno 13] Permission denied", true},
      {"a root file the user may not write is refused too", true, false, 0644, false,
       "threw: [Errno 13] Permission denied", true},
      {"the user's own file is replaced with its mode and group", true, true, 0640, false, "ok", false},
      {"a folder the user may not write: written in place", false, true, 0644, false, "ok", true},
      {"hard links keep sharing the text: written in place", true, true, 0644, true, "ok", true},
      {"another owner's writable file keeps its owner: written in place", true, false, 0666, false, "ok", true},
  };
  // The six cases run once with unnamed and once with named temporary files, twelve runs in all,
  // each in a fresh scratch folder.
  for (const bool unnamed : {true, false})
  for (const rights_case& c : cases) {
    SCOPED_TRACE(std::string(c.label) + (unnamed ? " (unnamed temporary file)" : " (named temporary file)"));
    platform::use_unnamed_temp_files_for_tests(unnamed);
    scratch_folder scratch;
    // Mode 0755 on the scratch folder gives others search rights, so nobody can reach the work
    // folder inside it.
    ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
    const std::string folder = scratch / "work";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    if (c.folder_is_users) {
      ASSERT_EQ(chown(folder.c_str(), nobody->uid, nobody->gid), 0);
    }
    const std::string target = folder + "/config.ini";
    write_file(target, "old text");
    const uid_t owner = c.file_is_users ? nobody->uid : root;
    const gid_t group = c.file_is_users ? nobody->gid : 0;
    // chown runs before chmod, so the mode being checked is exactly file_mode.
    ASSERT_EQ(chown(target.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(target.c_str(), c.file_mode), 0);
    if (c.hard_link) {
      // A second name for the same inode raises st_nlink to 2; a rename would break that sharing,
      // so this case expects an in-place write.
      ASSERT_EQ(link(target.c_str(), (folder + "/other.ini").c_str()), 0);
    }
    const struct stat before = stat_of(target);

    // The lambda runs as nobody, and only its returned text comes back to this process; a throw
    // comes back as the "threw: " text in the table.
    const std::string answer = test_support::run_as(*nobody, [&] {
      platform::write_file_atomically(target, "new text");
      return std::string("ok");
    });

    EXPECT_EQ(answer, c.answer);
    const bool written = c.answer == "ok";
    EXPECT_EQ(read_file(target), written ? "new text" : "old text");
    const struct stat after = stat_of(target);
    // The 07777 mask keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(after.st_mode & 07777, c.file_mode);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    // For example, the user's own file in the user's folder is expected to be renamed over and get
    // a new inode, while a root-owned 0666 file must keep its inode, and with it root as owner.
    EXPECT_EQ(after.st_ino == before.st_ino, c.in_place);
    if (c.hard_link) {
      EXPECT_EQ(after.st_nlink, 2u);
      EXPECT_EQ(read_file(folder + "/other.ini"), "new text");
    }
    std::vector<std::string> expected{"config.ini"};
    if (c.hard_link) expected.push_back("other.ini");
    // Any temporary file left behind would show up here as an extra name.
    EXPECT_EQ(names_in(folder), expected) << "no temporary file left";
  }
  // Leaves the switch at unnamed for the tests that run after this one.
  platform::use_unnamed_temp_files_for_tests(true);
}

// Covers a brand-new file and a write through a symbolic link, both done as nobody.
TEST(AtomicFileRights, ANewFileGetsTheUsersOwnerAndALinkStaysALink) {
  const auto nobody = test_support::nobody_user();
  if (!nobody) GTEST_SKIP() << "no unprivileged user named nobody on this system";
  if (getuid() != 0) GTEST_SKIP() << "dropping to another user needs root; run as root (as CI does)";
  scratch_folder scratch;
  ASSERT_EQ(chmod(scratch.path().c_str(), 0755), 0);
  const std::string folder = scratch / "work";
  std::filesystem::create_directories(folder + "/elsewhere");
  // Both folders belong to nobody, so the child may create files in them.
  for (const std::string& f : {folder, folder + "/elsewhere"}) ASSERT_EQ(chown(f.c_str(), nobody->uid, nobody->gid), 0);

  const std::string answer = test_support::run_as(*nobody, [&] {
    // The umask is fixed inside the child, so the expected 0644 does not depend on whatever umask
    // the test process inherited.
    umask(022);
    platform::write_file_atomically(folder + "/new.ini", "fresh");
    write_file(folder + "/elsewhere/real.ini", "old");
    // The link target is relative, so it is resolved from the folder that holds the link.
    std::filesystem::create_symlink("elsewhere/real.ini", folder + "/config.ini");
    platform::write_file_atomically(folder + "/config.ini", "through the link");
    return std::string("ok");
  });
  ASSERT_EQ(answer, "ok");
  const struct stat fresh = stat_of(folder + "/new.ini");
  EXPECT_EQ(fresh.st_uid, nobody->uid);
  EXPECT_EQ(fresh.st_mode & 07777, 0644u);
  EXPECT_EQ(read_file(folder + "/new.ini"), "fresh");
  // The link must still be a link afterwards, and the new text must have landed in the file it
  // points to.
  EXPECT_TRUE(std::filesystem::is_symlink(folder + "/config.ini"));
  EXPECT_EQ(read_file(folder + "/elsewhere/real.ini"), "through the link");
}

// Root may rename over any file, so here a new inode is expected, and the original owner, group
// and mode must still carry over.
TEST(AtomicFileRights, RootReplacingAnotherUsersFileKeepsItsOwnerGroupAndMode) {
  const auto nobody = test_support::nobody_user();
  if (!nobody) GTEST_SKIP() << "no unprivileged user named nobody on this system";
  if (getuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  scratch_folder scratch;
  const std::string target = scratch / "config.ini";
  write_file(target, "old");
  ASSERT_EQ(chown(target.c_str(), nobody->uid, nobody->gid), 0);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  const struct stat before = stat_of(target);

  platform::write_file_atomically(target, "new");

  const struct stat after = stat_of(target);
  EXPECT_EQ(read_file(target), "new");
  // A changed inode shows the file was replaced, so the owner and group checks below prove they
  // were copied onto the new file.
  EXPECT_NE(after.st_ino, before.st_ino) << "replaced by a rename";
  EXPECT_EQ(after.st_uid, nobody->uid);
  EXPECT_EQ(after.st_gid, nobody->gid);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
}

}  // namespace
