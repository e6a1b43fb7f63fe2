// Starting a book: exactly the file named, no shell, the launcher's folder,
// environment and streams, and nothing left behind once it ends.
#include "platform/process.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_processes.h"
#include "platform/os_error.h"
#include "platform/record_run_log.h"
#include "platform/scratch_folder.h"
#include "support/eventually.h"

namespace {

using platform_test::copy_executable;
using platform_test::proc_state;
using platform_test::read_proc_state;
using platform_test::scoped_cwd;
using platform_test::scoped_env;
using platform_test::scratch_folder;
using platform_test::zombie_children;
using test_support::eventually;

// Path of the record_run helper every test starts; each run appends one record to the file named
// by RECORD_RUN_OUT, then sleeps RECORD_RUN_SLEEP_MS milliseconds when that is set.
const std::string& record_run = platform_test::record_run_program();

// Resolves symlinks and "..", because the child reports its folder through getcwd, which gives the
// resolved path; a symlink anywhere above the scratch folder would otherwise make the comparison
// fail.
std::string canonical(const std::string& path) { return std::filesystem::canonical(path).string(); }

// Reads the same /proc link record_run reads for its own descriptors, so the two targets can be
// compared as text.
std::string own_fd_target(int fd) {
  return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

// Returns the text after "field:" in /proc/<pid>/status, minus the blanks and tabs after the
// colon. For example, "SigBlk:\t0000000000000000" gives "0000000000000000". Returns "" when the
// file or the field is missing.
std::string proc_status_field(long pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field + ":", 0) == 0) return line.substr(line.find_first_not_of(" \t", field.size() + 1));
  return "";
}

TEST(StartProgram, RunsTheFileWithOnlyItsPathInTheLaunchersFolderEnvironmentAndStreams) {
  scratch_folder scratch;
  std::filesystem::create_directory(scratch / "root dir");
  const std::string out = scratch / "runs.txt";
  scoped_env out_env("RECORD_RUN_OUT", out);
  // Unset, so the child writes its record and exits at once.
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", std::nullopt);
  // The child must start in this folder, whose name holds a blank.
  scoped_cwd cwd(scratch / "root dir");
  // Set after the test process started: the child must see the environment as it is now.
  scoped_env mark("RECORD_RUN_MARK", "mark 書 $HOME");

  platform::start_program(record_run);

  // wait_for polls for up to 30 seconds by default and returns whatever is complete then, so a
  // child that never ran fails the size check instead of hanging the test.
  auto records = record_run_log::wait_for(out, 1);
  ASSERT_EQ(records.size(), 1u);
  // The path alone in argv shows that no extra arguments were added and that argv[0] is the path
  // exactly as passed.
  EXPECT_EQ(records[0].argv, std::vector<std::string>{record_run});
  EXPECT_EQ(records[0].cwd, canonical(scratch / "root dir"));
  EXPECT_EQ(records[0].mark, "mark 書 $HOME");
  // Descriptors 0 to 2 must reach the same objects as the test's own, that is, inherited rather
  // than redirected or closed.
  for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(records[0].fd[fd], own_fd_target(fd)) << "fd " << fd;
}

TEST(StartProgram, PathWithBlanksAndShellCharactersStartsThatVeryFile) {
  scratch_folder scratch;
  const std::string out = scratch / "runs.txt";
  const std::string odd = scratch / "my book; echo $HOME | `id` & (x) 'q' \"d\".run";
  copy_executable(record_run, odd);
  // A shell that split the name at the blank would run this file instead.
  copy_executable(record_run, scratch / "my");
  scoped_env out_env("RECORD_RUN_OUT", out);
  // The long sleep keeps the child alive while /proc/<pid>/exe and its parent are read; the child
  // is killed at the end.
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", "60000");
  scoped_env mark("RECORD_RUN_MARK", std::nullopt);

  platform::start_program(odd);

  auto records = record_run_log::wait_for(out, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, std::vector<std::string>{odd});
  // /proc/<pid>/exe names the file the kernel actually executed, which would be scratch/my if the
  // name had been split at the blank.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(records[0].pid) + "/exe").string(), odd);
  // A shell in between would be the child's parent instead of this test process.
  EXPECT_EQ(read_proc_state(records[0].pid).ppid, getpid()) << "started directly, not through a shell";
  kill(static_cast<pid_t>(records[0].pid), SIGKILL);
}

TEST(StartProgram, StartingTwiceRunsTwoProcesses) {
  scratch_folder scratch;
  const std::string out = scratch / "runs.txt";
  scoped_env out_env("RECORD_RUN_OUT", out);
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", std::nullopt);

  platform::start_program(record_run);
  platform::start_program(record_run);

  auto records = record_run_log::wait_for(out, 2);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].pid, records[1].pid);
}

