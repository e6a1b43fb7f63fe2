// A writer killed at any moment leaves the old or the new text whole, and no
// temporary file outlives it: an unnamed file vanishes with the process, and
// the named ones of writers that no longer run are removed by the next write
// into their folder.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/scratch_folder.h"

namespace {

using platform_test::names_in;
using platform_test::read_file;
using platform_test::scratch_folder;
using platform_test::write_file;

// Version n: a first line naming it, then a body long enough that a kill
// often lands in the middle of writing it.
std::string version_text(unsigned n) {
  const std::string head = "version " + std::to_string(n) + "\n";
  std::string body(256 * 1024, static_cast<char>('a' + n % 26));
  return head + body;
}

// True when the text is one whole version.
bool is_whole_version(const std::string& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string::npos || !text.starts_with("version ")) return false;
  const unsigned n = static_cast<unsigned>(std::stoul(text.substr(8, end - 8)));
  return text == version_text(n);
}

// A child that rewrites `target` with version 1, 2, 3 ... until killed.
pid_t start_writer(const std::string& target) {
  const pid_t child = fork();
  if (child == 0) {
    for (unsigned n = 1;; ++n) {
      try {
        platform::write_file_atomically(target, version_text(n));
      } catch (...) {
        _exit(3);
      }
    }
  }
  return child;
}

pid_t dead_process_id() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// Both ways of making the temporary file: unnamed until just before the
// rename, and named from the start (file systems without unnamed files).
class AtomicFileKilledWriter : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { platform::use_unnamed_temp_files_for_tests(GetParam()); }
  void TearDown() override { platform::use_unnamed_temp_files_for_tests(true); }
};

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, AtomicFileKilledWriter, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "unnamed" : "named"; });

TEST_P(AtomicFileKilledWriter, LeavesAWholeFileAndNoTemporaryFile) {
  scratch_folder scratch;
  const std::string target = scratch / "config.ini";
  write_file(target, version_text(0));

  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string before = read_file(target);
    const pid_t writer = start_writer(target);
    ASSERT_GT(writer, 0);
    // Kill it once it has replaced the file at least once (a condition, with
    // a generous limit only against a writer that never gets going).
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (read_file(target) == before && std::chrono::steady_clock::now() < limit)
      std::this_thread::yield();
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";
    EXPECT_TRUE(is_whole_version(read_file(target)));
  }

  // What a kill between naming and renaming might have left, made sure of:
  // a named temporary file of a writer that no longer runs.
  const std::string orphan = "/" + std::string(platform::temp_file_prefix) + std::to_string(dead_process_id()) + "-7";
  write_file(scratch.path() + orphan, "version 9\npartial");

  platform::write_file_atomically(target, version_text(1000));
  EXPECT_EQ(read_file(target), version_text(1000));
  EXPECT_EQ(names_in(scratch.path()), std::vector<std::string>{"config.ini"});
}

TEST(AtomicFileOrphans, TemporaryFilesOfRunningWritersAndLookAlikesStay) {
  scratch_folder scratch;
  const std::string prefix(platform::temp_file_prefix);
  // A process that runs for the whole test: its temporary file is in use.
  const pid_t running = fork();
  if (running == 0) {
    pause();
    _exit(0);
  }
  const pid_t dead = dead_process_id();
  const std::vector<std::string> kept{
      prefix + std::to_string(running) + "-0",  // its writer still runs
      prefix + "notapid-0",                     // not a name this program makes
      prefix + std::to_string(dead),            // no counter: not ours either
      "corvane-tmp-" + std::to_string(dead) + "-0",  // not hidden: someone else's file
  };
  for (const std::string& name : kept) write_file(scratch / name, "x");
  std::filesystem::create_directory(scratch / (prefix + std::to_string(dead) + "-1"));  // a folder stays
  write_file(scratch / (prefix + std::to_string(dead) + "-2"), "orphan");

  write_file(scratch / "config.ini", "text");
  // Reading at start removes them as a first write would.
  platform::remove_orphaned_temp_files_beside(scratch / "config.ini");

  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  std::vector<std::string> expected = kept;
  expected.push_back(prefix + std::to_string(dead) + "-1");
  expected.push_back("config.ini");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(scratch.path()), expected);
}

}  // namespace
