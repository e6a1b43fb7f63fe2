// The single-instance lock: one per program file, refused while another
// process holds it, free again once the holder has ended however it ended.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "platform/process.h"
#include "platform/record_run_log.h"
#include "platform/scratch_folder.h"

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

TEST_F(InstanceLock, AFileInPlaceOfTheTemporaryDirectoryIsAnOsError) {
  platform_test::write_file(scratch / "not a folder", "x");
  scoped_env bad_tmpdir("TMPDIR", scratch / "not a folder");

  EXPECT_THROW(instance_lock::acquire(program), platform::os_error);
}

TEST(ProgramFilePath, IsTheFullPathOfTheRunningExecutable) {
  const std::string path = platform::program_file_path();
  EXPECT_TRUE(path.starts_with('/'));
  EXPECT_EQ(std::filesystem::path(path).filename(), "instance_lock_test");
  EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

}  // namespace
