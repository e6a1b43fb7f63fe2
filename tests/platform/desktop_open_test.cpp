// Opening with the desktop's default application: what would run, refusals
// before anything runs, and the real runner started by argument vector.
#include "platform/desktop_open.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os_error.h"
#include "platform/record_run_log.h"
#include "platform/scratch_folder.h"

namespace {

using platform_test::scoped_env;
using platform_test::scratch_folder;

// Each test swaps the real runner for a recorder, so the open calls only append their argument
// vectors to runs and never start a process.
class DesktopOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_opener_for_tests([this](const std::vector<std::string>& argv) { runs.push_back(argv); });
  }
  // Passing nullptr restores the real runner; without it the recorder would keep pointing at this
  // fixture's runs after the fixture is gone.
  void TearDown() override { platform::set_opener_for_tests(nullptr); }

  scratch_folder scratch;
  std::vector<std::vector<std::string>> runs;
};

TEST_F(DesktopOpen, HandsTheTargetToXdgOpenAsOneArgument) {
  // The space, semicolon and $HOME in the name show that the path goes through verbatim as one
  // argument, not through a shell that would split or expand it.
  const std::string folder = scratch / "root dir; $HOME";
  const std::string file = folder + "/config.ini";
  std::filesystem::create_directory(folder);
  platform_test::write_file(file, "x");

  platform::open_folder(folder);
  platform::open_file(file);
  platform::open_address("https://example.org/a b?c=1&d=$x");

  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{
                      {"xdg-open", folder},
                      {"xdg-open", file},
                      {"xdg-open", "https://example.org/a b?c=1&d=$x"},
                  }));
}

TEST_F(DesktopOpen, ARelativeNameIsNeverReadAsAnOptionOrAnAddress) {
  platform_test::scoped_cwd cwd(scratch.path());
  platform_test::write_file(scratch / "-v", "x");
  platform_test::write_file(scratch / "mailto:x", "x");

  platform::open_file("-v");
  platform::open_file("mailto:x");

  // Prefixing "./" keeps "-v" from being read as an xdg-open option and "mailto:x" from being read
  // as an address, while still naming the same file.
  EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"xdg-open", "./-v"}, {"xdg-open", "./mailto:x"}}));
}

TEST_F(DesktopOpen, MissingTargetsAreRefusedBeforeAnythingRuns) {
  platform_test::write_file(scratch / "a file", "x");
  struct refusal {
    const char* name;
    void (*open)(const std::string&);
    std::string path;
    int number;
  };
  // The NUL case gives the length 8 explicitly, so the embedded NUL and the byte after it stay in
  // the string instead of ending it.
  const refusal cases[] = {
      {"missing file", platform::open_file, scratch / "config.ini", ENOENT},
      {"empty file path", platform::open_file, "", ENOENT},
      {"missing folder", platform::open_folder, scratch / "gone", ENOENT},
      {"file as folder", platform::open_folder, scratch / "a file", ENOTDIR},
      {"NUL in path", platform::open_file, scratch / std::string("a file\0x", 8), EINVAL},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.open(c.path);
      ADD_FAILURE() << "opened";
    } catch (const platform::os_error& error) {
      EXPECT_EQ(error.number(), c.number);
    }
  }
  // An empty runs shows every refusal happens before the opener is called.
  EXPECT_TRUE(runs.empty());
}

// The real runner, with a stand-in "xdg-open" found in PATH.
TEST(DesktopOpenRunner, StartsXdgOpenFromThePathWithTheTarget) {
  platform::set_opener_for_tests(nullptr);
  scratch_folder scratch;
  std::filesystem::create_directory(scratch / "bin");
  // record_run, copied as xdg-open, writes the argument vector it was started with to the file
  // named by RECORD_RUN_OUT.
  std::filesystem::copy_file(std::string(CORVANE_TEST_PROGRAMS) + "/record_run", scratch / "bin/xdg-open");
  const std::string out = scratch / "runs.txt";
  scoped_env path("PATH", scratch / "bin");
  scoped_env out_env("RECORD_RUN_OUT", out);
  scoped_env sleep_env("RECORD_RUN_SLEEP_MS", std::nullopt);

  platform::open_address("https://example.org/?q=a b;c");

  // The run is read back from the record file, waiting until one record has been written.
  auto records = record_run_log::wait_for(out, 1);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].argv, (std::vector<std::string>{"xdg-open", "https://example.org/?q=a b;c"}));
}

TEST(DesktopOpenRunner, NoXdgOpenIsAnOsError) {
  platform::set_opener_for_tests(nullptr);
  scratch_folder scratch;
  // A PATH holding only the empty scratch folder leaves no xdg-open to find, so the call itself
  // throws.
  scoped_env path("PATH", scratch.path());

  try {
    platform::open_address("https://example.org/");
    FAIL() << "opened";
  } catch (const platform::os_error& error) {
    EXPECT_EQ(error.number(), ENOENT);
  }
}

}  // namespace