TEST(StartProgram, RefusalsOfTheSystemBecomeOsErrorsWithTheirNumberAndText) {
  scratch_folder scratch;
  const std::string marker = scratch / "shell-ran";
  // Written with no execute permission, so it is a document that cannot be run.
  platform_test::write_file(scratch / "report.pdf", "%PDF-1.4\n");
  // Executable but no program: without a "#!" line a shell would run it as a script.
  platform_test::write_file(scratch / "script-without-interpreter", "touch '" + marker + "'\n");
  // owner_all gives the owner read, write and execute, making the script runnable yet without an
  // interpreter line.
  std::filesystem::permissions(scratch / "script-without-interpreter", std::filesystem::perms::owner_all);
  std::filesystem::create_directory(scratch / "folder");

  struct refusal {
    const char* name;
    std::string path;
    int number;
    const char* text;
  };
  // The part of the NUL case before the NUL names record_run itself, so a call that cut the string
  // there would start it instead of failing with EINVAL.
  const refusal cases[] = {
      {"missing file", scratch / "no-such-book", ENOENT, "[Errno 2] No such file or directory"},
      {"folder", scratch / "folder", EACCES, "[Errno 13] Permission denied"},
      {"document without execute permission", scratch / "report.pdf", EACCES, "[Errno 13] Permission denied"},
      {"executable file that is no program", scratch / "script-without-interpreter", ENOEXEC,
       "[Errno 8] Exec format error"},
      {"empty path", "", ENOENT, "[Errno 2] No such file or directory"},
      {"path holding a NUL byte", record_run + std::string("\0/x", 3), EINVAL, "[Errno 22] Invalid argument"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      platform::start_program(c.path);
      ADD_FAILURE() << "started";
    } catch (const platform::os_error& error) {
      EXPECT_EQ(error.number(), c.number);
      EXPECT_STREQ(error.what(), c.text);
    }
  }
  // The marker exists only if a shell ran the script's text, so its absence shows ENOEXEC was not
  // followed by a fallback to a shell.
  EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST(StartProgram, TheBookStartsWithDefaultSignalStateWhateverTheLauncherHas) {
  scratch_folder scratch;
  const std::string out = scratch / "runs.txt";
  scoped_env out_env("RECORD_RUN_OUT", out);
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", "60000");

  // SIGUSR1 is blocked and SIGUSR2 ignored only around the start call; a blocked mask and an
  // ignored action both survive fork and exec, so the child has them only if start_program leaves
  // them in place.
  sigset_t blocked, old_mask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &blocked, &old_mask);
  auto old_handler = signal(SIGUSR2, SIG_IGN);

  platform::start_program(record_run);

  // Restored before any assertion can return early, so a failure does not leave the test process
  // altered.
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  signal(SIGUSR2, old_handler);
  auto records = record_run_log::wait_for(out, 1);
  ASSERT_EQ(records.size(), 1u);
  const long pid = records[0].pid;
  // SigBlk is the hex mask of blocked signals; all zeros means none are blocked, SIGUSR1 included.
  EXPECT_EQ(proc_status_field(pid, "SigBlk"), "0000000000000000");
  // Bit n-1 stands for signal n. glibc reserves signals 32 and 33 for itself
  // and leaves them ignored in every process it spawns; all others must be
  // back at their default action.
  const unsigned long long ignored = std::stoull(proc_status_field(pid, "SigIgn"), nullptr, 16);
  // For example, SIGUSR2 (signal 12 on common Linux architectures) is bit 11, value 0x800; any bit
  // that is still set after bits 31 and 32 are masked out fails the check.
  const unsigned long long reserved_by_libc = (1ull << 31) | (1ull << 32);
  EXPECT_EQ(ignored & ~reserved_by_libc, 0ull) << std::hex << ignored;
  kill(static_cast<pid_t>(pid), SIGKILL);
}

TEST(StartProgram, AnEndedBookLeavesNoZombie) {
  scratch_folder scratch;
  const std::string out = scratch / "runs.txt";
  scoped_env out_env("RECORD_RUN_OUT", out);
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", std::nullopt);

  platform::start_program(record_run);
  auto records = record_run_log::wait_for(out, 1);
  ASSERT_EQ(records.size(), 1u);
  const long pid = records[0].pid;

  // Reaped means gone from /proc (a zombie stays listed), or the number
  // already belongs to some other process.
  EXPECT_TRUE(eventually([&] {
    // The child wrote its record before exiting, so it may not have been reaped yet; eventually
    // retries until the condition holds.
    proc_state state = read_proc_state(pid);
    return !state.exists || state.ppid != getpid();
  })) << "child " << pid << " was not reaped";
  EXPECT_TRUE(eventually([] { return zombie_children().empty(); }));
}

}  // namespace
