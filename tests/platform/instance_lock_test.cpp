// The single-instance lock: one per program file, refused while another
// process holds it, free again once the holder has ended however it ended.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/record_run_log.h"
#include "platform/scratch_folder.h"
#include "support/unprivileged.h"

namespace {

using platform::instance_lock;
using platform_test::scoped_env;
using platform_test::scratch_folder;

enum child_result { took_it = 10, held_by_another = 11, other_failure = 12 };

// Tries the lock in a separate process and reports what happened.
int acquire_in_other_process(const std::string& program_path) {
  pid_t pid = fork();
  if (pid == 0) {
    try {
      instance_lock lock = instance_lock::acquire(program_path);
      _exit(took_it);
    } catch (const platform::lock_held_by_another&) {
      _exit(held_by_another);
    } catch (...) {
      _exit(other_failure);
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Alive and not a zombie.
bool is_running(long pid) {
  std::string text;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!std::getline(in, text)) return false;
  std::string::size_type close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Each test works with program paths of its own and a temporary directory of
// its own, which also shows that TMPDIR is where the lock file goes.
class InstanceLock : public ::testing::Test {
 protected:
  scratch_folder scratch;
  scoped_env tmpdir{"TMPDIR", scratch.path()};
  scoped_env no_runtime_folder{"XDG_RUNTIME_DIR", std::nullopt};
  std::string program = scratch / "copy one/Corvane";
};

TEST_F(InstanceLock, IsRefusedToAnotherProcessWhileHeldAndTheRefusalIsItsOwnKind) {
  instance_lock lock = instance_lock::acquire(program);

  EXPECT_EQ(acquire_in_other_process(program), held_by_another);
  // flock belongs to the open file, so a second attempt in this process is refused too.
  EXPECT_THROW(instance_lock::acquire(program), platform::lock_held_by_another);
}

TEST_F(InstanceLock, LockFileLiesInTheTemporaryDirectoryNamedAfterTheProgramPath) {
  std::string first;
  {
    instance_lock lock = instance_lock::acquire(program);
    first = lock.lock_file();
    EXPECT_EQ(std::filesystem::path(first).parent_path(), std::filesystem::path(scratch.path()));
    EXPECT_TRUE(std::filesystem::is_regular_file(first));
  }
  EXPECT_EQ(instance_lock::acquire(program).lock_file(), first);
  EXPECT_NE(instance_lock::acquire(scratch / "copy two/Corvane").lock_file(), first);
}

TEST_F(InstanceLock, CopiesOfTheProgramInDifferentFoldersDoNotExcludeEachOther) {
  instance_lock lock = instance_lock::acquire(program);

  EXPECT_EQ(acquire_in_other_process(scratch / "copy two/Corvane"), took_it);
  EXPECT_EQ(acquire_in_other_process(scratch / "copy one/corvane"), took_it);
}

TEST_F(InstanceLock, IsFreeAgainOnceItsHolderHasEnded) {
  // A holder that ends without releasing anything leaves its file behind.
  EXPECT_EQ(acquire_in_other_process(program), took_it);
  ASSERT_FALSE(std::filesystem::is_empty(scratch.path())) << "the ended holder's lock file should remain";

  EXPECT_NO_THROW(instance_lock::acquire(program));
}

TEST_F(InstanceLock, IsFreeAgainOnceAKilledHolderIsGone) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    try {
      instance_lock lock = instance_lock::acquire(program);
      char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      for (;;) pause();
    } catch (...) {
      _exit(1);
    }
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the holder did not take the lock";
  close(ready[0]);

  EXPECT_THROW(instance_lock::acquire(program), platform::lock_held_by_another);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_NO_THROW(instance_lock::acquire(program));
}

TEST_F(InstanceLock, MovingTheLockKeepsItHeldUntilTheLastOwnerEnds) {
  std::optional<instance_lock> moved;
  {
    instance_lock lock = instance_lock::acquire(program);
    moved.emplace(std::move(lock));
  }
  EXPECT_EQ(acquire_in_other_process(program), held_by_another);
  moved.reset();
  EXPECT_EQ(acquire_in_other_process(program), took_it);
}

TEST_F(InstanceLock, AStartedBookDoesNotInheritTheLock) {
  const std::string out = scratch / "runs.txt";
  scoped_env out_env("RECORD_RUN_OUT", out);
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", "60000");
  std::optional<instance_lock> lock = instance_lock::acquire(program);

  // The descriptor itself is marked close-on-exec ...
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error).string() != lock->lock_file()) continue;
    found = true;
    int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_TRUE(found);

  // ... so a book started while the lock is held does not keep it alive.
  platform::start_program(std::string(CORVANE_TEST_PROGRAMS) + "/record_run");
  auto records = record_run_log::wait_for(out, 1);
  ASSERT_EQ(records.size(), 1u);
  lock.reset();
  EXPECT_EQ(acquire_in_other_process(program), took_it);
  EXPECT_TRUE(is_running(records[0].pid)) << "the book should still be running";
  kill(static_cast<pid_t>(records[0].pid), SIGKILL);
}

TEST_F(InstanceLock, AFileInPlaceOfTheTemporaryDirectoryIsAnOsErrorNamingTheLockFile) {
  platform_test::write_file(scratch / "not a folder", "x");
  scoped_env bad_tmpdir("TMPDIR", scratch / "not a folder");

  try {
    instance_lock::acquire(program);
    ADD_FAILURE() << "took a lock in a file";
  } catch (const platform::lock_unavailable& e) {
    EXPECT_EQ(e.number(), ENOTDIR);
    EXPECT_EQ(e.lock_file(), platform::instance_lock_file(program));
    EXPECT_TRUE(e.lock_file().starts_with(scratch / "not a folder/")) << e.lock_file();
  }
}

// The user's own runtime folder holds the lock only when nobody else can
// reach into it; otherwise the temporary folder does.
TEST_F(InstanceLock, TheLockGoesIntoThePrivateRuntimeFolderWhenThereIsOne) {
  const test_support::unprivileged_user other = test_support::nobody();
  struct row {
    const char* name;
    std::string runtime;  // XDG_RUNTIME_DIR
    std::filesystem::perms mode;
    bool someone_elses;
    bool used;
  };
  namespace fsp = std::filesystem;
  const std::vector<row> rows = {
      {"private", scratch / "run", fsp::perms::owner_all, false, true},
      {"open to the group", scratch / "run-group", fsp::perms::owner_all | fsp::perms::group_exec, false, false},
      {"open to all", scratch / "run-all", fsp::perms::all, false, false},
      {"another user's", scratch / "run-other", fsp::perms::owner_all, true, false},
      {"relative", "run", fsp::perms::owner_all, false, false},
      {"missing", scratch / "missing", fsp::perms::none, false, false},
      {"empty", "", fsp::perms::none, false, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.someone_elses && geteuid() != 0) continue;  // only root can give a folder away
    if (r.mode != fsp::perms::none) {
      std::filesystem::create_directories(r.runtime.starts_with('/') ? r.runtime : scratch / r.runtime);
      std::filesystem::permissions(r.runtime.starts_with('/') ? r.runtime : scratch / r.runtime, r.mode);
      if (r.someone_elses) {
        ASSERT_EQ(chown(r.runtime.c_str(), other.uid, other.gid), 0);
      }
    }
    platform_test::scoped_cwd in_scratch(scratch.path());
    scoped_env runtime("XDG_RUNTIME_DIR", r.runtime);
    const std::string expected_folder = r.used ? r.runtime : scratch.path();

    instance_lock lock = instance_lock::acquire(program);
    EXPECT_EQ(std::filesystem::path(lock.lock_file()).parent_path(), std::filesystem::path(expected_folder));
    EXPECT_EQ(lock.lock_file(), platform::instance_lock_file(program));
    EXPECT_EQ(acquire_in_other_process(program), held_by_another);
  }
}

// Something another user placed where this user's lock goes: every start is
// refused with its own failure that names the file, and the file is left as
// it was. Run as an unprivileged user, for whom modes count.
TEST_F(InstanceLock, AForeignLockFileIsRefusedNamingTheFile) {
  if (geteuid() != 0) GTEST_SKIP() << "acting as two users needs root (CI runs as root)";
  enum outcome { took = 20, held = 21, unavailable_named = 22, unavailable_unnamed = 23 };
  const test_support::unprivileged_user user = test_support::nobody();
  // Open to all without the sticky bit, so that the kernel's protection of
  // sticky folders does not refuse the open before the lock's own checks.
  std::filesystem::permissions(scratch.path(), std::filesystem::perms::all);
  const std::string lock_file = platform::instance_lock_file(program, user.uid);
  ASSERT_TRUE(lock_file.starts_with(scratch.path() + "/")) << lock_file;

  struct row {
    const char* name;
    std::function<void()> place;
  };
  const std::vector<row> rows = {
      {"a file only its owner may write",
       [&] {
         platform_test::write_file(lock_file, "mine");
         chmod(lock_file.c_str(), 0644);
       }},
      {"a file anyone may write",
       [&] {
         platform_test::write_file(lock_file, "mine");
         chmod(lock_file.c_str(), 0666);
       }},
      {"a FIFO anyone may open", [&] { ASSERT_EQ(mkfifo(lock_file.c_str(), 0666), 0); }},
      {"a link to a file of the victim's",
       [&] { ASSERT_EQ(symlink((scratch / "elsewhere").c_str(), lock_file.c_str()), 0); }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    std::filesystem::remove(lock_file);
    r.place();
    const auto before = std::filesystem::symlink_status(lock_file).type();

    int result = test_support::run_as_nobody([&] {
      try {
        instance_lock lock = instance_lock::acquire(program);
        return int(took);
      } catch (const platform::lock_held_by_another&) {
        return int(held);
      } catch (const platform::lock_unavailable& e) {
        return e.lock_file() == lock_file && std::string(e.what()).starts_with("[Errno ") ? int(unavailable_named)
                                                                                           : int(unavailable_unnamed);
      }
    });
    EXPECT_EQ(result, unavailable_named);
    EXPECT_EQ(std::filesystem::symlink_status(lock_file).type(), before);
    EXPECT_FALSE(std::filesystem::exists(scratch / "elsewhere"));
  }
  // Once the foreign file is gone, the user takes the lock again.
  std::filesystem::remove(lock_file);
  EXPECT_EQ(test_support::run_as_nobody([&] {
              instance_lock lock = instance_lock::acquire(program);
              return lock.lock_file() == lock_file ? int(took) : 0;
            }),
            took);
}

TEST(ProgramFilePath, IsTheFullPathOfTheRunningExecutable) {
  const std::string path = platform::program_file_path();
  EXPECT_TRUE(path.starts_with('/'));
  EXPECT_EQ(std::filesystem::path(path).filename(), "instance_lock_test");
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

}  // namespace
